// Byte classes, case folding, comparisons and the character helpers of the
// Shift-JIS string module.
#include <clocale>
#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "wstr.h"

namespace {

// The ASCII classes are those of the C locale, and none reaches 0x80-0xFF.
TEST(WstrClass, AsciiClassesAreTheCLocales)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    for (int c = 0; c < 256; c++) {
        SCOPED_TRACE(c);
        const bool ascii = c < 0x80;
        const unsigned k = sjis_ascii_class[c];
        EXPECT_EQ(!!(k & SJIS_DIGIT), ascii && isdigit(c));
        EXPECT_EQ(!!(k & SJIS_UPPER), ascii && isupper(c));
        EXPECT_EQ(!!(k & SJIS_LOWER), ascii && islower(c));
        EXPECT_EQ(!!(k & SJIS_XDIGIT), ascii && isxdigit(c));
        EXPECT_EQ(!!(k & SJIS_SPACE), ascii && isspace(c));
        EXPECT_EQ(!!(k & SJIS_BLANK), c == ' ');
        EXPECT_EQ(!!(k & SJIS_CNTRL), ascii && iscntrl(c));
        EXPECT_EQ(!!(k & SJIS_PUNCT), ascii && ispunct(c));
    }
    EXPECT_EQ(ascii_upper('a'), 'A');
    EXPECT_EQ(ascii_upper('{'), '{');
    EXPECT_EQ(ascii_lower('Z'), 'z');
    EXPECT_EQ(ascii_lower('@'), '@');
}

// Each row: a byte range and the classes every byte of it has.
struct ByteRange {
    int first, last;
    bool lead, trail, kana, word;
};

const ByteRange byte_ranges[] = {
    {0x00, 0x00, false, false, false, false}, // the terminator
    {0x01, 0x1F, false, false, false, false},
    {' ', ' ', false, false, false, false},
    {'!', '&', false, false, false, false},
    {'\'', '\'', false, false, false, true},
    {'(', ',', false, false, false, false},
    {'-', '/', false, false, false, true},     // - . /
    {'0', ':', false, false, false, true},     // digits and the colon
    {';', '?', false, false, false, false},
    {'@', 'Z', false, true, false, true},
    {'[', '^', false, true, false, false},     // [ \ ] ^ are trail bytes, not word bytes
    {'_', '_', false, true, false, true},
    {'`', '`', false, true, false, false},
    {'a', 'z', false, true, false, true},
    {'{', '}', false, true, false, false},
    {'~', '~', false, true, false, true},
    {0x7F, 0x7F, false, false, false, false},
    {0x80, 0x80, false, true, false, false},
    {0x81, 0x9F, true, true, false, false},
    {0xA0, 0xA0, false, true, false, false},
    {0xA1, 0xDF, false, true, true, true},     // half-width katakana, punctuation included
    {0xE0, 0xFC, true, true, false, false},
    {0xFD, 0xFF, false, false, false, false},
};

TEST(WstrClass, ShiftJisByteClasses)
{
    int next = 0;
    for (const ByteRange &r : byte_ranges) {
        ASSERT_EQ(r.first, next) << "ranges must cover every byte in order";
        for (int c = r.first; c <= r.last; c++) {
            SCOPED_TRACE(c);
            EXPECT_EQ(!!is_sjis_lead(c), r.lead);
            EXPECT_EQ(!!is_sjis_trail(c), r.trail);
            EXPECT_EQ(!!is_kana(c), r.kana);
            EXPECT_EQ(!!is_word_byte(c), r.word);
            EXPECT_EQ(!!(sjis_byte_class[c] & SJIS_KANA_PUNCT), c >= 0xA1 && c <= 0xA5);
        }
        next = r.last + 1;
    }
    EXPECT_EQ(next, 256);
}

struct FoldCase {
    const char *in, *upper, *lower;
};

const FoldCase fold_cases[] = {
    {"Take Off", "TAKE OFF", "take off"},
    {"", "", ""},
    {"[_`]{}", "[_`]{}", "[_`]{}"},
    // ヂ (0x83 0x61) and ア (0x83 0x41): the trail byte keeps its case.
    {"\x83\x61" "a", "\x83\x61" "A", "\x83\x61" "a"},
    {"\x83\x41" "A", "\x83\x41" "A", "\x83\x41" "a"},
    // 表 (0x95 0x5C) before a letter.
    {"\x95\x5C" "b", "\x95\x5C" "B", "\x95\x5C" "b"},
    // The byte after a lead byte is passed over whatever it is, even a lead byte.
    {"\x81\x81" "a", "\x81\x81" "A", "\x81\x81" "a"},
    {"\x81\x20" "a", "\x81\x20" "A", "\x81\x20" "a"},
    {"\x81" "ab", "\x81" "aB", "\x81" "ab"},
    {"\x81" "AB", "\x81" "AB", "\x81" "Ab"},
    // Half-width katakana is a single byte: the letter after it folds.
    {"\xB1" "a", "\xB1" "A", "\xB1" "a"},
    // A lead byte right before the terminator ends the walk.
    {"ab\x88", "AB\x88", "ab\x88"},
};

