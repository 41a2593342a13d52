/*
 * The programs' strategy for one dictionary: the word itself first, then
 * its base forms (English by WordNet's morphology, Japanese conjugations
 * undone), each looked up as a whole headword, then the past-tense
 * redirect of its entries; the parts of a possessive, a contraction or a
 * hyphenated word when the whole found nothing.
 */
#ifndef YRDIC_FULL_STRATEGY_H
#define YRDIC_FULL_STRATEGY_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Looks word up in image (a word of more than YRDIC_WORD_MAX bytes as its
 * longest beginning of whole characters that fits; an English word's right
 * single quotation marks as apostrophes: don’t as don't), in this order:
 *  1. the word; for types F and P (case counts) then its lower-cased and
 *     capitalised forms, where they differ from it;
 *  2. with inflect, for an English word: its base forms (english_base_forms)
 *     from the exception lists or with senses tagged in WordNet, each once,
 *     as whole headwords (a capitalised word in types F and P tries the
 *     base capitalised first); the stems WordNet lists untagged (has: ha),
 *     then those it does not list, only while nothing is found; then the word named
 *     by a past-tense reference ("goの過去") in the entries found;
 *     for a Japanese word: its dictionary forms (japanese_dictionary_forms);
 *  3. when nothing was found: the word less its trailing periods, then its
 *     parts: a possessive's owner (children's: children), a contraction's
 *     two words (don't: do, not), a hyphenated word's parts (well-known:
 *     well, known), each by steps 1 and 2; else the word cut at its first
 *     apostrophe;
 *  4. when still nothing was found and prefixFallback is set: the
 *     headwords that begin with the word (the call's maxEntries lowered
 *     to 50), as lookup_word lists them.
 * No form is looked up twice in one call. Each record says how it was
 * reached (yrdic_reach) and by which rule. Resets the call's redirect and
 * entryCount; does nothing more without an image or a resultText. */
void lookup_word_full(DicLookupCall *call, const DicIndexImage *image, int inflect, const char *word,
                      const char *following, int prefixFallback);

/* Adds the entries of image whose headword is text as a whole (reached as
 * reach, by rule) and, with inflect, for Japanese text, those of the
 * dictionary forms it may be a conjugation of (japanese_dictionary_forms,
 * in their order; reached YRDIC_BY_BASE_FORM, the rules undone as the
 * rule); an entry equal to one of the records from number known on is not
 * added again, and those from known on are at most the call's maxEntries.
 * Returns the records added. */
int lookup_japanese_forms(DicLookupCall *call, const DicIndexImage *image, const char *text, int inflect,
                          int reach, const char *rule, int known);

#ifdef __cplusplus
}
#endif

#endif
