/*
 * Transliteration of the characters that code page 932 has no form for,
 * into characters that it has: the one rule that the converter applies to a
 * dictionary's text and the engine to a word a program looks up, so that
 * both sides write "Straße" as "Strasse".
 *
 * The rules, the first that gives a character a form: a table of this
 * system's own (translit_tables.h: ς -> σ; the Cyrillic letters outside
 * the Russian alphabet in Russian letters, ј -> й, њ -> нь, џ -> дж; „ and
 * « -> "); a Han character's variant that code page 932 writes (禱 -> 祷),
 * or, after ICU's rules below, its reading in kana (蜱 -> だに);
 * ICU's transforms: IPA-XSampa for pronunciations (a character of the IPA
 * blocks, U+0250-U+02FF and U+1D00-U+1DBF, and every character of a run
 * that holds one: "/ˈkæfeɪ/" becomes "/\"k{feI/"), Latin-ASCII for other
 * Latin letters and signs (ß -> ss, é -> e, Ö -> O), and, where neither
 * gives a form, the compatibility form without its accents (ά -> α, ѓ -> г,
 * ₂ -> 2; ᵊ -> ə -> @ through the rules above), the case-folded form of a
 * letter that differs from it only in where it stands (ϐ -> β) and the
 * simplified form of a traditional Han character (佈 -> 布). A run of letters of a
 * script that code page 932 has none of (Arabic, Devanagari, Hangul,
 * Hebrew, Thai...) is written in Latin letters as a whole, by Any-Latin
 * then Latin-ASCII (अग्नि -> agni, 한국 -> hangug). A combining mark that
 * cannot be written is composed with the letter before it where the
 * composed letter can be, and dropped otherwise. Greek, Cyrillic and
 * everything else code page 932 writes stay as they are. No rule looks
 * past a space, so a word is transliterated the same alone as in its
 * line. Builds without ICU (the Windows builds) have no rules: every such
 * character is left as it is and counted as having none.
 */
#ifndef YRDIC_TRANSLIT_H
#define YRDIC_TRANSLIT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TranslitCounts {
    size_t transliterated; /* characters replaced by a form code page 932 has */
    size_t noRule;         /* characters without a form that no rule gives one: left as they are */
} TranslitCounts;

/* 1 when this build has the rules (ICU), 0 when it has none. */
int translit_available(void);

/*
 * Converts length bytes of UTF-8 in: every character that code page 932
 * cannot write is replaced as above; everything else, ill-formed bytes
 * included, is copied as it is. Returns the length of the whole result,
 * like snprintf: out receives what fits in size - 1 bytes and a NUL
 * (nothing when size is 0). counts, when not null, is filled for the whole
 * input. Safe to call from any number of threads at once.
 */
size_t translit_for_cp932(const char *in, size_t length, char *out, size_t size, TranslitCounts *counts);

/*
 * The length of the longest start of length bytes of UTF-8 in whose
 * characters code page 932 can all write (ill-formed bytes counted as
 * written): what translit_for_cp932 copies as it is, but for the last
 * character, with which a combining mark after it may be composed.
 */
size_t translit_writable_span(const char *in, size_t length);

#ifdef __cplusplus
}

#include <string>
#include <string_view>
#include <vector>

/* The same for C++ callers, never cut. unwritable, when not null, receives
 * each character that code page 932 cannot write (whether a rule gives it a
 * form or not) once, in the order they first come. */
std::string transliterated_for_cp932(std::string_view text, TranslitCounts *counts = nullptr,
                                     std::vector<char32_t> *unwritable = nullptr);

/* A text transliterated and written in code page 932 (transliterated_to_cp932). */
struct Cp932Text {
    std::string text;                 /* in code page 932 */
    TranslitCounts counts;            /* as transliterated_for_cp932 counts them */
    std::vector<char32_t> unwritable; /* as transliterated_for_cp932 hands them back */
    size_t unmappable = 0;            /* characters without a form or a rule, written as '?' */
    std::vector<char32_t> unmapped;   /* each of those once, in the order they are written */
};

/* text (valid UTF-8) transliterated and written in code page 932 in one
 * pass: the same bytes and counts as utf8_to_sjis(transliterated_for_cp932(
 * text)) gives, into result, all of which is replaced (its lists keep their
 * room, for a caller that converts text after text with one). */
void transliterated_to_cp932(std::string_view text, Cp932Text &result);
#endif

#endif
