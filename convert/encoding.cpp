// UTF-8 checked, Windows-1252 decoded from its table, other encodings through
// iconv; entities through a table of names and ICU's composition.
#include "encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "markup.h"
#include "source.h"

namespace yrconv {

namespace {

// Windows-1252's 0x80-0x9F; the five bytes it leaves undefined read as Latin-1 does.
const unsigned short cp1252_high[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    return s;
}

// base followed by the combining mark, composed where Unicode has the letter.
std::string composed(std::string_view base, unsigned long mark)
{
    std::string text(base);
    append_utf8(text, mark);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString n = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    n.toUTF8String(out);
    return out;
}

struct Named {
    std::string_view name;
    unsigned long cp;
};

// Whole characters by name: HTML's and gcide's.
const Named named_characters[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"iexcl", 0xA1},   {"cent", 0xA2},     {"pound", 0xA3},   {"yen", 0xA5},
    {"sect", 0xA7},    {"uml", 0xA8},     {"copy", 0xA9},     {"laquo", 0xAB},   {"reg", 0xAE},
    {"macr", 0xAF},    {"deg", 0xB0},     {"plusmn", 0xB1},   {"sup2", 0xB2},    {"sup3", 0xB3},
    {"acute", 0xB4},   {"micro", 0xB5},   {"para", 0xB6},     {"middot", 0xB7},  {"sup1", 0xB9},
    {"raquo", 0xBB},   {"frac14", 0xBC},  {"frac12", 0xBD},   {"frac34", 0xBE},  {"iquest", 0xBF},
    {"AElig", 0xC6},   {"ETH", 0xD0},     {"times", 0xD7},    {"Oslash", 0xD8},  {"THORN", 0xDE},
    {"szlig", 0xDF},   {"aelig", 0xE6},   {"eth", 0xF0},      {"divide", 0xF7},  {"oslash", 0xF8},
    {"thorn", 0xFE},   {"OElig", 0x152},  {"oelig", 0x153},   {"ndash", 0x2013}, {"mdash", 0x2014},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},  {"rdquo", 0x201D}, {"hellip", 0x2026},
    {"prime", 0x2032}, {"ae", 0xE6},      {"AE", 0xC6},       {"oe", 0x153},     {"OE", 0x152},
    {"th", 0xFE},      {"ng", 0x14B},     {"root", 0x221A},   {"imac", 0x12B},   {"aum", 0xE4},
    {"udd", 0xFC},     {"frac23", 0x2154}, {"frac13", 0x2153}};

// A letter with a mark by the name's ending: "eacute", "Ouml", "ccedil".
const Named marked_letters[] = {{"acute", 0x301}, {"grave", 0x300}, {"circ", 0x302}, {"tilde", 0x303},
                                {"uml", 0x308},   {"ring", 0x30A},  {"cedil", 0x327}, {"macr", 0x304},
                                {"caron", 0x30C}, {"breve", 0x306}};

// gcide's marks before (or, for the breve, after) a letter: "['e]", "[=a]", "[a^]".
unsigned long gcide_mark(char c)
{
    switch (c) {
    case '\'': return 0x301;
    case '`': return 0x300;
    case '"': return 0x308;
    case '~': return 0x303;
    case '=': return 0x304;
    case '.': return 0x307;
    case ',': return 0x327;
    case '-': return 0x306;
    case '^': return 0x302;
    default: return 0;
    }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text of a reference's name ("eacute", "#233"); "" when unknown.
std::string reference_text(std::string_view name)
{
    std::string out;
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits(name.substr(hex ? 2 : 1));
        if (digits.empty() || digits.size() > 8)
            return out;
        char *end;
        unsigned long cp = strtoul(digits.c_str(), &end, hex ? 16 : 10);
        if (!*end && cp && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF))
            append_utf8(out, cp);
        return out;
    }
    for (const Named &n : named_characters)
        if (name == n.name) {
            append_utf8(out, n.cp);
            return out;
        }
    if (name.size() > 1 && is_letter(name[0]))
        for (const Named &m : marked_letters)
            if (name.substr(1) == m.name)
                return composed(name.substr(0, 1), m.cp);
    return out;
}

// The text of gcide's bracketed form ("ae", "'e", "=oo", "a^"); "" when unknown.
std::string gcide_text(std::string_view inside)
{
    if (inside.size() == 2 && gcide_mark(inside[0]) && is_letter(inside[1]))
        return composed(inside.substr(1), gcide_mark(inside[0]));
    if (inside.size() == 2 && is_letter(inside[0]) && inside[1] == '^')
        return composed(inside.substr(0, 1), 0x306);
    // Two letters under one mark: "[=oo]", "[oo^]".
    if (inside.size() == 3 && inside[0] == '=' && is_letter(inside[1]) && is_letter(inside[2]))
        return inside == "=ae" ? composed("\xC3\xA6", 0x304) : std::string(1, inside[1]) + "\xCD\x9E" + inside[2];
    if (inside.size() == 3 && is_letter(inside[0]) && is_letter(inside[1]) && inside[2] == '^')
        return std::string(1, inside[0]) + "\xCD\x9D" + inside[1];
    return reference_text(inside);
}

