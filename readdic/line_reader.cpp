// Lines are found with memchr over a large buffer rather than byte by byte;
// where each of CR and LF next occurs is remembered, so a file that has only
// one kind of line end is searched once for the other per buffer.
#include <string.h>

#include "line_reader.h"
#include "platform.h"

void line_reader_start(DicLineReader *reader, FILE *file)
{
    reader->file = file;
    reader->position = reader->end = 0;
    reader->nextCR = reader->nextLF = -1;
    reader->atEnd = 0;
}

/* 0 at the end of the file; a failed read ends the file as it ends getc. */
static int refill(DicLineReader *reader)
{
    if (reader->atEnd)
        return 0;
    size_t n = plat_files.read(reader->data, sizeof reader->data, reader->file);
    reader->position = 0;
    reader->end = (ptrdiff_t)n;
    reader->nextCR = reader->nextLF = -1;
    if (!n)
        reader->atEnd = 1;
    return n != 0;
}

static ptrdiff_t next_of(DicLineReader *reader, ptrdiff_t *cached, int c)
{
    if (*cached < reader->position) {
        const void *p = memchr(reader->data + reader->position, c,
                               (size_t)(reader->end - reader->position));
        *cached = p ? (const unsigned char *)p - reader->data : reader->end;
    }
    return *cached;
}

int read_text_line(char *buffer, int limit, DicLineReader *reader)
{
    int stored = 0, count = 0;
    for (;;) {
        if (stored == limit) {
            buffer[stored] = 0;
            return count;
        }
        if (reader->position == reader->end && !refill(reader))
            return 0;
        ptrdiff_t available = reader->end - reader->position;
        if (available > limit - stored)
            available = limit - stored;
        ptrdiff_t cr = next_of(reader, &reader->nextCR, '\r');
        ptrdiff_t lf = next_of(reader, &reader->nextLF, '\n');
        ptrdiff_t lineEnd = cr < lf ? cr : lf;
        if (lineEnd >= reader->position + available) {
            memcpy(buffer + stored, reader->data + reader->position, (size_t)available);
            stored += (int)available;
            count += (int)available;
            reader->position += available;
            continue;
        }
        int n = (int)(lineEnd - reader->position);
        memcpy(buffer + stored, reader->data + reader->position, (size_t)n);
        buffer[stored + n] = 0;
        count += n + 1;
        reader->position = lineEnd + 1;
        if (lineEnd == lf)
            return count;
        if (reader->position == reader->end && !refill(reader))
            return count + 1;
        if (reader->data[reader->position] == '\n') {
            reader->position++;
            return count + 1;
        }
        return count;
    }
}
