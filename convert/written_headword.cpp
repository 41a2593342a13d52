// The search of an article's first lines for the headword whose letters
// are its index key's.
#include "written_headword.h"

#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "source.h"
#include "translit.h"

namespace yrconv {

namespace {

bool is_ascii_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c; }

// Kana and the ideographs of Unicode's first CJK block (as of Unicode 8),
// which Japanese text is mostly written in: letters without case.
bool is_caseless_japanese(UChar32 cp)
{
    return (cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FA) || (cp >= 0x4E00 && cp <= 0x9FD5);
}

// u_isalnum(cp) and u_tolower(cp) for a code point (not negative), the
// commonest without asking ICU.
bool is_letter(UChar32 cp) { return cp < 0x80 ? is_ascii_alnum((unsigned char)cp) : is_caseless_japanese(cp) || u_isalnum(cp); }
char32_t lower(UChar32 cp)
{
    return cp < 0x80 ? ascii_lower((unsigned char)cp) : is_caseless_japanese(cp) ? (char32_t)cp : (char32_t)u_tolower(cp);
}

// Calls take(letter) with each letter and digit of UTF-8 text, lower-cased
// (is_letter, lower), while take returns true; a character cut short at the
// text's end ends it.
template <typename Take> void each_letter(std::string_view text, Take take)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        if (c < 0x80) { // most of a transliteration
            i++;
            if (is_ascii_alnum(c) && !take((char32_t)ascii_lower(c)))
                return;
            continue;
        }
        const size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + n > text.size())
            return;
        UChar32 cp = c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; k++)
            cp = cp << 6 | ((unsigned char)text[i + k] & 0x3F);
        i += n;
        if (is_letter(cp) && !take(lower(cp)))
            return;
    }
}

// The letters and digits of UTF-8 text, lower-cased and without accents
// where Shift-JIS has none, into out: what dictd's index keeps of a
// headword, so that a written form and its key can be matched. The text
// as it is transliterated into transliterated, when given.
void letters(std::string_view utf8, std::u32string &out, std::string *transliterated = nullptr)
{
    out.clear();
    size_t ascii = 0;
    while (ascii < utf8.size() && (unsigned char)utf8[ascii] < 0x80)
        ascii++;
    if (ascii == utf8.size()) { // the common case, without a transliteration
        for (char c : utf8)
            if (is_ascii_alnum((unsigned char)c))
                out += (char32_t)ascii_lower((unsigned char)c);
        return;
    }
    std::string plain;
    std::string_view text = utf8; // what code page 932 writes throughout stays as it is
    if (translit_writable_span(utf8.data(), utf8.size()) != utf8.size()) {
        plain = transliterated_for_cp932(utf8);
        text = plain;
    }
    each_letter(text, [&](char32_t letter) {
        out += letter;
        return true;
    });
    if (transliterated)
        transliterated->assign(text);
}

std::u32string letters(std::string_view utf8)
{
    std::u32string out;
    letters(utf8, out);
    return out;
}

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

// The letters and digits of UTF-8 text as they are, lower-cased: what
// dictd's index keeps of a headword in a script whose vowel signs and
// viramas it drops (अजस्रम् is indexed as अजसरम), which a transliteration of
// the two would read differently.
void letters_untransliterated(std::string_view utf8, std::u32string &out)
{
    out.clear();
    for (int32_t i = 0; i < (int32_t)utf8.size();) {
        UChar32 cp;
        U8_NEXT(utf8.data(), i, (int32_t)utf8.size(), cp);
        if (cp >= 0 && is_letter(cp))
            out += lower(cp);
    }
}

// How far the letters of a text read so far agree with those of the key.
struct Agreement {
    size_t end = 0;    // the bytes read
    size_t k = 0;      // the letters read
    bool same = true;  // those letters are the start of the key's
};

// The letters of a text, compared with the key's as they come, a piece at a
// time: each piece from a character that ends a run to the next.
class LetterComparison {
public:
    virtual ~LetterComparison() = default;

