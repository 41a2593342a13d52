// Code page 932 <-> UTF-8: the sequences that need care in each direction,
// cut output, and every character coming back under a code of its own.
#include <string>

#include <gtest/gtest.h>

#include "cp932_utf8.h"

namespace {

// Each row: the input, what it becomes, and the issues it must report (the
// first offsets only when there are any).
struct Case {
    const char *name;
    std::string in;
    std::string out;
    size_t unmappable, firstUnmappable;
    size_t malformed, firstMalformed;
};

const size_t none = CP932_NO_OFFSET;

// UTF-8 sides are u8 literals: the tests' plain literals are code page 932.
const Case decode_cases[] = {
    {"ascii keeps backslash and tilde", "a\\~\x7f", u8"a\\~\x7f", 0, none, 0, none},
    {"nul is a character", std::string("a\0b", 3), std::string("a\0b", 3), 0, none, 0, none},
    {"hiragana", "\x82\xa0\x82\xf1", u8"あん", 0, none, 0, none},
    {"half-width katakana", "\xa1\xb1\xdf", u8"｡ｱﾟ", 0, none, 0, none},
    {"fullwidth tilde, not wave dash", "\x81\x60", u8"\uff5e", 0, none, 0, none},
    {"NEC row 13", "\x87\x40\x87\x54\x87\x90", u8"①Ⅰ≒", 0, none, 0, none},
    {"NEC-selected IBM extension", "\xed\x40", u8"纊", 0, none, 0, none},
    {"IBM extension", "\xfa\x40\xfa\x55\xfc\x4b", u8"ⅰ\uffe4黑", 0, none, 0, none},
    {"user-defined area", "\xf0\x40\xf9\xfc", u8"\ue000\ue757", 0, none, 0, none},
    {"single bytes outside JIS", "\x80\xa0\xfd\xfe\xff", u8"\u0080\uf8f0\uf8f1\uf8f2\uf8f3",
     0, none, 0, none},
    {"lead byte at the end", "ab\x82", u8"ab・", 0, none, 1, 2},
    {"lead byte takes a bad trail", "\x81\x20z", u8"・z", 0, none, 1, 0},
    {"lead byte before a nul", std::string("\x81\0a", 3), std::string(u8"・\0a", 5), 0, none, 1, 0},
    {"pair without a character", "x\x85\x40\x81\x7f", u8"x・・", 0, none, 2, 1},
};

const Case encode_cases[] = {
    {"ascii", "a\\~", "a\\~", 0, none, 0, none},
    {"other forms of code page 932 characters",
     u8"\u301c\u2016\u2212\u00a2\u00a3\u00ac\u2014\u00a6",
     "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c\xfa\x55", 0, none, 0, none},
    {"their own forms", u8"\uff5e\u2225\uff0d\uffe0\uffe1\uffe2\u2015\uffe4",
     "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c\xfa\x55", 0, none, 0, none},
    {"the code Windows writes of two", u8"≒∵Ⅰⅰ纊¬", "\x81\xe0\x81\xe6\x87\x54\xfa\x40\xfa\x5c\x81\xca",
     0, none, 0, none},
    {"half-width katakana", u8"ｱﾟ", "\xb1\xdf", 0, none, 0, none},
    {"private use back to single bytes", u8"\u0080\uf8f0\uf8f3", "\x80\xa0\xff", 0, none, 0, none},
    {"no form: accented letter, yen, overline", u8"é¥‾", "???", 3, 0, 0, none},
    {"four-byte character", u8"a\U0001F600b", "a?b", 1, 1, 0, none},
    {"overlong slash", "a\xc0\xafz", "a??z", 0, none, 2, 1},
    {"overlong three bytes", "\xe0\x80\x80", "???", 0, none, 3, 0},
    {"surrogate", "\xed\xa0\x80", "???", 0, none, 3, 0},
    {"above U+10FFFF", "\xf4\x90\x80\x80\xf5", "?????", 0, none, 5, 0},
    {"truncated sequence", "\xe3\x81z\xe3\x81", "?z?", 0, none, 2, 0},
    {"stray continuation beside a good one", u8"\x80あ", "?\x82\xa0", 0, none, 1, 0},
    {"both kinds", u8"é\xff", "??", 1, 0, 1, 2},
};

void expect_case(const Case &c, const std::string &out, const Cp932Issues &issues)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(issues.unmappable, c.unmappable);
    EXPECT_EQ(issues.firstUnmappable, c.firstUnmappable);
    EXPECT_EQ(issues.malformed, c.malformed);
    EXPECT_EQ(issues.firstMalformed, c.firstMalformed);
}

