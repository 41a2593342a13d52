/*
 * The builder's sort check of one headword against the one before, the
 * order of check_sort_order found faster on the line as it was read. C++
 * only, made to be inlined into the build's loop.
 */
#ifndef YRDIC_SORT_CHECK_H
#define YRDIC_SORT_CHECK_H

#include <string.h>

#include "engine.h"
#include "headword_scan.h"
#include "wstr.h"

namespace sort_order {

#if defined(__SSE2__)
using headword_scan::bytes_within;
#endif

enum { SJIS_COMPARE_MAX = 255 /* sjis_stricmp compares this many bytes at most */ };

/*
 * The sort check of the build, check_sort_order(dictType, sort form,
 * prevHeadword) found faster. Neighbouring headwords share long
 * beginnings: these are passed sixteen bytes at a time. The sort form is
 * given as its length bytes at a, which need not be followed by a NUL (the
 * bytes up to limit may be read); it holds no NUL of its own.
 */
typedef struct SortForm {
    const unsigned char *bytes;
    int length;
    const unsigned char *limit;
} SortForm;

/* The sort form of the latest headword that was checked, in its
 * DIC_HEADWORD_BUFFER bytes: the engine's prevHeadword. */
typedef char *Previous;

static inline unsigned char form_byte(const SortForm *form, int i) { return i < form->length ? form->bytes[i] : 0; }

/* The first position from i on, below limit, at which the sort form and
 * prevHeadword differ or both end; limit when there is none. */
static inline int first_difference(const SortForm *form, Previous prevHeadword, int i, int limit)
{
    const unsigned char *previous = (const unsigned char *)prevHeadword;
#if defined(__SSE2__)
    while (i + 16 <= limit && i + 16 <= DIC_HEADWORD_BUFFER && form->bytes + i + 16 <= form->limit) {
        __m128i x = _mm_loadu_si128((const __m128i *)(form->bytes + i));
        __m128i y = _mm_loadu_si128((const __m128i *)(previous + i));
        unsigned same = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
        int left = form->length - i;
        unsigned inside = left >= 16 ? 0xFFFFu : left <= 0 ? 0u : (1u << left) - 1;
        unsigned stop = ~(same & inside) & 0xFFFFu;
        if (stop)
            return i + __builtin_ctz(stop);
        i += 16;
    }
#endif
    while (i < limit && form_byte(form, i) == previous[i] && previous[i])
        i++;
    return i;
}

/* The sign of sjis_stricmp(sort form, prevHeadword). Up to the first byte
 * that differs the folded strings agree; that byte is taken unchanged when
 * it is the second byte of a character (an odd run of lead bytes stands
 * right before it), else folded. When folding makes the two equal, the
 * comparison goes on after them. */
static inline int folded_order_slowly(const SortForm *form, Previous prevHeadword)
{
    for (int i = 0;; i++) {
        i = first_difference(form, prevHeadword, i, SJIS_COMPARE_MAX);
        if (i == SJIS_COMPARE_MAX)
            return 0;
        unsigned char x = form_byte(form, i), y = (unsigned char)prevHeadword[i];
        if (x == y)
            return 0;
        int leads = 0;
        while (leads < i && is_sjis_lead(form->bytes[i - 1 - leads]))
            leads++;
        if (leads & 1)
            return (int)x - (int)y;
        x = ascii_upper(x);
        y = ascii_upper(y);
        if (x != y)
            return (int)x - (int)y;
    }
}

#if defined(__SSE2__)
/* The ASCII letters of v upper-cased, every other byte as it is. */
static inline __m128i ascii_upper_bytes(__m128i v)
{
    return _mm_sub_epi8(v, _mm_and_si128(bytes_within(v, 'a', 26), _mm_set1_epi8(0x20)));
}
#endif

DIC_LINE_STEP int folded_order(const SortForm *form, Previous prevHeadword)
{
#if defined(__SSE2__)
    // Mostly the forms are short and ASCII up to where their folded bytes
    // first differ, so that no byte before is a trail byte.
    if (form->length < 16 && form->bytes + 16 <= form->limit) {
        const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        __m128i x = _mm_loadu_si128((const __m128i *)form->bytes);
        x = _mm_and_si128(x, _mm_cmplt_epi8(index, _mm_set1_epi8((char)form->length)));
        __m128i y = _mm_loadu_si128((const __m128i *)prevHeadword);
        __m128i upperX = ascii_upper_bytes(x);
        __m128i upperY = ascii_upper_bytes(y);
        unsigned differ = ~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(upperX, upperY)) & 0xFFFFu;
        int at = differ ? __builtin_ctz(differ) : 16;
        if (!((unsigned)_mm_movemask_epi8(x) & ((1u << at) - 1))) {
            // Both end at length when they agree up to it.
            if (at > form->length)
                return 0;
            // Where they first differ, the form's byte is the greater or not.
            unsigned above = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(upperX, upperY), upperX));
            return above >> at & 1 ? 1 : -1;
        }
    }