TEST(WstrFold, UpperAndLowerSkipSecondBytes)
{
    for (const FoldCase &c : fold_cases) {
        SCOPED_TRACE(c.in);
        char buffer[32];
        // Bytes after the terminator must not be touched.
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer, c.in, std::strlen(c.in) + 1);
        EXPECT_EQ(sjis_strupr(buffer), buffer);
        EXPECT_STREQ(buffer, c.upper);
        EXPECT_EQ(buffer[std::strlen(c.in) + 1], 'x');
        std::memcpy(buffer, c.in, std::strlen(c.in) + 1);
        EXPECT_EQ(sjis_strlwr(buffer), buffer);
        EXPECT_STREQ(buffer, c.lower);
    }
}

struct CompareCase {
    const char *a, *b;
    int n;          // for strnicmp and memicmp; -1: stricmp only
    int expected;   // the exact result
};

const CompareCase stricmp_cases[] = {
    {"Apple", "APPLE", -1, 0},
    {"apple", "apples", -1, -'S'},
    {"apples", "apple", -1, 'S'},
    {"", "", -1, 0},
    {"", "a", -1, -'A'},
    // Folding goes to upper case: '_' (0x5F) sorts after every letter.
    {"_a", "b", -1, '_' - 'B'},
    {"[", "z", -1, '[' - 'Z'},
    // ヂ against ア: 0x61 is not folded after the lead byte 0x83.
    {"\x83\x61", "\x83\x41", -1, 0x61 - 0x41},
    {"\x83\x61", "\x83\x61", -1, 0},
    // An ASCII letter after 表 (0x95 0x5C) folds as usual.
    {"\x95\x5C" "a", "\x95\x5C" "A", -1, 0},
    // Bytes above 0x7F compare as unsigned.
    {"\xB1", "z", -1, 0xB1 - 'Z'},
    // A lone lead byte at the end: the terminator after it compares.
    {"a\x81", "A\x81" "b", -1, -'b'},
};

TEST(WstrCompare, Stricmp)
{
    for (const CompareCase &c : stricmp_cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(sjis_stricmp(c.a, c.b), c.expected);
    }
}

TEST(WstrCompare, StricmpSeesOnly255Bytes)
{
    std::string a(255, 'k'), b(255, 'K');
    EXPECT_EQ(sjis_stricmp((a + "a").c_str(), (b + "zzz").c_str()), 0);
    EXPECT_LT(sjis_stricmp((a.substr(1) + "a").c_str(), (b.substr(1) + "b").c_str()), 0);
    // A lead byte as the 255th byte: its trail byte is cut off with the rest.
    std::string lead = std::string(254, 'k') + "\x83";
    EXPECT_EQ(sjis_stricmp((lead + "a").c_str(), (lead + "B").c_str()), 0);
}

const CompareCase strnicmp_cases[] = {
    {"of", "off", 2, 0},
    {"off", "of", 3, 'F'},
    {"of", "off", 3, -'F'},
    {"abc", "ABD", 2, 0},
    {"abc", "ABD", 3, 'C' - 'D'},
    {"abc", "xyz", 0, 0},
    {"abc", "abc", 100, 0},
    {"\x83\x61", "\x83\x41", 2, 0x61 - 0x41},
    {"\x83\x61", "\x83\x41", 1, 0},
    // A letter after a lead byte is its trail byte and keeps its case.
    {"\x83" "a", "\x83" "A", 2, 'a' - 'A'},
    {"\x83", "\x83" "A", 2, -'A'},
};

TEST(WstrCompare, Strnicmp)
{
    for (const CompareCase &c : strnicmp_cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b + " n=" + std::to_string(c.n));
        EXPECT_EQ(sjis_strnicmp(c.a, c.b, c.n), c.expected);
    }
    std::string a(255, 'q'), b(255, 'Q');
    EXPECT_EQ(sjis_strnicmp((a + "a").c_str(), (b + "b").c_str(), 1000), 0);
}

