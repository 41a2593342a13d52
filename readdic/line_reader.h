/*
 * Reading a dictionary text file line by line, as the index builder counts
 * its lines: CR LF, LF and a lone CR each end a line, and a long line comes
 * back in pieces.
 */
#ifndef YRDIC_LINE_READER_H
#define YRDIC_LINE_READER_H

#include <stddef.h>
#include <stdio.h>

enum { DIC_READ_BUFFER = 32768 };

/* A file read through plat_files in pieces of DIC_READ_BUFFER bytes. */
typedef struct DicLineReader {
    FILE *file;
    ptrdiff_t position, end;   /* the unread bytes are data[position, end) */
    ptrdiff_t nextCR, nextLF;  /* where the next CR and LF stand; end when none, -1 unknown */
    int atEnd;                 /* the file has no more bytes */
    unsigned char data[DIC_READ_BUFFER];
} DicLineReader;

#ifdef __cplusplus
extern "C" {
#endif

void line_reader_start(DicLineReader *reader, FILE *file);

/*
 * Reads the next line into buffer (at least limit + 1 bytes), without its
 * line end and NUL-terminated; returns the bytes that it consumed, line end
 * included, or 0 at the end of the file. Byte for byte the same as reading
 * one byte at a time:
 *  - after limit bytes the line is cut: those bytes come back, the rest of
 *    the line is the next line;
 *  - a last line without a line end is not returned (0), unless the cut
 *    above returns it in full;
 *  - a CR at the very end of the file counts 2, as the byte after it that
 *    was asked for is counted too;
 *  - a NUL is stored and counted like any other byte.
 */
int read_text_line(char *buffer, int limit, DicLineReader *reader);

#ifdef __cplusplus
}
#endif

#endif
