/*
 * The one door through which the look-up strategy and the inflection rules
 * search a dictionary, and the seam that tests use to watch and steer it.
 */
#ifndef YRDIC_LOOKUP_HOOK_H
#define YRDIC_LOOKUP_HOOK_H

#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* For tests only; null in production. When set, it is called instead of
 * search_index for every look-up below and its value is the look-up's result. */
typedef int (*DicLookupHook)(const DicIndexImage *image, const char *word, const char *following,
                             int mode);
extern DicLookupHook dic_lookup_hook;

/* One look-up: search_index in the given mode with a scratch stop flag. */
int lookup_candidate(const DicIndexImage *image, const char *word, const char *following,
                     int mode);

#ifdef __cplusplus
}
#endif

#endif
