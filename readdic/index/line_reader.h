/*
 * Reading a dictionary text file line by line, as the index builder counts
 * its lines: CR LF, LF and a lone CR each end a line, and a long line comes
 * back in pieces.
 */
#ifndef YRDIC_LINE_READER_H
#define YRDIC_LINE_READER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { DIC_READ_BUFFER = 32768, DIC_SHORT_LINE = 128 };

/* A file read through plat_files in pieces of DIC_READ_BUFFER bytes. */
typedef struct DicLineReader {
    FILE *file;
    size_t position, end;    /* the unread bytes are data[position, end) */
    int atEnd;               /* the file has no more bytes */
    int wideMap;             /* the line-end map is made 32 bytes at a time
                              * (set where the processor has AVX2) */
    /* The line last read, as it stood: in data when it lay there whole (then
     * followed by its CR or LF), else the caller's buffer; bytes may be read
     * up to lineLimit. */
    const unsigned char *lineStart, *lineLimit;
    size_t lineLength;       /* the line's length when it lay in data */
    unsigned char data[DIC_READ_BUFFER];
    /* bit i % 64 of word i / 64: data[i] is CR or LF, or i is end, so that a
     * search from a position up to end always stops */
    uint64_t lineEnds[DIC_READ_BUFFER / 64 + 1];
} DicLineReader;

#ifdef __cplusplus
extern "C" {
#endif

/* Starts reading file from its current position. */
void line_reader_start(DicLineReader *reader, FILE *file);

/* read_text_line for every line that the fast way below does not take. */
int read_text_line_slowly(char *buffer, int limit, DicLineReader *reader);

#ifdef __cplusplus
}
#endif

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
 * A line that lies whole in the piece read, shorter than limit, with a line
 * end that is LF, or CR with a byte after it in the piece, is taken here.
 * This is read_text_line below; with copy 0, read_text_line_in_place.
 */
static inline int take_text_line(char *buffer, int limit, DicLineReader *reader, int copy)
{
    const size_t position = reader->position;
    size_t word = position / 64;
    uint64_t bits = reader->lineEnds[word] & (~(uint64_t)0 << (position % 64));
    while (!bits)
        bits = reader->lineEnds[++word];
    // At the end of the piece this is end.
    const size_t at = word * 64 + (size_t)__builtin_ctzll(bits);
    const size_t n = at - position;
    if (at + 1 < reader->end && n < (size_t)limit) {
        if (copy) {
            // Most lines are short: one move of a fixed size costs less than a sized one.
            if (n < DIC_SHORT_LINE && DIC_SHORT_LINE <= limit && position + DIC_SHORT_LINE <= DIC_READ_BUFFER)
                memcpy(buffer, reader->data + position, DIC_SHORT_LINE);
            else
                memcpy(buffer, reader->data + position, n);
            buffer[n] = 0;
        }
        reader->lineLength = n;
        reader->lineStart = reader->data + position;
        reader->lineLimit = reader->data + DIC_READ_BUFFER;
        const size_t lf = reader->data[at] == '\r' && reader->data[at + 1] == '\n';
        reader->position = at + 1 + lf;
        return (int)(n + 1 + lf);
    }
    reader->lineStart = (const unsigned char *)buffer;
    reader->lineLimit = (const unsigned char *)buffer + limit + 1;
    return read_text_line_slowly(buffer, limit, reader);
}

static inline int read_text_line(char *buffer, int limit, DicLineReader *reader)
{
    return take_text_line(buffer, limit, reader, 1);
}

/* As read_text_line, but a line taken the fast way is left where it lies,
 * lineLength bytes at lineStart, and buffer is not written. */
static inline int read_text_line_in_place(char *buffer, int limit, DicLineReader *reader)
{
    return take_text_line(buffer, limit, reader, 0);
}

#endif
