// The search of an article's first lines for the headword whose letters
// are its index key's.
#include "written_headword.h"

#include <algorithm>
#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "source.h"
#include "translit.h"

namespace yrconv {

namespace {

// The letters and digits of UTF-8 text, lower-cased and without accents
// where Shift-JIS has none: what dictd's index keeps of a headword, so that
// a written form and its key can be matched.
std::u32string letters(std::string_view utf8)
{
    std::u32string out;
    size_t ascii = 0;
    while (ascii < utf8.size() && (unsigned char)utf8[ascii] < 0x80)
        ascii++;
    if (ascii == utf8.size()) { // the common case, without a transliteration
        for (char c : utf8)
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out += (char32_t)c;
            else if (c >= 'A' && c <= 'Z')
                out += (char32_t)(c + 32);
        return out;
    }
    const std::string plain = transliterated_for_cp932(utf8);
    std::string_view text = plain;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + n > text.size())
            break;
        UChar32 cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; k++)
            cp = cp << 6 | ((unsigned char)text[i + k] & 0x3F);
        if (u_isalnum(cp))
            out += (char32_t)u_tolower(cp);
        i += n;
    }
    return out;
}

// The letters of texts taken in turn, compared with want as they come: a
// text's letters are those of letters() once it is transliterated.
struct LetterMatch {
    const std::u32string &want;
    size_t k = 0;
    bool same = true; // the letters so far are the start of want

    // Adds the letters of text, which the transliteration writes as it is.
    void add(std::string_view text)
    {
        for (size_t i = 0; same && i < text.size();) {
            unsigned char c = (unsigned char)text[i];
            if (c < 0x80) {
                i++;
                if (c >= 'A' && c <= 'Z')
                    c = (unsigned char)(c + 32);
                if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                    take(c);
                continue;
            }
            size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (i + n > text.size())
                break;
            UChar32 cp = c & (0xFF >> (n + 1));
            for (size_t m = 1; m < n; m++)
                cp = cp << 6 | ((unsigned char)text[i + m] & 0x3F);
            if (u_isalnum(cp))
                take((char32_t)u_tolower(cp));
            i += n;
        }
    }

    void take(char32_t c)
    {
        same = k < want.size() && want[k] == c;
        k++;
    }

    bool whole() const { return same && k == want.size(); }
};

// Whether c ends a run of a pronunciation (translit.h): the
// transliteration of a text is that of its pieces apart when each but the
// first begins with one, as neither a run nor a combining mark reaches
// across one.
bool ends_run(char c)
{
    switch (c) {
    case ' ': case '\t': case '/': case ',': case ';': case '(': case ')': case '[': case ']': case '<': case '>':
        return true;
    default:
        return false;
    }
}

// letters(text) == want, comparing as the letters come and transliterating
// as little as can be: text in pieces, each from a character that ends a
// run to the next; the start of a piece that code page 932 writes is
// written as it is but for its last character (a combining mark after it
// may change it), so its letters are compared first and the piece
// transliterated only when they are still the start of want.
bool same_letters(std::string_view text, const std::u32string &want)
{
    LetterMatch match{want};
    for (size_t start = 0; start < text.size() && match.same;) {
        size_t end = start + 1;
        while (end < text.size() && !ends_run(text[end]))
            end++;
        const std::string_view piece = text.substr(start, end - start);
        start = end;
        const size_t span = translit_writable_span(piece.data(), piece.size());
        if (span == piece.size()) {
            match.add(piece);
            continue;
        }
        size_t plain = span;
        if (plain > 0) {
            plain--;
            while (plain > 0 && ((unsigned char)piece[plain] & 0xC0) == 0x80)
                plain--;
        }
        match.add(piece.substr(0, plain));
        if (match.same)
            match.add(std::string_view(transliterated_for_cp932(piece)).substr(plain));
    }
    return match.whole();
}

// The letters and digits of UTF-8 text as they are, lower-cased: what
// dictd's index keeps of a headword in a script whose vowel signs and
// viramas it drops (अजस्रम् is indexed as अजसरम), which a transliteration of
// the two would read differently.
std::u32string letters_untransliterated(std::string_view utf8)
{
    std::u32string out;
    for (int32_t i = 0; i < (int32_t)utf8.size();) {
        UChar32 cp;
        U8_NEXT(utf8.data(), i, (int32_t)utf8.size(), cp);
        if (cp >= 0 && u_isalnum(cp))
            out += (char32_t)u_tolower(cp);
    }
    return out;
}

// letters_untransliterated(text) == want, compared as the letters come.
bool same_untransliterated(std::string_view text, const std::u32string &want)
{
    size_t k = 0;
    for (int32_t i = 0; i < (int32_t)text.size();) {
        UChar32 cp;
        U8_NEXT(text.data(), i, (int32_t)text.size(), cp);
        if (cp >= 0 && u_isalnum(cp) && (k == want.size() || want[k++] != (char32_t)u_tolower(cp)))
            return false;
    }
    return k == want.size();
}