#endif
    return folded_order_slowly(form, prevHeadword);
}

/* The sign of strcmp(sort form, prevHeadword); prevHeadword ends within
 * its buffer, so a difference is always found there. */
static inline int byte_order(const SortForm *form, Previous prevHeadword)
{
    int i = first_difference(form, prevHeadword, 0, DIC_HEADWORD_BUFFER);
    return (int)form_byte(form, i) - (int)(unsigned char)prevHeadword[i];
}

static inline int form_has_digit(const SortForm *form)
{
    for (int i = 0; i < form->length; i++)
        if (is_ascii_digit(form->bytes[i]))
            return 1;
    return 0;
}

DIC_LINE_STEP int sort_follows(int dictType, const SortForm *form, Previous prev)
{
    switch (dictType) {
    case 'E':
        return folded_order(form, prev) >= 0 || form_has_digit(form);
    case 'F':
        return byte_order(form, prev) >= 0 || form_has_digit(form);
    case 'P':
        return byte_order(form, prev) >= 0;
    case 'S':
        return folded_order(form, prev) >= 0;
    case 'T':
        return byte_order(form, prev) >= 0 || folded_order(form, prev) >= 0;
    default:
        return 1;
    }
}

#if defined(__SSE2__)
/*
 * sort_follows for types E and F of a sort form of fewer than 16 ASCII bytes
 * (headword_scan::short_sort_form) of the given length, held in x with zeros
 * after it. Its terminator stands within the 16 bytes, so the order is told
 * by comparing them with the first 16 of prevHeadword: where they first
 * differ (no byte before that can lead a double-byte character, all being
 * ASCII), or equal when they do not differ up to the terminator.
 * prevHeadword is not changed.
 */
DIC_LINE_STEP int short_form_follows(int dictType, __m128i x, int length, Previous prevHeadword)
{
    __m128i y = _mm_loadu_si128((const __m128i *)prevHeadword);
    __m128i a = dictType == 'E' ? ascii_upper_bytes(x) : x;
    __m128i b = dictType == 'E' ? ascii_upper_bytes(y) : y;
    unsigned differ = ~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) & ((2u << length) - 1);
    if (!differ)
        return 1;
    unsigned notBelow = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, b), a));
    if (notBelow >> __builtin_ctz(differ) & 1)
        return 1;
    return _mm_movemask_epi8(bytes_within(x, '0', 10)) != 0;
}

/* keep_sort_form of the sort form of short_form_follows. */
DIC_LINE_STEP void keep_short_form(__m128i x, Previous prevHeadword)
{
    _mm_storeu_si128((__m128i *)prevHeadword, x);
}
#endif

/* prevHeadword = the sort form, cut to DIC_HEADWORD_BUFFER - 1 bytes. A short
 * one is moved with its terminator in whole 16-byte stores, which the
 * next line's loads take from the store queue as they are. */
DIC_LINE_STEP void keep_sort_form(const SortForm *form, Previous prevHeadword)
{
#if defined(__SSE2__)
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i length = _mm_set1_epi8((char)form->length);
    if (form->length < 16 && form->bytes + 16 <= form->limit) {
        __m128i low = _mm_loadu_si128((const __m128i *)form->bytes);
        _mm_storeu_si128((__m128i *)prevHeadword, _mm_and_si128(low, _mm_cmplt_epi8(index, length)));
        return;
    }
    if (form->length < 32 && form->bytes + 32 <= form->limit) {
        __m128i low = _mm_loadu_si128((const __m128i *)form->bytes);
        __m128i high = _mm_loadu_si128((const __m128i *)(form->bytes + 16));
        low = _mm_and_si128(low, _mm_cmplt_epi8(index, length));
        high = _mm_and_si128(high, _mm_cmplt_epi8(_mm_add_epi8(index, _mm_set1_epi8(16)), length));
        _mm_storeu_si128((__m128i *)prevHeadword, low);
        _mm_storeu_si128((__m128i *)(prevHeadword + 16), high);
        return;
    }
#endif
    int n = form->length < DIC_HEADWORD_BUFFER - 1 ? form->length : DIC_HEADWORD_BUFFER - 1;
    memcpy(prevHeadword, form->bytes, (size_t)n);
    prevHeadword[n] = 0;
}

} // namespace sort_order

#endif
