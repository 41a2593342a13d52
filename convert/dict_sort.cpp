// Sorting a dictionary by the builder's reading of a line's headword and the
// engine's order of headwords (yrdic_compare).
#include "dict_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "wstr.h"
#include "yrdic_engine.h"

namespace yrconv {

namespace {

// The builder reads a line in pieces of this many bytes; the headword comes
// from the first.
constexpr size_t kBuilderLine = 4086;

struct Unit {
    KeyPrefix prefix; // for a quick test
    size_t first;    // its first line
    size_t count;    // its lines: the comments before it, then the entry
    size_t headword; // its headword in the key store, NUL-terminated
};

// The prefix of a sort form. When two prefixes differ, the order of the
// whole forms is theirs: both orders (byte order, and byte order of the
// forms upper-cased by sjis_strupr, which folds a byte by the bytes before
// it alone) are decided at the first byte that differs.
KeyPrefix order_prefix(const char *form, bool folds)
{
    char head[17] = {};
    strncpy(head, form, 16);
    if (folds)
        sjis_strupr(head);
    KeyPrefix p;
    for (int i = 0; i < 8; i++) {
        p.high = p.high << 8 | (unsigned char)head[i];
        p.low = p.low << 8 | (unsigned char)head[8 + i];
    }
    return p;
}

} // namespace

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            end++;
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end++;
        start = end + 1;
    }
    return lines;
}

LineOrder::LineOrder(int type) : type_(type), folds_(yrdic_compare(type, "a", "A") == 0) {}

bool LineOrder::key(std::string_view line, std::string &key, KeyPrefix &prefix)
{
    // The builder's view of the line: up to its first NUL, at most one piece.
    std::string_view text = line.substr(0, std::min(line.size(), kBuilderLine));
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    line_.assign(text);
    headword_.resize(line_.size() + 1);
    int sortLength;
    if (!yrdic_line_headword(type_, line_.c_str(), &headword_[0], &sortLength) || headword_[0] == 0)
        return false;
    // The order's first part (yrdic_compare): the sort form, or the whole
    // headword where that is empty.
    const size_t length = strlen(headword_.c_str());
    const size_t form = sortLength == 0 ? length : (size_t)sortLength;
    const char saved = headword_[form];
    headword_[form] = 0;
    prefix = order_prefix(headword_.c_str(), folds_);
    headword_[form] = saved;
    key.assign(headword_.c_str(), length);
    return true;
}

int LineOrder::compare(const KeyPrefix &prefixA, const char *keyA, const KeyPrefix &prefixB, const char *keyB) const
{
    if (prefixA != prefixB)
        return prefixA < prefixB ? -1 : 1;
    // Headwords that repeat (one for each sense or written form) are the
    // common tie, and equal bytes are equal in every type's order.
    if (strcmp(keyA, keyB) == 0)
        return 0;
    return yrdic_compare(type_, keyA, keyB);
}

std::vector<size_t> sort_order(const std::vector<std::string_view> &lines, int type)
{
    const size_t step = type == 'P' ? 2 : 1;
    std::string keys, key;
    std::vector<Unit> units;
    LineOrder lineOrder(type);
    size_t pendingFirst = 0; // the first line not yet in a unit
    size_t i = 0;
    for (; i + step <= lines.size(); i += step) {
        KeyPrefix prefix;
        if (!lineOrder.key(lines[i], key, prefix))
            continue; // travels with the entry that follows
        units.push_back(Unit{prefix, pendingFirst, i + step - pendingFirst, keys.size()});
        keys += key;
        keys += '\0';
        pendingFirst = i + step;
    }
    const char *store = keys.data();
    std::stable_sort(units.begin(), units.end(), [&](const Unit &a, const Unit &b) {
        return lineOrder.before(a.prefix, store + a.headword, b.prefix, store + b.headword);
    });
    std::vector<size_t> order;
    order.reserve(lines.size());
    for (const Unit &unit : units)
        for (size_t k = 0; k < unit.count; k++)
            order.push_back(unit.first + k);
    for (size_t k = pendingFirst; k < lines.size(); k++)
        order.push_back(k);
    return order;
}

bool put_lines(const std::vector<std::string_view> &lines, const std::vector<size_t> &order,
               const std::function<bool(std::string_view piece)> &put)
{
    constexpr size_t kPiece = 256u << 10;
    std::string piece;
    piece.reserve(kPiece + 8192);
    for (size_t k : order) {
        piece.append(lines[k]).append("\r\n");
        if (piece.size() >= kPiece) {
            if (!put(piece))
                return false;
            piece.clear();
        }
    }
    return put(piece);
}

} // namespace yrconv