bool is_ascii_text(std::string_view s)
{
    for (char c : s)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

// A first word or words as a headword: without the ',' or ';' that ends
// it in the line ("Akjakor, better: Ekjakor").
std::string_view without_separator(std::string_view s)
{
    while (!s.empty() && (s.back() == ',' || s.back() == ';'))
        s.remove_suffix(1);
    return trimmed_view(s);
}

// A note in parentheses that ends a sentence ("(bat\"men)." in gcide's "n.;
// pl. {Batmen} (bat\"men)."), which is a headword only where the key is one.
bool in_parentheses(std::string_view s)
{
    s = without_separator(s);
    return s.size() >= 3 && s.front() == '(' && s.substr(s.size() - 2) == ")." && s.find(')') == s.size() - 2;
}

} // namespace

std::string written_headword(std::string_view key, std::string_view body)
{
    const std::u32string want = letters(key);
    if (want.empty()) {
        // A key without letters is empty where the headword is symbols alone
        // ("..."): the first line is it when it has no letters either.
        const std::string_view first = trimmed_view(body.substr(0, body.find('\n')));
        return first.size() <= 32 && letters(first).empty() ? std::string(first) : "";
    }
    const std::u32string untransliterated = is_ascii_text(key) ? std::u32string() : letters_untransliterated(key);
    // One far longer than the key is not its written form (and not worth a
    // transliteration); gcide's pronunciations (Ab*bre"vi*ate between
    // backslashes) and cross references ({Abased}) are never headwords.
    const size_t longest = 4 * key.size() + 16;
    const bool keyInParentheses = in_parentheses(key);
    // The candidates of a piece begin where it does, and many of those of
    // the two pieces that begin at the same place (a line and its text
    // before a ", ") are the same: each is tried once.
    const char *triedAt = nullptr;
    std::vector<size_t> tried; // the sizes of the candidates tried at triedAt
    auto is_written = [&](std::string_view candidate) {
        if (candidate.empty() || candidate.size() > longest)
            return false;
        if (candidate.data() != triedAt) {
            triedAt = candidate.data();
            tried.clear();
        } else if (std::find(tried.begin(), tried.end(), candidate.size()) != tried.end()) {
            return false;
        }
        tried.push_back(candidate.size());
        // The letters first: those of most candidates part from the key's within a few.
        if (!same_letters(candidate, want) &&
            (untransliterated.empty() || is_ascii_text(candidate) || !same_untransliterated(candidate, untransliterated)))
            return false;
        return candidate.find_first_of("\\*{}") == std::string_view::npos && (keyInParentheses || !in_parentheses(candidate));
    };
    // The piece itself, its start before a mark, its first words: "café
    // \"quoted\" ..." writes café. A pronunciation without letters is no
    // part of a headword: "N.Z. /ˌ$⋅$/" writes N.Z. Each ends before a
    // blank, so once one would hold a character past the longest, so would
    // every later one.
    auto written_in = [&](std::string_view piece) -> std::string_view {
        size_t cut = 0;
        bool tooLong = false;
        while (cut < piece.size() && piece[cut] != '\t' &&
               !(piece[cut] == ' ' && cut + 1 < piece.size() && std::string_view("/\\<[(").find(piece[cut + 1]) != std::string_view::npos)) {
            if (cut >= longest && piece[cut] != ' ') {
                tooLong = true;
                break;
            }
            cut++;
        }
        // (Past the longest, neither the start before the mark nor the piece can be it.)
        const bool pronounced = cut + 1 < piece.size() && (piece[cut + 1] == '/' || piece[cut + 1] == '\\');
        if (!tooLong && !pronounced && is_written(piece))
            return piece;
        if (!tooLong && is_written(trimmed_view(piece.substr(0, cut))))
            return trimmed_view(piece.substr(0, cut));
        if (!tooLong && pronounced && is_written(piece))
            return piece;
        for (size_t space = piece.find(' '), n = 0; space != std::string_view::npos && n < 6; space = piece.find(' ', space + 1), n++) {
            const std::string_view candidate = without_separator(piece.substr(0, space));
            if (candidate.size() > longest)
                break;
            if (is_written(candidate))
                return candidate;
        }
        return {};
    };
    size_t start = 0;
    for (int line = 0; line < 3 && start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view text = trimmed_view(body.substr(start, end - start));
        start = end + 1;
        if (text.empty())
            continue;
        line++;
        std::string_view found = written_in(text);
        // The forms it lists: each before a ", " and all after it.
        for (size_t from = 0, comma; found.empty() && (comma = text.find(", ", from)) != std::string_view::npos; from = comma + 2) {
            found = written_in(trimmed_view(text.substr(from, comma - from)));
            if (found.empty())
                found = written_in(trimmed_view(text.substr(comma + 2)));
        }
        if (!found.empty())
            return std::string(key.empty() || (key.back() != ',' && key.back() != ';') ? without_separator(found) : found);
    }
    return "";
}

} // namespace yrconv
