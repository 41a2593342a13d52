#include "strategies.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <re2/re2.h>

#include "posix_regex.h"
#include "wstr.h"

namespace yrserve {

const std::vector<Strategy> &strategies()
{
    static const std::vector<Strategy> list = {
        {"exact", "Match headwords exactly", false},
        {"prefix", "Match prefixes", false},
        {"substring", "Match substring occurring anywhere in a headword", true},
        {"suffix", "Match suffixes", true},
        {"re", "POSIX 1003.2 (modern) regular expressions", true},
        {"regexp", "Old (basic) regular expressions", true},
        {"soundex", "Match using SOUNDEX algorithm", true},
        {"lev", "Match headwords within Levenshtein distance one (a swap of two letters counts one)", true},
        {"word", "Match separate words within headwords", true},
        {"first", "Match the first word within headwords", true},
        {"last", "Match the last word within headwords", true},
        {"lemma", "Match the base forms the look-up reaches (dogs: dog)", false},
    };
    return list;
}

const Strategy *find_strategy(const std::string &name)
{
    std::string lower = name == "." ? std::string("lev") : name;
    for (char &c : lower)
        c = char(ascii_lower((unsigned char)c));
    for (const Strategy &s : strategies())
        if (lower == s.name)
            return &s;
    return nullptr;
}

namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands for
// itself, apart from every code point.
void decode(std::string_view text, bool fold, std::vector<char32_t> &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool valid = extra >= 0 && end - p > extra;
        for (int i = 1; valid && i <= extra; i++)
            valid = (p[i] & 0xC0) == 0x80;
        if (!valid) {
            out.push_back(char32_t(0x110000 + c));
            p++;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int i = 1; i <= extra; i++)
            cp = (cp << 6) | (p[i] & 0x3F);
        if (fold && cp >= 'A' && cp <= 'Z')
            cp += 'a' - 'A';
        out.push_back(cp);
        p += extra + 1;
    }
}

// One insertion, deletion, substitution or swap of neighbours at most between
// a[0..n) and b[0..m), elements compared with same.
template <typename Seq, typename Same>
bool one_edit(const Seq &a, std::size_t n, const Seq &b, std::size_t m, Same same)
{
    if (n > m + 1 || m > n + 1)
        return false;
    std::size_t i = 0;
    while (i < n && i < m && same(a[i], b[i]))
        i++;
    if (i == n && i == m)
        return true;
    auto rest = [&](std::size_t ai, std::size_t bi) {
        for (; ai < n && bi < m; ai++, bi++)
            if (!same(a[ai], b[bi]))
                return false;
        return ai == n && bi == m;
    };
    if (n != m)
        return n > m ? rest(i + 1, i) : rest(i, i + 1);
    if (rest(i + 1, i + 1))
        return true;
    return i + 1 < n && same(a[i], b[i + 1]) && same(a[i + 1], b[i]) && rest(i + 2, i + 2);
}

bool ascii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

std::string folded(std::string_view word, bool fold)
{
    std::string out(word);
    if (fold)
        for (char &c : out)
            c = char(ascii_lower((unsigned char)c));
    return out;
}

// The byte length of the first count code points of text.
std::size_t code_point_bytes(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    while (i < text.size() && count > 0) {
        i++;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            i++;
        count--;
    }
    return i;
}

std::size_t code_points(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

void sorted_unique(std::vector<std::uint32_t> &ids, std::size_t room)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > room)
        ids.resize(room);
}

// Within one edit, any headword shares with the word either its first half
// (when the edit lies after it) or the rest after the half and one more
// character: the headwords of those two ranges are all that need a look.
void lev(const Headwords &table, const std::string &word, std::size_t room, std::vector<std::uint32_t> &out)
{
    std::size_t n = code_points(word);
    std::size_t half = n / 2;
    std::size_t head = code_point_bytes(word, half);
    std::size_t tail = n >= half + 1 ? word.size() - code_point_bytes(word, half + 1) : 0;
    auto look = [&](std::pair<const std::uint32_t *, const std::uint32_t *> range) {
        for (const std::uint32_t *i = range.first; i != range.second; i++)
            if (within_one_edit(word, table.key(*i), false))
                out.push_back(*i);
    };
    look(table.with_prefix(std::string_view(word).substr(0, head)));
    if (half > 0)
        look(table.with_suffix(std::string_view(word).substr(word.size() - tail)));
    sorted_unique(out, room);
}

// The headwords where word occurs with the boundaries that before and after
// ask for: any (substring), a space or the line's end (word, first, last).
enum class Edge { any, space, line };

void occurrences(const Headwords &table, std::string_view word, Edge before, Edge after, std::size_t room,
                 std::vector<std::uint32_t> &out)
{
    const std::string &text = table.searched();
    std::size_t from = 0;
    while (out.size() < room && from < text.size()) {
        const void *hit = memmem(text.data() + from, text.size() - from, word.data(), word.size());
        if (!hit)
            return;
        std::size_t at = std::size_t(static_cast<const char *>(hit) - text.data());
        std::size_t line = table.line_of(at);
        char prior = at == table.start(line) ? '\n' : text[at - 1];
        char next = text[at + word.size()];
        auto fits = [](Edge edge, char c) { return edge == Edge::any || c == '\n' || (edge == Edge::space && c == ' '); };
        if (fits(before, prior) && fits(after, next)) {
            out.push_back(std::uint32_t(line));
            from = line + 1 < table.size() ? table.start(line + 1) : text.size();
        } else {
            from = at + 1;
        }
    }
}

