/*
 * The one door through which the look-up strategy and the inflection rules
 * search a dictionary, and the seam that tests use to watch and steer it.
 */
#ifndef YRDIC_LOOKUP_HOOK_H
#define YRDIC_LOOKUP_HOOK_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One look-up: search_index in the given mode with a scratch stop flag, or
 * the engine's lookupHook when a test has set one. */
int lookup_candidate(DicLookupCall *call, const DicIndexImage *image, const char *word,
                     const char *following, int mode);

#ifdef __cplusplus
}
#endif

#endif