struct AreaCase {
    std::string a, b;
    int n;
    int expected;
};

TEST(WstrCompare, MemicmpComparesPastNul)
{
    const AreaCase cases[] = {
        {"word", "WORD", 4, 0},
        {"word", "WORE", 3, 0},
        {"ab", "AC", 2, 'B' - 'C'},
        {"abc", "xyz", 0, 0},
        // A NUL does not end the comparison...
        {std::string("a\0b", 3), std::string("A\0c", 3), 3, 'b' - 'c'},
        // ...but ends the folding: the bytes after it keep their case.
        {std::string("a\0b", 3), std::string("A\0B", 3), 3, 'b' - 'B'},
        {std::string("a\0b", 3), std::string("A\0b", 3), 3, 0},
        // strnicmp stops at the common terminator where memicmp goes on.
        {std::string("\0x", 2), std::string("\0y", 2), 2, 'x' - 'y'},
        // Trail bytes stay as they are; a NUL after a lead byte ends the walk too.
        {"\x83\x61", "\x83\x41", 2, 0x61 - 0x41},
        {std::string("\x83\0a", 3), std::string("\x83\0A", 3), 3, 'a' - 'A'},
        // Index keys: six bytes, no terminator needed.
        {"eiwa", "EIWA", 4, 0},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(sjis_memicmp(c.a.data(), c.b.data(), c.n), c.expected);
    }
    EXPECT_EQ(sjis_strnicmp("\0x", "\0y", 2), 0);
}

TEST(WstrCompare, MemicmpReadsAtMost255Bytes)
{
    // Areas of exactly 255 bytes: reading a 256th byte would be caught by the sanitizers.
    std::unique_ptr<char[]> a(new char[255]), b(new char[255]);
    std::memset(a.get(), 'm', 255);
    std::memset(b.get(), 'M', 255);
    EXPECT_EQ(sjis_memicmp(a.get(), b.get(), 1000), 0);
    b[254] = 'n';
    EXPECT_EQ(sjis_memicmp(a.get(), b.get(), 255), 'M' - 'N');
    EXPECT_EQ(sjis_memicmp(a.get(), b.get(), 254), 0);
}

// The comparisons as they are defined: upper-cased 255-byte work copies.
int reference_compare(const char *a, const char *b, int n, bool area)
{
    int m = n < 255 ? n : 255;
    char x[256] = {}, y[256] = {};
    if (area) {
        std::memcpy(x, a, m);
        std::memcpy(y, b, m);
    } else {
        std::strncpy(x, a, m);
        std::strncpy(y, b, m);
    }
    sjis_strupr(x);
    sjis_strupr(y);
    for (int i = 0; i < m; i++) {
        int d = (unsigned char)x[i] - (unsigned char)y[i];
        if (d)
            return d;
        if (!area && !x[i])
            return 0;
    }
    return 0;
}

// Strings made of the bytes where folding and double-byte characters meet,
// across the 255-byte cut, against the definition.
TEST(WstrCompare, AgreesWithWorkCopies)
{
    const unsigned char alphabet[] = {'a', 'A', 'z', 'Z', '_', '[', 0x5C, 0x81, 0x83, 0x9F,
                                      0xE0, 0xFC, 0xA1, 0xDF, 0x40, 0x7F, 0x80};
    std::mt19937 rng(1234);
    auto make = [&](int length, bool nul) {
        std::string s;
        for (int i = 0; i < length; i++) {
            if (nul && rng() % 16 == 0)
                s += '\0';
            else
                s += (char)alphabet[rng() % sizeof alphabet];
        }
        return s;
    };
    for (int round = 0; round < 5000; round++) {
        const int length = round % 2 ? (int)(rng() % 8) : 250 + (int)(rng() % 10);
        std::string a = make(length, false), b = a;
        // Mostly near-equal pairs, so the comparison runs deep.
        for (int k = rng() % 3; k > 0 && !b.empty(); k--)
            b[rng() % b.size()] = (char)alphabet[rng() % sizeof alphabet];
        if (rng() % 4 == 0)
            b.resize(rng() % (b.size() + 1));
        const int n = (int)(rng() % 300);
        SCOPED_TRACE(round);
        ASSERT_EQ(sjis_stricmp(a.c_str(), b.c_str()), reference_compare(a.c_str(), b.c_str(), 255, false));
        ASSERT_EQ(sjis_strnicmp(a.c_str(), b.c_str(), n), reference_compare(a.c_str(), b.c_str(), n, false));
        std::string p = make(300, true), q = p;
        for (int k = rng() % 3; k > 0; k--)
            q[rng() % q.size()] = (char)alphabet[rng() % sizeof alphabet];
        ASSERT_EQ(sjis_memicmp(p.data(), q.data(), n), reference_compare(p.data(), q.data(), n, true));
    }
}