TEST(Cp932Utf8, Decodes)
{
    for (const Case &c : decode_cases) {
        Cp932Issues issues;
        expect_case(c, sjis_to_utf8(c.in, &issues), issues);
    }
}

TEST(Cp932Utf8, Encodes)
{
    for (const Case &c : encode_cases) {
        Cp932Issues issues;
        expect_case(c, utf8_to_sjis(c.in, &issues), issues);
    }
}

// The conversion that stops at the first character without a form: what it
// converts is what utf8_to_cp932 makes of that much, ill-formed parts included.
TEST(Cp932Utf8, EncodesUpToTheFirstCharacterWithoutAForm)
{
    for (const Case &c : encode_cases) {
        SCOPED_TRACE(c.name);
        std::string out(c.in.size(), '\0');
        size_t written = 0;
        const size_t taken = utf8_to_cp932_writable(c.in.data(), c.in.size(), &out[0], &written);
        EXPECT_EQ(taken, c.unmappable ? c.firstUnmappable : c.in.size());
        out.resize(written);
        EXPECT_EQ(out, utf8_to_sjis(c.in.substr(0, taken)));
    }
}

// Output too small: whole characters only, always terminated, and the
// length of the whole text returned.
TEST(Cp932Utf8, CutOutputKeepsWholeCharacters)
{
    char out[8];
    EXPECT_EQ(cp932_to_utf8("\x82\xa0\x82\xa2", 4, out, 5, nullptr), 6u);
    EXPECT_STREQ(out, u8"あ");
    EXPECT_EQ(cp932_to_utf8("ab", 2, out, 1, nullptr), 2u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(utf8_to_cp932(u8"aあい", 7, out, 4, nullptr), 5u);
    EXPECT_STREQ(out, "a\x82\xa0");
    out[0] = 'x';
    EXPECT_EQ(utf8_to_cp932("abc", 3, out, 0, nullptr), 3u);
    EXPECT_EQ(out[0], 'x');
    // The issues cover the whole input, beyond the cut.
    Cp932Issues issues;
    EXPECT_EQ(utf8_to_cp932("abcdefg\xc3\xa9", 9, out, 4, &issues), 8u); // é
    EXPECT_EQ(issues.unmappable, 1u);
    EXPECT_EQ(issues.firstUnmappable, 7u);
}

// Every code that names a character encodes back to a code of that same
// character (the one Windows writes where there are two).
TEST(Cp932Utf8, EveryCharacterComesBack)
{
    int characters = 0;
    for (int lead = 0x81; lead <= 0xfc; lead++) {
        if (lead == 0xa0)
            lead = 0xe0;
        for (int trail = 0x40; trail <= 0xfc; trail++) {
            const char code[2] = {(char)lead, (char)trail};
            Cp932Issues issues;
            const std::string utf8 = sjis_to_utf8(std::string(code, 2), &issues);
            if (issues.malformed)
                continue;
            characters++;
            const std::string back = utf8_to_sjis(utf8, &issues);
            ASSERT_EQ(issues.unmappable + issues.malformed, 0u) << lead << ' ' << trail;
            ASSERT_EQ(sjis_to_utf8(back), utf8) << lead << ' ' << trail;
        }
    }
    EXPECT_EQ(characters, 9604); // JIS X 0208, the NEC and IBM rows, the user-defined area
}

} // namespace
