/*
 * The forms that wstr/translit.cpp gives characters that code page 932 has
 * no form for where ICU's transforms give none or not the one readers of
 * these dictionaries expect.
 */
#ifndef YRDIC_TRANSLIT_TABLES_H
#define YRDIC_TRANSLIT_TABLES_H

/*
 * The UTF-8 form, every character of which code page 932 writes, of a
 * letter or sign of the table in translit_letters.cpp (Greek final sigma,
 * the Cyrillic letters outside the Russian alphabet, low and angle
 * quotation marks); null for any other c.
 */
const char *translit_letter(long c);

/*
 * A variant of the Han character c (the same character in another form:
 * traditional, simplified, semantic or graphic) that code page 932 writes,
 * from Unihan's variant data (han_variants.cpp); 0 when c has none.
 */
long han_variant(long c);

/*
 * The reading in hiragana (KANJIDIC2's first short kun reading, else its
 * first on reading) of a Han character that code page 932 cannot write and
 * that has no variant it writes, as Japanese text writes such a character
 * (蜱 だに); null for any other c.
 */
const char *han_reading(long c);

#endif
