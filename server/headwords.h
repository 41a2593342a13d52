// Every headword of a database once, in file order, with what the strategies
// that search the whole dictionary read: the headwords as one text, one a line,
// in the form the dictionary compares (ASCII case folded where it is ignored),
// and the headwords sorted by that form forwards and backwards, so that a
// prefix or a suffix of it is a range found by bisection.
#ifndef YRDIC_SERVER_HEADWORDS_H
#define YRDIC_SERVER_HEADWORDS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yrserve {

class Headwords {
public:
    // Appends a headword (one equal to the one before it is counted, not kept again).
    void add(std::string_view headword);
    // Makes the searched form, the sorted orders and the soundex codes once every
    // headword is added; fold: ASCII case is ignored.
    void finish(bool fold);

    std::size_t size() const { return lines_.size() - 1; }
    std::uint64_t entries() const { return entries_; }
    bool folds() const { return fold_; }
    // Headword i as the dictionary has it.
    std::string_view at(std::size_t i) const { return line(text_, i); }
    // Headword i in the compared form.
    std::string_view key(std::size_t i) const { return line(searched(), i); }
    // Every key, each followed by '\n'.
    const std::string &searched() const { return fold_ ? folded_ : text_; }
    // The number of the headword whose key holds byte offset of searched().
    std::size_t line_of(std::size_t offset) const;
    // Where the key of headword i begins in searched().
    std::size_t start(std::size_t i) const { return lines_[i]; }
    // The soundex code of headword i (strategies.h), its four bytes in one number.
    std::uint32_t soundex_code(std::size_t i) const { return soundex_[i]; }

    // The headwords (numbers) whose key begins with prefix, by key; [first, last).
    std::pair<const std::uint32_t *, const std::uint32_t *> with_prefix(std::string_view prefix) const;
    // The headwords whose key ends with suffix, by reversed key.
    std::pair<const std::uint32_t *, const std::uint32_t *> with_suffix(std::string_view suffix) const;

private:
    std::string_view line(const std::string &buffer, std::size_t i) const
    {
        return std::string_view(buffer).substr(lines_[i], lines_[i + 1] - lines_[i] - 1);
    }

    std::string text_;                     // the headwords, each followed by '\n'
    std::string folded_;                   // text_ with ASCII letters lowered, when fold_
    std::vector<std::uint32_t> lines_{0};  // where each begins; one more at the end
    std::vector<std::uint32_t> forward_;   // numbers by key
    std::vector<std::uint32_t> backward_;  // numbers by key read backwards
    std::vector<std::uint32_t> soundex_;   // by number
    std::uint64_t entries_ = 0;            // headwords added, repeated ones included
    bool fold_ = false;
};

} // namespace yrserve

#endif