// The text that every match of a POSIX pattern begins with, when it begins
// with ^ and plain characters and has no alternative; "" otherwise.
std::string anchored_start(std::string_view pattern, bool extended)
{
    if (pattern.empty() || pattern[0] != '^' || pattern.find('|') != std::string_view::npos)
        return std::string();
    const char *special = extended ? "\\.[]()*+?{}|^$" : "\\.[]*^$";
    std::size_t end = 1;
    while (end < pattern.size() && !std::strchr(special, pattern[end]))
        end++;
    if (end == 1)
        return std::string();
    if (end < pattern.size() && std::strchr(extended ? "*?{" : "*\\", pattern[end])) {
        // The last character may be repeated no times (in a basic pattern \? and \{0\} are after a backslash).
        end--;
        while (end > 1 && (static_cast<unsigned char>(pattern[end]) & 0xC0) == 0x80)
            end--;
    }
    return std::string(pattern.substr(1, end - 1));
}

bool regex(const Headwords &table, std::string_view word, bool extended, std::size_t room,
           std::vector<std::uint32_t> &out, std::string &error)
{
    if (word.size() > max_pattern_bytes) {
        error = "the pattern is longer than " + std::to_string(max_pattern_bytes) + " bytes";
        return false;
    }
    std::string pattern;
    if (!posix_to_re2(word, extended, table.folds(), pattern, error))
        return false;
    RE2::Options options;
    options.set_log_errors(false);
    options.set_never_nl(true); // no match runs from one headword into the next
    options.set_max_mem(8 << 20);
    static const std::string multi_line = "(?m)"; // ^ and $ at each headword's ends
    RE2 re(multi_line + pattern, options);
    if (!re.ok()) {
        error = re.error();
        std::size_t added = error.find(multi_line);
        if (added != std::string::npos)
            error.erase(added, multi_line.size());
        return false;
    }
    std::string start = anchored_start(word, extended);
    if (!start.empty()) {
        // Only the headwords that begin so can match: a bisection instead of a pass over them all.
        auto range = table.with_prefix(folded(start, table.folds()));
        std::vector<std::uint32_t> found(range.first, range.second);
        std::sort(found.begin(), found.end());
        for (std::uint32_t i : found) {
            if (out.size() >= room)
                break;
            if (RE2::PartialMatch(table.key(i), re))
                out.push_back(i);
        }
        return true;
    }
    const std::string &text = table.searched();
    re2::StringPiece all(text), match;
    std::size_t from = 0;
    while (out.size() < room && from < text.size() && re.Match(all, from, text.size(), RE2::UNANCHORED, &match, 1)) {
        std::size_t at = std::size_t(match.data() - text.data());
        if (at >= text.size())
            break;
        std::size_t line = table.line_of(at);
        out.push_back(std::uint32_t(line));
        from = line + 1 < table.size() ? table.start(line + 1) : text.size();
    }
    return true;
}

} // namespace

bool within_one_edit(std::string_view a, std::string_view b, bool fold)
{
    if (a.size() > b.size() + 4 || b.size() > a.size() + 4)
        return false;
    if (ascii(a) && ascii(b)) {
        auto same = [fold](char x, char y) {
            return fold ? ascii_lower((unsigned char)x) == ascii_lower((unsigned char)y) : x == y;
        };
        return one_edit(a, a.size(), b, b.size(), same);
    }
    thread_local std::vector<char32_t> ca, cb;
    decode(a, fold, ca);
    decode(b, fold, cb);
    return one_edit(ca, ca.size(), cb, cb.size(), [](char32_t x, char32_t y) { return x == y; });
}

std::string soundex(std::string_view text)
{
    //                                  abcdefghijklmnopqrstuvwxyz
    static const char digits[] = "01230120022455012623010202";
    std::string code;
    char last = 0;
    for (unsigned char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            continue;
        char d = digits[ascii_lower(c) - 'a'];
        if (code.empty())
            code += char(c & ~0x20);
        else if (d != '0' && d != last)
            code += d;
        last = d;
        if (code.size() == 4)
            break;
    }
    if (!code.empty())
        code.resize(4, '0');
    return code;
}

std::uint32_t soundex_number(const std::string &code)
{
    std::uint32_t n = 0;
    for (char c : code)
        n = (n << 8) | (unsigned char)c;
    return n;
}

bool match_table(const Headwords &table, const Strategy &strategy, std::string_view word, std::size_t room,
                 std::vector<std::uint32_t> &out, std::string &error)
{
    std::string_view name = strategy.name;
    if (name == "re" || name == "regexp")
        return regex(table, word, name == "re", room, out, error);
    if (word.empty() || word.find('\n') != std::string_view::npos)
        return true;
    std::string key = folded(word, table.folds());
    if (name == "lev") {
        lev(table, key, room, out);
    } else if (name == "substring") {
        occurrences(table, key, Edge::any, Edge::any, room, out);
    } else if (name == "word") {
        occurrences(table, key, Edge::space, Edge::space, room, out);
    } else if (name == "first") {
        occurrences(table, key, Edge::line, Edge::space, room, out);
    } else if (name == "last") {
        occurrences(table, key, Edge::space, Edge::line, room, out);
    } else if (name == "suffix") {
        auto range = table.with_suffix(key);
        out.assign(range.first, range.second);
        sorted_unique(out, room);
    } else if (name == "soundex") {
        std::uint32_t code = soundex_number(soundex(key));
        for (std::size_t i = 0; i < table.size() && out.size() < room && code != 0; i++)
            if (table.soundex_code(i) == code)
                out.push_back(std::uint32_t(i));
    }
    return true;
}

} // namespace yrserve