    // Whether the letters of the text that a read are the key's.
    virtual bool whole(const Agreement &a) const = 0;
    // Reads the next piece of the text.
    virtual void add_piece(Agreement &a, std::string_view piece) const = 0;

    // Reads text to its end or until it cannot agree.
    Agreement read(std::string_view text) const
    {
        Agreement a;
        while (a.end < text.size() && a.same)
            add_piece(a, next_piece(text, a.end));
        return a;
    }

    static std::string_view next_piece(std::string_view text, size_t start)
    {
        size_t end = start + 1;
        while (end < text.size() && !ends_run(text[end]))
            end++;
        return text.substr(start, end - start);
    }
};

// letters(text) == want, transliterating as little as can be.
class TransliteratedLetters final : public LetterComparison {
public:
    // key: the text whose letters want are, transliterated as keyTransliterated.
    TransliteratedLetters(const std::u32string &want, std::string_view key, const std::string &keyTransliterated)
        : want_(want), key_(key), keyTransliterated_(keyTransliterated)
    {
    }

    bool whole(const Agreement &a) const override { return a.same && a.k == want_.size(); }

    // The start of a piece that code page 932 writes is written as it is
    // but for its last character (a combining mark after it may change
    // it), so its letters are compared first and the piece transliterated
    // only when they are still the start of want.
    void add_piece(Agreement &a, std::string_view piece) const override
    {
        a.end += piece.size();
        const size_t span = translit_writable_span(piece.data(), piece.size());
        if (span == piece.size()) {
            add(a, piece);
            return;
        }
        size_t plain = span;
        if (plain > 0) {
            plain--;
            while (plain > 0 && ((unsigned char)piece[plain] & 0xC0) == 0x80)
                plain--;
        }
        add(a, piece.substr(0, plain));
        if (!a.same)
            return;
        if (piece == key_) // the key as it is written: transliterated once
            add(a, std::string_view(keyTransliterated_).substr(plain));
        else
            add(a, std::string_view(transliterated_for_cp932(piece)).substr(plain));
    }

private:
    // Adds the letters of text, which the transliteration writes as it is.
    void add(Agreement &a, std::string_view text) const
    {
        if (!a.same)
            return;
        each_letter(text, [&](char32_t letter) {
            take(a, letter);
            return a.same;
        });
    }

    void take(Agreement &a, char32_t c) const
    {
        a.same = a.k < want_.size() && want_[a.k] == c;
        a.k++;
    }

    const std::u32string &want_;
    std::string_view key_;
    const std::string &keyTransliterated_;
};

// letters_untransliterated(text) == want.
class UntransliteratedLetters final : public LetterComparison {
public:
    explicit UntransliteratedLetters(const std::u32string &want) : want_(want) {}

    bool whole(const Agreement &a) const override { return a.same && a.k == want_.size(); }

    void add_piece(Agreement &a, std::string_view piece) const override
    {
        a.end += piece.size();
        for (int32_t i = 0; i < (int32_t)piece.size();) {
            UChar32 cp;
            U8_NEXT(piece.data(), i, (int32_t)piece.size(), cp);
            if (cp < 0 || !is_letter(cp))
                continue;
            if (a.k == want_.size() || want_[a.k++] != lower(cp)) {
                a.same = false;
                return;
            }
        }
    }

private:
    const std::u32string &want_;
};

// The comparisons of candidates that begin at the same place in a line
// (a piece, its start before a mark, its first words; a line and its text
// before a ", "): each ends where a piece of the text from there to the
// line's end does, so the letters from a place on are read once, the
// agreement kept after each piece.
class CandidateLetters {
public:
    // read: where the agreements are kept.
    CandidateLetters(const LetterComparison &comparison, std::vector<Agreement> &read) : comparison_(comparison), read_(read)
    {
        read_.clear();
    }