// Whether text is well-formed UTF-8 (no stray or missing continuation byte,
// overlong form, surrogate or value above U+10FFFF).
bool well_formed_utf8(std::string_view text)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        uint64_t eight;
        while (i + 8 <= size && (memcpy(&eight, in + i, 8), (eight & 0x8080808080808080ull) == 0))
            i += 8;
        if (i == size)
            break;
        const unsigned char b = in[i];
        if (b < 0x80) {
            i++;
            continue;
        }
        // The common forms of two and three bytes, whose second byte may be any continuation byte.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < size && (in[i + 1] & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        if (b >= 0xE1 && b <= 0xEC && i + 2 < size && (in[i + 1] & 0xC0) == 0x80 && (in[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        size_t more;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i <= more)
            return false;
        if (in[i + 1] < low || in[i + 1] > high)
            return false;
        for (size_t k = 2; k <= more; k++)
            if ((in[i + k] & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

} // namespace

std::string decode_entities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t plain = i;
        while (plain < text.size() && text[plain] != '&' && text[plain] != '[')
            plain++;
        out.append(text.data() + i, plain - i);
        if (plain == text.size())
            break;
        i = plain;
        const char c = text[i];
        const char close = c == '&' ? ';' : c == '[' ? ']' : 0;
        if (close) {
            // A reference is at most 8 characters between its marks.
            size_t end = text.substr(i + 1, 9).find(close);
            if (end != std::string_view::npos) {
                end += i + 1;
                std::string_view inside = text.substr(i + 1, end - i - 1);
                std::string decoded = c == '&' ? reference_text(inside) : gcide_text(inside);
                if (!decoded.empty()) {
                    out += decoded;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        i++;
    }
    return out;
}

struct TextEncoding::Converter {
    iconv_t cd;
    ~Converter() { iconv_close(cd); }
};

TextEncoding::TextEncoding(const std::string &name, bool entities) : name_(name.empty() ? "UTF-8" : name), entities_(entities)
{
    const std::string key = upper(name_);
    if (key == "UTF-8" || key == "UTF8") {
        kind_ = Utf8;
    } else if (key == "CP1252" || key == "WINDOWS-1252" || key == "LATIN1" || key == "ISO-8859-1" || key == "ISO8859-1") {
        // Latin-1 texts in the wild hold Windows-1252's quotes and dashes in 0x80-0x9F.
        kind_ = Cp1252;
    } else {
        kind_ = Iconv;
        iconv_t cd = iconv_open("UTF-8", name_.c_str());
        if (cd == (iconv_t)-1)
            throw std::runtime_error("--encoding " + name_ + ": an encoding that this system cannot convert from");
        iconv_.reset(new Converter{cd});
    }
}

TextEncoding::~TextEncoding() = default;
TextEncoding::TextEncoding(TextEncoding &&) noexcept = default;

std::string TextEncoding::decode(std::string_view bytes, const std::string &file, const std::string &place) const
{
    std::string out;
    const std::string fault = decode_to(bytes, out);
    if (!fault.empty())
        throw InputError(file, place, fault);
    return out;
}

std::string TextEncoding::decode_to(std::string_view bytes, std::string &out) const
{
    out.clear();
    if (kind_ == Utf8) {
        if (!well_formed_utf8(bytes)) {
            std::string fault = utf8_fault(bytes);
            if (!fault.empty())
                return fault;
        }
        out.assign(bytes);
    } else if (kind_ == Cp1252) {
        out.reserve(bytes.size() + bytes.size() / 8);
        for (size_t i = 0; i < bytes.size();) {
            size_t ascii = i;
            while (ascii < bytes.size() && (unsigned char)bytes[ascii] < 0x80)
                ascii++;
            out.append(bytes.data() + i, ascii - i);
            if (ascii == bytes.size())
                break;
            const unsigned char c = (unsigned char)bytes[ascii];
            append_utf8(out, c < 0xA0 ? cp1252_high[c - 0x80] : c);
            i = ascii + 1;
        }
    } else {
        iconv(iconv_->cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(bytes.data());
        size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char chunk[4096];
            char *dst = chunk;
            size_t dstLeft = sizeof chunk;
            size_t r = iconv(iconv_->cd, &in, &inLeft, &dst, &dstLeft);
            out.append(chunk, (size_t)(dst - chunk));
            if (r == (size_t)-1 && errno != E2BIG)
                return "not " + name_ + " at byte " + std::to_string(in - bytes.data() + 1);
        }
    }
    if (entities_)
        out = decode_entities(out);
    return "";
}

} // namespace yrconv
