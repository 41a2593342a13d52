// The two byte-class tables, built at compile time from the class rules, and
// the tests that walk a string by them.
#include "wstr.h"

// The classes overlap, so the bits are gathered one by one: 'B' is both SJIS_UPPER and
// SJIS_XDIGIT.
static constexpr unsigned char ascii_class(unsigned c)
{
    unsigned char k = 0;
    if (c >= '0' && c <= '9')
        k |= SJIS_DIGIT | SJIS_XDIGIT;
    if (c >= 'A' && c <= 'Z')
        k |= SJIS_UPPER;
    if (c >= 'a' && c <= 'z')
        k |= SJIS_LOWER;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
        k |= SJIS_XDIGIT;
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20)
        k |= SJIS_SPACE;
    // A tab is SJIS_SPACE and SJIS_CNTRL but not SJIS_BLANK.
    if (c == 0x20)
        k |= SJIS_BLANK;
    if (c <= 0x1F || c == 0x7F)
        k |= SJIS_CNTRL;
    if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E))
        k |= SJIS_PUNCT;
    return k;
}

static constexpr unsigned char byte_class(unsigned c)
{
    unsigned char k = 0;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))
        k |= SJIS_LEAD;
    // 0x7F lies between the two ranges and is no trail byte.
    if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC))
        k |= SJIS_TRAIL;
    if (c >= 0xA6 && c <= 0xDF)
        k |= SJIS_KANA;
    if (c >= 0xA1 && c <= 0xA5)
        k |= SJIS_KANA_PUNCT;
    // Half-width kana belong to words, but no lead byte does, so a lead byte counts only as part
    // of a pair.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
        c == '-' || c == '@' || c == '\'' || c == '_' || c == ':' || c == '/' || c == '~' ||
        (c >= 0xA1 && c <= 0xDF))
        k |= SJIS_WORD;
    return k;
}

// Each macro repeats the one before it four times with rising arguments, so entry i of a table is
// f(i).
#define ROW4(f, b) f(b), f(b + 1), f(b + 2), f(b + 3)
#define ROW16(f, b) ROW4(f, b), ROW4(f, b + 4), ROW4(f, b + 8), ROW4(f, b + 12)
#define ROW64(f, b) ROW16(f, b), ROW16(f, b + 16), ROW16(f, b + 32), ROW16(f, b + 48)
#define ROW256(f) ROW64(f, 0), ROW64(f, 64), ROW64(f, 128), ROW64(f, 192)

extern "C" const unsigned char sjis_ascii_class[256] = {ROW256(ascii_class)};
extern "C" const unsigned char sjis_byte_class[256] = {ROW256(byte_class)};

// A lead byte settles the answer by itself, so its trail byte is never examined.
int has_japanese(const char *s)
{
    for (const unsigned char *p = (const unsigned char *)s; *p; p++)
        if (sjis_byte_class[*p] & (SJIS_LEAD | SJIS_KANA | SJIS_KANA_PUNCT))
            return 1;
    return 0;
}

// Steps over whole pairs and single word bytes. The terminator is neither, so the walk stops there
// at the latest; a lead byte without a valid trail byte also stops it.
const char *word_end(const char *s)
{
    const unsigned char *p = (const unsigned char *)s;
    for (;;) {
        if (is_sjis_lead(p[0]) && is_sjis_trail(p[1]))
            p += 2;
        else if (is_word_byte(p[0]))
            p++;
        else
            return (const char *)p;
    }
}

// Pairs are not stepped over here: in "go猫" this stops after 2 bytes, while word_end goes on to 4.
const char *single_byte_word_end(const char *s)
{
    const unsigned char *p = (const unsigned char *)s;
    while (is_word_byte(*p))
        p++;
    return (const char *)p;
}
