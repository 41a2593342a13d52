/*
 * DicStart's step for one dictionary, which programs' look-ups share.
 */
#ifndef YRDIC_LOOKUP_DRIVER_H
#define YRDIC_LOOKUP_DRIVER_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* indexPath (DIC_PATH_BUFFER bytes) = dictPath with the extension ".YRI";
 * 0 when the path does not fit the splitter. */
int index_path_of(const char *dictPath, char *indexPath);

/* DicStart's step for one dictionary, numbered dict: its index loaded into
 * *slot (a cached image is checked and kept), the word looked up into the
 * call's resultText and records, and the separator line numbered dict + 1
 * after its share of the text when it added any. 0 when the index cannot be
 * used; its message has been reported. */
int look_up_dictionary(yrdic_engine *engine, int dict, const char *indexPath, DicIndexImage **slot,
                       int inflect, const char *word, const char *following, int prefixFallback);

/* look_up_dictionary's look-up in image, once it is loaded and checked. */
void look_up_image(yrdic_engine *engine, int dict, const DicIndexImage *image, int inflect,
                   const char *word, const char *following, int prefixFallback);

#ifdef __cplusplus
}
#endif

#endif
