// The index stream of a build, in pieces of DIC_WRITE_BUFFER bytes, and the
// text of the build's log.
#include <string.h>

#include "index_writer.h"

static void flush_index(DicIndexWriter *out)
{
    if (out->used && plat_files.write(out->data, out->used, out->file) != out->used)
        out->failed = 1;
    out->used = 0;
}

void put_byte(DicIndexWriter *out, unsigned value)
{
    if (out->used == DIC_WRITE_BUFFER)
        flush_index(out);
    out->data[out->used++] = (unsigned char)value;
}

void put_bytes(DicIndexWriter *out, const void *bytes, size_t n)
{
    const unsigned char *p = (const unsigned char *)bytes;
    for (size_t i = 0; i < n; i++)
        put_byte(out, p[i]);
}

void put_16(DicIndexWriter *out, unsigned value)
{
    put_byte(out, value & 0xFF);
    put_byte(out, value >> 8 & 0xFF);
}

void put_32(DicIndexWriter *out, uint32_t value)
{
    put_16(out, value & 0xFFFF);
    put_16(out, value >> 16);
}

int close_index(DicIndexWriter *out)
{
    flush_index(out);
    int closed = plat_files.close(out->file) == 0;
    out->file = nullptr;
    return closed && !out->failed;
}

void write_log_text(FILE *log, const char *text, size_t n)
{
    const char *end = text + n;
    while (text < end) {
        const char *lf = (const char *)memchr(text, '\n', (size_t)(end - text));
        size_t piece = lf ? (size_t)(lf - text) : (size_t)(end - text);
        plat_files.write(text, piece, log);
        if (!lf)
            return;
        plat_files.write("\r\n", 2, log);
        text = lf + 1;
    }
}
