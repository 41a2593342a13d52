/*
 * Loading a dictionary's index file into an image, with the cache rule and
 * the check that the dictionary has not been written since it was indexed.
 */
#ifndef YRDIC_INDEX_LOADER_H
#define YRDIC_INDEX_LOADER_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes *slot the image of the index file indexPath (searched for as the
 * system searches): the image already there is kept when it is of the same
 * file with the same time, else freed and the file read afresh. Either way
 * the dictionary the index names must still have the time the index
 * records. 1 when *slot is usable; 0 with *slot null after reporting why
 * (index missing, damaged, stale, unusable, its path too long), or with the
 * engine's errcode YRDIC_NO_MEMORY and nothing reported. */
int load_index(yrdic_engine *engine, const char *indexPath, DicIndexImage **slot);

/* load_index for an engine's dictionary whose text is open: the index file
 * indexPath (as given, not searched for) read afresh into *slot, its
 * header's time compared with the time of text (textPath names it in the
 * messages) rather than with the file that the header names; *indexStamp
 * receives the index file's stamp. Same result and messages as load_index. */
int load_bound_index(yrdic_engine *engine, const char *indexPath, DicIndexImage **slot, FILE *text,
                     const char *textPath, PlatFileStamp *indexStamp);

/* 1 when the file dictPath can be opened and its time is dictTime; else 0
 * after reporting that it is unusable or has been updated. */
int check_dictionary_time(yrdic_engine *engine, const char *dictPath, DosFileTime dictTime);

#ifdef __cplusplus
}
#endif

#endif
