/*
 * The scans that find a headword in a line of type E or F, as the builder
 * runs them over every line: made to be inlined into the build's loop.
 * C++ only.
 */
#ifndef YRDIC_HEADWORD_SCAN_H
#define YRDIC_HEADWORD_SCAN_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wstr.h"

/* The steps that run for every line are made once for each type, with the
 * type a constant that takes its tests out. */
#if defined(__GNUC__)
#define DIC_LINE_STEP static inline __attribute__((always_inline))
#else
#define DIC_LINE_STEP static inline
#endif

namespace headword_scan {

/* Byte tables of the two scans that run over every headword. */
enum { STOP_NONE, STOP_END, STOP_CUT };
enum { SORT_END, SORT_SINGLE, SORT_LEAD };

/* The tables from the character classes of code page 932, made by the
 * compiler: a build changes nothing outside its engine. */
struct ByteTables {
    unsigned char headwordStop[256];
    unsigned char sortFormByte[256];
};

constexpr int table_alnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr int table_lead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

constexpr ByteTables make_byte_tables()
{
    ByteTables t = {};
    for (int c = 0; c < 256; c++) {
        t.headwordStop[c] = c < 0x20 || c == ':' ? STOP_END : c == ';' || c == ',' ? STOP_CUT : STOP_NONE;
        t.sortFormByte[c] = table_alnum(c) || c == '[' ? SORT_SINGLE : table_lead(c) ? SORT_LEAD : SORT_END;
    }
    return t;
}

constexpr ByteTables byteTables = make_byte_tables();

#if defined(__SSE2__)
/* The lanes of v below bound, the bytes taken as unsigned. */
static inline __m128i bytes_below(__m128i v, unsigned char bound)
{
    const __m128i bias = _mm_set1_epi8((char)0x80);
    return _mm_cmplt_epi8(_mm_xor_si128(v, bias), _mm_set1_epi8((char)(bound ^ 0x80)));
}

/* The lanes of v from low to low + count - 1, the bytes taken as unsigned:
 * v - low below count, which with 0x80 added is a signed comparison. */
static inline __m128i bytes_within(__m128i v, unsigned char low, unsigned char count)
{
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8((char)(0x80 - low))),
                          _mm_set1_epi8((char)(0x80 + count)));
}

/* Scans of ASCII text go sixteen bytes at a time while those lie before
 * limit; a byte that needs a closer look leaves the rest to the byte by
 * byte scan. */
/* Bit i set when byte i is an ASCII letter or digit or '['. */
static inline unsigned sort_form_bytes(__m128i v)
{
    __m128i letter = bytes_within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    __m128i digit = bytes_within(v, '0', 10);
    __m128i bracket = _mm_cmpeq_epi8(v, _mm_set1_epi8('['));
    return (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), bracket));
}

/* The bytes of v before position length (0 to 16), the others zero. */
static inline __m128i bytes_before(__m128i v, int length)
{
    static const unsigned char prefix[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm_and_si128(v, _mm_loadu_si128((const __m128i *)(prefix + 16 - length)));
}

/* The length of the sort form at p when it is shorter than 16 bytes and ends
 * at an ASCII byte, so that every byte of it is ASCII, with its bytes in
 * *form and zeros after them; -1 otherwise, or when the 16 bytes from p do
 * not lie before limit, with *form zero. Most headwords' forms are such. */
DIC_LINE_STEP int short_sort_form(const unsigned char *p, const unsigned char *limit, __m128i *form)
{
    *form = _mm_setzero_si128();
    if (p + 16 > limit)
        return -1;
    const __m128i bytes = _mm_loadu_si128((const __m128i *)p);
    const unsigned stop = ~sort_form_bytes(bytes) & 0xFFFFu;
    if (!stop || (stop & (0u - stop) & (unsigned)_mm_movemask_epi8(bytes)))
        return -1;
    const int length = __builtin_ctz(stop);
    *form = bytes_before(bytes, length);
    return length;
}
#endif

/* Types E and F sort by the leading run of double-byte characters, ASCII
 * letters, digits and '['. */
DIC_LINE_STEP const unsigned char *sort_form_end(const unsigned char *p, const unsigned char *limit)
{
#if defined(__SSE2__)
    while (p + 16 <= limit) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        unsigned run = sort_form_bytes(v);
        if (run != 0xFFFF) {
            int at = __builtin_ctz(~run);
            // An ASCII byte ends the run here; one from 0x80 up may be a lead byte.
            if (!((unsigned)_mm_movemask_epi8(v) >> at & 1))
                return p + at;
            p += at;
            break;
        }
        p += 16;
    }
#endif
    for (;;) {
        unsigned char kind = byteTables.sortFormByte[*p];
        if (kind == SORT_SINGLE)
            p++;
        else if (kind == SORT_LEAD && is_sjis_trail(p[1]))
            p += 2;
        else
            return p;
    }
}

/* The end of a headword of type E or F from p on: the first ':' or byte
 * below 0x20. *cut is set to the first ';' or ',' before it, if any. None of
 * these is ever a trail byte, so what is found byte by byte is what is found
 * character by character. */
DIC_LINE_STEP const unsigned char *headword_end(const unsigned char *p, const unsigned char *limit,
                                            const unsigned char **cut)
{
    *cut = nullptr;
#if defined(__SSE2__)
    for (; p + 16 <= limit; p += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        unsigned ends = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(bytes_below(v, 0x20), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))));
        unsigned cuts = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
        if (ends)
            cuts &= (ends & (0u - ends)) - 1;
        if (cuts && !*cut)
            *cut = p + __builtin_ctz(cuts);
        if (ends)
            return p + __builtin_ctz(ends);
    }
#endif
    for (;; p++) {
        unsigned char kind = byteTables.headwordStop[*p];
        if (kind == STOP_END)
            return p;
        if (kind == STOP_CUT && !*cut)
            *cut = p;
    }
}

} // namespace headword_scan

#endif
