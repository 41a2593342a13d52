/*
 * Code page 932 (Shift-JIS as Windows decodes it) to UTF-8 and back, from
 * tables built in: no locale, no iconv, no allocation in the C functions.
 *
 * Decoding gives every byte sequence the character that MultiByteToWideChar
 * gives it on Windows. Where Windows has none (a pair that names no
 * character, a lead byte at the end) it writes U+30FB KATAKANA MIDDLE DOT,
 * and so does this; each such sequence counts as malformed. As on Windows,
 * a lead byte takes the byte after it whatever that is, but for a NUL.
 *
 * Encoding writes each character under its code (of two codes for one
 * character, the one Windows writes), and also the forms that other Japanese
 * code tables give to characters of code page 932: U+301C WAVE DASH is
 * written as 0x8160, U+2016 as 0x8161, U+2212 as 0x817C, U+00A2 as 0x8191,
 * U+00A3 as 0x8192, U+00AC as 0x81CA, U+2014 as 0x815C and U+00A6 as 0xFA55.
 * A character with no code becomes '?' and counts as unmappable; an
 * ill-formed UTF-8 sequence (a stray or missing continuation byte, an
 * overlong form, a surrogate, a value above U+10FFFF) becomes one '?' per
 * maximal ill-formed part and counts as malformed.
 */
#ifndef YRDIC_CP932_UTF8_H
#define YRDIC_CP932_UTF8_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CP932_NO_OFFSET ((size_t)-1)

/* What did not convert cleanly in one call, over the whole input. */
typedef struct Cp932Issues {
    size_t unmappable;      /* characters written as '?': no form in code page 932 */
    size_t malformed;       /* ill-formed input sequences */
    size_t firstUnmappable; /* input offset of the first, or CP932_NO_OFFSET */
    size_t firstMalformed;  /* input offset of the first, or CP932_NO_OFFSET */
} Cp932Issues;

/* The most bytes that converting length bytes can give. */
#define CP932_TO_UTF8_MAX(length) ((length) * 3)
#define UTF8_TO_CP932_MAX(length) (length)

/*
 * Convert length bytes of in (NUL bytes included, as any other). Both
 * return the length of the whole converted text, like snprintf: out
 * receives what fits in size - 1 bytes, in whole characters, and a NUL
 * (nothing when size is 0), so the text was cut when the result is size or
 * more. issues, when not null, is filled for the whole input.
 */
size_t cp932_to_utf8(const char *in, size_t length, char *out, size_t size, Cp932Issues *issues);
size_t utf8_to_cp932(const char *in, size_t length, char *out, size_t size, Cp932Issues *issues);

/*
 * Converts length bytes of in as utf8_to_cp932 does, up to the first
 * character that code page 932 has no form for (an ill-formed sequence is
 * written as '?' and converted past). out, which has room for length bytes
 * (never more are written), receives the converted text without a NUL and
 * *written its length. Returns how many bytes of in were converted: length
 * when every character has a form.
 */
size_t utf8_to_cp932_writable(const char *in, size_t length, char *out, size_t *written);

#ifdef __cplusplus
}

#include <string>
#include <string_view>

/* The same conversions for C++ callers, never cut. */
inline std::string sjis_to_utf8(std::string_view text, Cp932Issues *issues = nullptr)
{
    std::string out(CP932_TO_UTF8_MAX(text.size()) + 1, '\0');
    out.resize(cp932_to_utf8(text.data(), text.size(), &out[0], out.size(), issues));
    return out;
}

inline std::string utf8_to_sjis(std::string_view text, Cp932Issues *issues = nullptr)
{
    std::string out(UTF8_TO_CP932_MAX(text.size()) + 1, '\0');
    out.resize(utf8_to_cp932(text.data(), text.size(), &out[0], out.size(), issues));
    return out;
}
#endif

#endif
