/*
 * Shift-JIS (code page 932) byte classes, case folding and comparisons.
 * Code page 932 is built in: nothing here depends on the locale, allocates
 * or keeps state.
 */
#ifndef YRDIC_WSTR_H
#define YRDIC_WSTR_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SJIS_DIGIT = 0x01,
    SJIS_UPPER = 0x02,
    SJIS_LOWER = 0x04,
    SJIS_XDIGIT = 0x08,
    SJIS_SPACE = 0x10,
    SJIS_BLANK = 0x20,
    SJIS_CNTRL = 0x40,
    SJIS_PUNCT = 0x80
};
enum {
    SJIS_LEAD = 0x01,
    SJIS_TRAIL = 0x02,
    SJIS_KANA = 0x04,       /* half-width katakana letter, 0xA6-0xDF */
    SJIS_KANA_PUNCT = 0x08, /* half-width katakana punctuation, 0xA1-0xA5 */
    SJIS_WORD = 0x10        /* a word byte (is_word_byte) */
};

/* The C locale's classes of ASCII bytes; no byte from 0x80 up has one. */
extern const unsigned char sjis_ascii_class[256];
/* The code-page-932 classes, and the word-byte rule. */
extern const unsigned char sjis_byte_class[256];

static inline int is_sjis_lead(unsigned char c) { return sjis_byte_class[c] & SJIS_LEAD; }
static inline int is_sjis_trail(unsigned char c) { return sjis_byte_class[c] & SJIS_TRAIL; }
static inline int is_kana(unsigned char c) { return sjis_byte_class[c] & (SJIS_KANA | SJIS_KANA_PUNCT); }
static inline int is_word_byte(unsigned char c) { return sjis_byte_class[c] & SJIS_WORD; }
static inline int is_ascii_digit(unsigned char c) { return sjis_ascii_class[c] & SJIS_DIGIT; }
static inline int is_ascii_upper(unsigned char c) { return sjis_ascii_class[c] & SJIS_UPPER; }
static inline int is_ascii_lower(unsigned char c) { return sjis_ascii_class[c] & SJIS_LOWER; }
static inline int is_ascii_letter(unsigned char c) { return sjis_ascii_class[c] & (SJIS_UPPER | SJIS_LOWER); }
static inline int is_ascii_alnum(unsigned char c) { return sjis_ascii_class[c] & (SJIS_UPPER | SJIS_LOWER | SJIS_DIGIT); }
static inline unsigned char ascii_upper(unsigned char c) { return is_ascii_lower(c) ? (unsigned char)(c - 0x20) : c; }
static inline unsigned char ascii_lower(unsigned char c) { return is_ascii_upper(c) ? (unsigned char)(c + 0x20) : c; }

char *sjis_strupr(char *s);
char *sjis_strlwr(char *s);
int sjis_stricmp(const char *a, const char *b);
int sjis_strnicmp(const char *a, const char *b, int n);
int sjis_memicmp(const void *a, const void *b, int n);
int has_japanese(const char *s);
const char *word_end(const char *s);
const char *single_byte_word_end(const char *s);

/* Whether the first n bytes of text (which begins with a whole character)
 * are whole characters: 1 when they are, 2 when byte n - 1 is a lead byte
 * whose character goes on past them. Only bytes before n are read. */
int sjis_byte_part(const char *text, int n);

/* Used by the path splitter; a double-byte character counts as one. */
const char *sjis_strchr(const char *s, int c);
const char *sjis_strrchr(const char *s, int c);
int last_char(const char *s);
int set_last_char(char *s, int c);

#ifdef __cplusplus
}
#endif

#endif