TEST(WstrText, HasJapanese)
{
    const struct {
        const char *s;
        int expected;
    } cases[] = {
        {"", 0},
        {"plain ASCII ~", 0},
        {"text \xA0", 0},          // 0xA0 is no katakana
        {"\x80\xFD\xFE\xFF", 0},
        {"\xB1", 1},               // ｱ
        {"a\xA1", 1},              // ｡ punctuation
        {"\x81", 1},               // a lead byte at the end
        {"\x93\xFA\x96\x7B", 1},   // 日本
        {"\xFC\x40", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(has_japanese(c.s), c.expected);
    }
}

// Each row: the text and how many bytes the word run and the single-byte run take.
TEST(WstrText, WordEnds)
{
    const struct {
        const char *s;
        size_t word, singleByte;
    } cases[] = {
        {"take off", 4, 4},
        {"e-mail:x", 8, 8},
        {"don't", 5, 5},
        {"(a)", 0, 0},
        {"", 0, 0},
        {"a_b.c/d~e@f", 11, 11},
        {"a,b", 1, 1},
        {"a[b", 1, 1},
        {"a\\b", 1, 1},
        {"\x93\xFA\x96\x7B\x8C\xEA test", 6, 0},    // 日本語, then a space
        {"\x93\xFA\x96\x7B\x8C\xEA(", 6, 0},
        {"ab\x93\xFA" "cd", 6, 2},
        {"\xB1\xB2\xDF-x", 5, 5},                    // half-width katakana are word bytes
        {"ab\x81", 2, 2},                             // a lead byte right before the terminator
        {"\x81\x20x", 0, 0},                          // a lead byte without its trail byte
        {"\x83\x5C" "a", 3, 0},                       // ソ: 0x5C as a trail byte
        {"x\xA0", 1, 1},
        {"x\x80", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(word_end(c.s), c.s + c.word);
        EXPECT_EQ(single_byte_word_end(c.s), c.s + c.singleByte);
    }
}

// Each row: the text, the byte searched for, and the offsets of its first and
// last occurrence (-1 for none).
TEST(WstrChars, StrchrAndStrrchrSkipSecondBytes)
{
    const struct {
        const char *s;
        int c;
        int first, last;
    } cases[] = {
        {"a\\b\\c", '\\', 1, 3},
        {"\\\x95\x5C", '\\', 0, 0},                   // \表
        {"\x95\x5C", '\\', -1, -1},                   // 表 alone
        {"\x83\x5C\x81\x5C" "\\", '\\', 4, 4},        // ソ＼ then a backslash
        {"\x83\x61" "a", 'a', 2, 2},                  // ヂ: 0x61 as a trail byte
        {"\xB1\\", '\\', 1, 1},                       // katakana are single bytes
        {"/x/y", '/', 0, 2},
        {"", '\\', -1, -1},
        {"abc", 0, -1, -1},
        {"a\x81", 'a', 0, 0},                         // a lead byte right before the terminator
        {"\x81", '\\', -1, -1},
        {"\x81\x20\\", ' ', -1, -1},                  // the byte after a lead byte never counts
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        const char *first = sjis_strchr(c.s, c.c), *last = sjis_strrchr(c.s, c.c);
        EXPECT_EQ(first ? first - c.s : -1, c.first);
        EXPECT_EQ(last ? last - c.s : -1, c.last);
    }
}

TEST(WstrChars, LastChar)
{
    EXPECT_EQ(last_char(""), 0);
    EXPECT_EQ(last_char("ab"), 'b');
    EXPECT_EQ(last_char("\x95\x5C"), 0x5C);
    EXPECT_EQ(last_char("a\xFC"), 0xFC);

    char s[] = "abc";
    EXPECT_EQ(set_last_char(s, 'x'), 2);
    EXPECT_STREQ(s, "abx");
    EXPECT_EQ(set_last_char(s, 0), 2);
    EXPECT_STREQ(s, "ab");
    char empty[2] = {0, 'z'};
    EXPECT_EQ(set_last_char(empty, 'q'), -1);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 'z');
}

} // namespace
