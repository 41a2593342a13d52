/*
 * Scanning one block of a dictionary for the entries of a word, and the
 * file and kept blocks of one look-up call.
 */
#ifndef YRDIC_BLOCK_SCANNER_H
#define YRDIC_BLOCK_SCANNER_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Scans the block of length bytes at offset of image's dictionary for the
 * entries of word (mode: DicSearchMode; previousResult: what the scan of
 * the block before found) and adds each to the engine's records and result
 * text, within the text's limits (an entry that would not fit is left out
 * whole and ends the dictionary's share; past DIC_TEXT_LIMIT bytes the
 * share ends) and the call's maxEntries. *stop is set when no later block
 * can hold more, or this one cannot be read. Returns what it found
 * (DicFound). */
int scan_block(yrdic_engine *engine, const DicIndexImage *image, const char *word,
               const char *following, uint32_t offset, uint16_t length, int previousResult,
               int mode, int *stop);

/* Reads the block of length bytes at offset of image's dictionary (a text
 * lent to the scans, else the file its header names) for a reader that
 * changes its bytes only for a moment, putting each back at once: within a
 * look-up call the call's kept copy itself (*kept), else the engine's
 * blockBuffer (*kept null). The block is followed by a zero byte and room
 * for DIC_QUICK_BYTES more reads. Null when it cannot be read. */
char *scan_view_block(yrdic_engine *engine, const DicIndexImage *image, uint32_t offset, uint16_t length,
                      DicCachedBlock **kept);

/* The first CR, LF or NUL from position on, in a block read as above. */
char *scan_line_end(char *position);

/* yrdic_list's scan of one block: a record of kind YRDIC_LISTED (the whole
 * headword field, the whole definition) for each entry whose headword field
 * begins with prefix under the type's comparison, while the engine holds
 * fewer than max records. *stop is set at the first entry that sorts past
 * every such headword, at max, when the record store is full or the block
 * cannot be read. Returns the records added. */
int list_block(yrdic_engine *engine, const DicIndexImage *image, const char *prefix,
               uint32_t offset, uint16_t length, int max, int *stop);

/* 1 when the scan can pass the line at line over without splitting it: the
 * entry there is passed over, or the word (not empty, no Japanese text)
 * sorts after its headword. 0 when the full comparison must decide. Reads
 * up to 72 bytes past the end of line, as the block buffer allows. */
int sorts_after_headword(char dictType, const char *line, const char *word);

/* sorts_after_headword for many lines and one word: the word's first
 * bytes as the pass reads them, made once into copy (DIC_QUICK_BYTES + 8
 * bytes), then each line. */
void scan_quick_word(const char *word, unsigned char *copy);
int scan_passes_quickly(char dictType, const char *line, const unsigned char *quickWord);

/* The start of the first line of block (length bytes, as scan_view_block
 * gives it, kept as kept or null) that the quick pass for quickWord (made
 * by scan_quick_word) does not pass, or the block's end; type P passes an
 * entry's two lines together. The lines before it pass as
 * scan_passes_quickly would pass them, their starts and passes taken from
 * what the kept copy knows and added to it. */
char *scan_pass_leading(char dictType, char *block, uint16_t length, DicCachedBlock *kept,
                        const unsigned char *quickWord);

/* Between these two calls (one look-up call) the dictionary file stays open
 * and the blocks read are kept; outside them every scan opens and reads
 * anew. */
void scan_begin_call(yrdic_engine *engine);
void scan_end_call(yrdic_engine *engine);

/* Until scan_take_back_text, the scans read their blocks from text, a
 * program's dictionary's open text, and check each block read against the
 * image (block_fits_index): one that does not fit is not scanned, as one
 * that cannot be read. The blocks kept stay while the same text is lent. */
void scan_lend_text(yrdic_engine *engine, FILE *text);

/* Ends the lending; 1 when a block read from the text did not fit. */
int scan_take_back_text(yrdic_engine *engine);

/* The dictionary file dictPath opened for reading, null when it cannot be.
 * Between the two calls above it is the file that the scans then read their
 * blocks from, so that one DicStart opens the dictionary once;
 * scan_close_dictionary closes it only outside them. */
FILE *scan_open_dictionary(yrdic_engine *engine, const char *dictPath);
void scan_close_dictionary(yrdic_engine *engine, FILE *file);

#ifdef __cplusplus
}
#endif

#endif
