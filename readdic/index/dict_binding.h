/*
 * A program's dictionary bound to its text: the text kept open while the
 * dictionary is added, the index that answers for it (beside it or in the
 * cache folder), the checks that tell when the text is no longer the one
 * the index was made from, and the builds that bind them again.
 */
#ifndef YRDIC_DICT_BINDING_H
#define YRDIC_DICT_BINDING_H

#include <stddef.h>

#include "engine.h"
#include "index_builder.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when two stamps are of the same file with the same content: size,
 * modification and change times and identity equal (the link count is not
 * compared). */
int same_stamp(const PlatFileStamp *a, const PlatFileStamp *b);

/* A program's build of dictPath's index at indexPath, told to watcher (may
 * be null), with the engine's messages. */
DicBuildOutcome program_build(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                              int dictType, const DicBuildWatcher *watcher);

/* program_build at indexPath (size bytes), and when the index cannot be
 * created there, at the cache folder's index of dictPath, whose path
 * indexPath then holds. */
DicBuildOutcome build_beside_or_cached(yrdic_engine *engine, const char *dictPath, char *indexPath,
                                       size_t size, int dictType, const DicBuildWatcher *watcher);

/* yrdic_add's work on dict (its paths, type and inflect set, nothing open):
 * opens the text and binds an index to it, building one as flags
 * (YRDIC_BUILD, YRDIC_REBUILD) ask. YRDIC_OK, or the code of the message
 * reported; dict holds nothing open on failure. */
int bind_dictionary(yrdic_engine *engine, DicEngineDict *dict, unsigned flags);

/* Before the scans of dict in one call: checks that its text is still the
 * one its image was bound to (on the open file, not within the engine's
 * check interval of the latest check), binding it again when it is not
 * (rebuilt when dict->autobuild, with a YRDIC_REBUILT message), and lends
 * the text to the engine's scans. 1 when dict can answer; 0 after reporting
 * why it cannot. */
int dict_begin_scan(yrdic_engine *engine, DicEngineDict *dict);

/* After the scans of dict: 1 when every block read fitted the index; 0 when
 * one did not, and dict is then stale (its answers of this call are not to
 * be given). */
int dict_end_scan(yrdic_engine *engine, DicEngineDict *dict);

/* 1 when the block of image's entry at offset, length bytes read into bytes
 * from text, is one the builder made: it begins on a line (or a piece of a
 * line longer than the builder reads at once) whose headword gives the
 * entry's key, and ends with a line. before is the byte before the block
 * when the caller read it (-1: it is read from text when needed). */
int block_fits_index(const DicIndexImage *image, FILE *text, uint32_t offset, uint16_t length,
                     const char *bytes, int before);

/* Closes dict's text and frees its image. */
void release_dictionary(DicEngineDict *dict);

#ifdef __cplusplus
}
#endif

#endif
