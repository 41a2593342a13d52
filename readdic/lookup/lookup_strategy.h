/*
 * Which forms of a word are looked up in one dictionary, and in which order.
 */
#ifndef YRDIC_LOOKUP_STRATEGY_H
#define YRDIC_LOOKUP_STRATEGY_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Looks word up in image by the strategy: the word as given, its case
 * variants (types F and P), its English base forms and the past-tense
 * redirect (inflect), a trailing period and the part after an apostrophe
 * dropped in turn, and, when nothing is found and prefixFallback is set,
 * the headwords that begin with it (the call's maxEntries lowered to 50).
 * A word of more than YRDIC_WORD_MAX bytes is looked up as its longest
 * beginning of whole characters that fits. Resets the call's redirect and
 * entryCount; does nothing more without an image or a resultText. */
void lookup_word(DicLookupCall *call, const DicIndexImage *image, int inflect, const char *word,
                 const char *following, int prefixFallback);

#ifdef __cplusplus
}
#endif

#endif
