/*
 * One look-up of one word in one dictionary: the first block by key, then a
 * walk over the blocks that follow it.
 */
#ifndef YRDIC_INDEX_SEARCH_H
#define YRDIC_INDEX_SEARCH_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Looks word up in image in mode (DicSearchMode): from the block that
 * find_start chooses, scan_block over at most DIC_MAX_WALK blocks, until a
 * scan stops the walk or the call's entryCount reaches its maxEntries.
 * The found entries go to the engine's records and resultText. Returns the
 * last DicFound other than nothing; *stop as the last scan left it. */
int search_index(DicLookupCall *call, const DicIndexImage *image, const char *word,
                 const char *following, int mode, int *stop);

/* Where a walk begins for the six-byte searchKey (-1: before the first
 * entry; japanese: the word holds Japanese text): the linear pass over the
 * keys, and the same choice made by bisection where the keys are in order
 * (find_start notes the image's key order on its first search). */
long find_start_linear(const DicIndexImage *image, const char *searchKey, int japanese);
long find_start(const DicIndexImage *image, const char *searchKey, int japanese);

/* Notes in image->keyOrder how far its keys are in order. */
void note_key_order(DicIndexImage *image);

#ifdef __cplusplus
}
#endif

#endif
