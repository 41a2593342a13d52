// The order in which the index builder of a type wants a dictionary's lines.
#ifndef YRDIC_CONVERT_DICT_SORT_H
#define YRDIC_CONVERT_DICT_SORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yrconv {

// The lines of text as the builder reads them: each ends at CR LF, LF or a
// lone CR; a last line without a line end is a line too.
std::vector<std::string_view> split_lines(std::string_view text);

// The order of lines (indices into lines) that the builder of type checks
// for: entries (type P: pairs of lines) by their sort forms, then by their
// headwords, equal ones in the order they came; each comment or line
// without a headword stays in front of the entry that followed it, and
// those after the last entry stay at the end, as does a type P file's
// last line that has no second line.
std::vector<size_t> sort_order(const std::vector<std::string_view> &lines, int type);

// The first sixteen bytes of a line's sort form as the order compares
// them, most significant first, with zeros after its end: where two
// differ, the order of the lines is theirs.
struct KeyPrefix {
    uint64_t high = 0, low = 0;
    bool operator==(const KeyPrefix &o) const { return high == o.high && low == o.low; }
    bool operator!=(const KeyPrefix &o) const { return !(*this == o); }
    bool operator<(const KeyPrefix &o) const { return high != o.high ? high < o.high : low < o.low; }
};

// A line's place in sort_order's order, for sorts of lines that are not
// held together (sorted_runs.h).
class LineOrder {
public:
    explicit LineOrder(int type);

    // false for a line that travels with the entry after it (a comment, a
    // line without a headword); else key is the line's headword as the
    // order compares it (no NUL within) and prefix its first bytes, for
    // before().
    bool key(std::string_view line, std::string &key, KeyPrefix &prefix);

    // Whether the line of prefixA and keyA (NUL-terminated) comes before
    // that of prefixB and keyB; neither for equal ones, which keep the
    // order they came in.
    bool before(const KeyPrefix &prefixA, const char *keyA, const KeyPrefix &prefixB, const char *keyB) const
    {
        return compare(prefixA, keyA, prefixB, keyB) < 0;
    }

    // The same order as one comparison: negative when the line of prefixA
    // and keyA comes first, positive when that of prefixB and keyB does, 0
    // for equal ones.
    int compare(const KeyPrefix &prefixA, const char *keyA, const KeyPrefix &prefixB, const char *keyB) const;

private:
    int type_;
    bool folds_;
    std::string line_, headword_;
};

// The text of lines in order, each ending in CR LF, given to put in pieces
// of about 256 KB rather than joined whole; stops at the first put that
// returns false, and returns whether every put succeeded.
bool put_lines(const std::vector<std::string_view> &lines, const std::vector<size_t> &order,
               const std::function<bool(std::string_view piece)> &put);

} // namespace yrconv

#endif