    // Whether the letters of candidate, a view of line, are the key's.
    bool same(std::string_view candidate, std::string_view line)
    {
        if (candidate.data() != from_) {
            from_ = candidate.data();
            read_.assign(1, Agreement());
        }
        const std::string_view rest = line.substr((size_t)(from_ - line.data()));
        while (read_.back().end < candidate.size() && read_.back().same) {
            Agreement next = read_.back();
            comparison_.add_piece(next, LetterComparison::next_piece(rest, next.end));
            read_.push_back(next);
        }
        for (const Agreement &a : read_)
            if (a.end == candidate.size())
                return comparison_.whole(a);
        if (read_.back().end < candidate.size())
            return false; // the letters before its end cannot agree
        return comparison_.whole(comparison_.read(candidate)); // it ends inside a piece of the text after it
    }

private:
    const LetterComparison &comparison_;
    const char *from_ = nullptr;
    std::vector<Agreement> &read_; // from from_ on, after each piece
};

// Whether c begins a pronunciation, part of speech or note after a headword.
bool opens_note(char c)
{
    return c == '/' || c == '\\' || c == '<' || c == '[' || c == '(';
}

bool is_ascii_text(std::string_view s)
{
    for (char c : s)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

// Whether the letters of ASCII text, which a transliteration leaves as they
// are, are want (letters()); the first that differs ends the reading.
bool ascii_letters_are(std::string_view text, const std::u32string &want)
{
    size_t k = 0;
    for (char c : text) {
        if (!is_ascii_alnum((unsigned char)c))
            continue;
        if (k == want.size() || want[k] != (char32_t)ascii_lower((unsigned char)c))
            return false;
        k++;
    }
    return k == want.size();
}

// The transliteration writes an ASCII character as it is and reads no
// neighbour's case, but for a combining mark after it, with which it may be
// composed: what follows reads letters without it only where they are plain.

// Whether the character at i of text is plain: ASCII that no mark follows.
bool is_plain(std::string_view text, size_t i)
{
    return (unsigned char)text[i] < 0x80 && (i + 1 == text.size() || (unsigned char)text[i + 1] < 0x80);
}

enum class PlainLetters { same, differ, unknown };

// The letters of a and b compared from their starts while both are plain
// (so all of two ASCII texts): same or differ when that tells, unknown when
// one reaches a character that its transliteration may change first.
PlainLetters compare_plain_letters(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && is_plain(a, i) && !is_ascii_alnum((unsigned char)a[i]))
            i++;
        while (j < b.size() && is_plain(b, j) && !is_ascii_alnum((unsigned char)b[j]))
            j++;
        const bool aLetter = i < a.size() && is_plain(a, i), bLetter = j < b.size() && is_plain(b, j);
        if (i == a.size() && j == b.size())
            return PlainLetters::same;
        if ((i == a.size() && bLetter) || (j == b.size() && aLetter))
            return PlainLetters::differ; // the letters of one are all read, the other has more
        if (!aLetter || !bLetter)
            return PlainLetters::unknown;
        if (ascii_lower((unsigned char)a[i++]) != ascii_lower((unsigned char)b[j++]))
            return PlainLetters::differ;
    }
}

// Whether text has a letter or digit that its transliteration writes as it
// is, so that it has letters whatever the rest becomes.
bool has_plain_letter(std::string_view text)
{
    for (size_t i = 0; i < text.size(); i++)
        if (is_ascii_alnum((unsigned char)text[i]) && is_plain(text, i))
            return true;
    return false;
}

// Whether a and b are the same text but for the case of ASCII letters that
// no mark follows, and so have the same letters.
bool same_but_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i])
            continue;
        if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i]) || !is_plain(a, i))
            return false;
    }
    return true;
}

