/*
 * The forms that ICU's transforms give single characters, tabulated when
 * the library is built from the ICU it links (scripts/gen-translit-forms.cpp),
 * so that no transform is made for a character taken alone. Only the builds
 * with ICU have the table.
 */
#ifndef YRDIC_TRANSLIT_FORMS_H
#define YRDIC_TRANSLIT_FORMS_H

/* The transforms of the table: IPA-XSampa, Latin-ASCII, the compatibility
 * form without its accents ("NFKD; [:Mn:] Remove; NFC") and
 * Traditional-Simplified. */
enum TranslitRule { kIpaXSampa, kLatinAscii, kStripAccents, kSimplified };

/*
 * The UTF-8 text (NUL-terminated, "" when the character is removed) that
 * rule gives the single character c, exactly as the build's ICU gives it;
 * null when rule leaves c as it is, or when that ICU could not make rule.
 */
const char *translit_form(TranslitRule rule, long c);

#endif
