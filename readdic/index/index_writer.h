/*
 * What a build writes: the index file through a buffer whose failed writes
 * are remembered, and the log's text with the line ends of a text stream.
 */
#ifndef YRDIC_INDEX_WRITER_H
#define YRDIC_INDEX_WRITER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends bytes to the index stream out (its file open, used and failed
 * zero at the start); the values of put_16 and put_32 little-endian. A
 * write that fails is remembered and fails close_index. */
void put_byte(DicIndexWriter *out, unsigned value);
void put_bytes(DicIndexWriter *out, const void *bytes, size_t n);
void put_16(DicIndexWriter *out, unsigned value);
void put_32(DicIndexWriter *out, uint32_t value);

/* Writes what is left, closes the file and forgets it. 1 when every byte
 * reached the file and it closed. */
int close_index(DicIndexWriter *out);

/* Writes n bytes of text to log as a text-mode stream does: every LF
 * becomes CR LF. */
void write_log_text(FILE *log, const char *text, size_t n);

#ifdef __cplusplus
}
#endif

#endif