// Whether s holds a character of gcide's pronunciations or cross references
// ('\\', '*', '{', '}'), looked for in one pass.
bool has_markup(std::string_view s)
{
    for (char c : s)
        if (c == '\\' || c == '*' || c == '{' || c == '}')
            return true;
    return false;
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

struct WrittenHeadwordSearch::Buffers {
    std::u32string want, untransliterated;
    std::string keyTransliterated;
    std::vector<Agreement> transliterated, asWritten;
};

WrittenHeadwordSearch::WrittenHeadwordSearch() : buffers_(new Buffers) {}
WrittenHeadwordSearch::~WrittenHeadwordSearch() = default;

std::string WrittenHeadwordSearch::find(std::string_view key, std::string_view body)
{
    Buffers &b = *buffers_;
    const std::u32string &want = b.want, &untransliterated = b.untransliterated;
    // The key's letters both ways, made when a candidate is first compared
    // with them: most articles write the key as it is, which needs neither.
    bool made = false;
    auto make_letters = [&] {
        if (made)
            return;
        made = true;
        b.keyTransliterated.clear();
        letters(key, b.want, &b.keyTransliterated);
        if (is_ascii_text(key))
            b.untransliterated.clear();
        else
            letters_untransliterated(key, b.untransliterated);
    };
    // A key that begins with a letter or digit that it writes as it is, or
    // has one anywhere that no mark follows, has letters whatever the rest
    // becomes; of any other they are made now.
    const size_t written = translit_writable_span(key.data(), key.size());
    if ((key.empty() || !is_ascii_alnum((unsigned char)key[0]) || (written < 2 && written < key.size())) && !has_plain_letter(key))
        make_letters();
    if (made && want.empty()) {
        // A key without letters is empty where the headword is symbols alone
        // ("..."): the first line is it when it has no letters either.
        const std::string_view first = trimmed_view(body.substr(0, body.find('\n')));
        return first.size() <= 32 && letters(first).empty() ? std::string(first) : "";
    }
    // One far longer than the key is not its written form (and not worth a
    // transliteration); gcide's pronunciations (Ab*bre"vi*ate between
    // backslashes) and cross references ({Abased}) are never headwords.
    const size_t longest = 4 * key.size() + 16;
    const bool keyInParentheses = in_parentheses(key);
    const TransliteratedLetters transliterated(want, key, b.keyTransliterated);
    const UntransliteratedLetters asWritten(untransliterated);
    CandidateLetters byTransliteration(transliterated, b.transliterated), byLetters(asWritten, b.asWritten);
    std::string_view line; // the line the candidates are taken from
    bool lineAscii = false;
    // A candidate's letters are compared as they are read while they are
    // plain, an ASCII candidate's all without a transliteration.
    auto same_letters = [&](std::string_view candidate) {
        if (candidate == key)
            return true;
        if (const PlainLetters plain = compare_plain_letters(candidate, key); plain != PlainLetters::unknown)
            return plain == PlainLetters::same;
        if (same_but_ascii_case(candidate, key))
            return true;
        make_letters();
        if (lineAscii)
            return ascii_letters_are(candidate, want);
        return byTransliteration.same(candidate, line) ||
               (!untransliterated.empty() && !is_ascii_text(candidate) && byLetters.same(candidate, line));
    };
    auto is_written = [&](std::string_view candidate) {
        if (candidate.empty() || candidate.size() > longest || !same_letters(candidate))
            return false;
        return !has_markup(candidate) && (keyInParentheses || !in_parentheses(candidate));
    };
    // The piece itself, its start before a mark, its first words: "café
    // \"quoted\" ..." writes café. A pronunciation without letters is no
    // part of a headword: "N.Z. /ˌ$⋅$/" writes N.Z. Each ends before a
    // blank, so once one would hold a character past the longest, so would
    // every later one.
    auto written_in = [&](std::string_view piece) -> std::string_view {
        size_t cut = 0;
        bool tooLong = false;
        while (cut < piece.size() && piece[cut] != '\t' && !(piece[cut] == ' ' && cut + 1 < piece.size() && opens_note(piece[cut + 1]))) {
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
    for (int lines = 0; lines < 3 && start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view text = trimmed_view(body.substr(start, end - start));
        start = end + 1;
        if (text.empty())
            continue;
        line = text;
        lineAscii = is_ascii_text(text);
        lines++;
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
