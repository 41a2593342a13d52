// Line ends are not looked for byte by byte: each piece of the file gets a
// bitmap of where its CRs and LFs stand (with SSE2, sixteen bytes at a time,
// or 32 where the processor has AVX2), and a line's end is the next bit set
// in it. The lines that the header's fast way leaves are read here, at the
// edges of the pieces.
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DIC_MAP_AVX2 1
#endif

#include "line_reader.h"
#include "platform.h"

void line_reader_start(DicLineReader *reader, FILE *file)
{
    reader->file = file;
    reader->position = reader->end = 0;
    reader->atEnd = 0;
#if defined(DIC_MAP_AVX2)
    reader->wideMap = __builtin_cpu_supports("avx2");
#else
    reader->wideMap = 0;
#endif
    reader->lineEnds[0] = 1; /* the bit at end */
}

/* The words of the line-end map for the whole 64-byte pieces of the data;
 * returns the bytes mapped. */
static size_t map_whole_words(DicLineReader *reader)
{
    size_t i = 0;
#if defined(__SSE2__)
    const size_t n = reader->end;
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) {
        const __m128i *p = (const __m128i *)(reader->data + i);
        __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
        __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
        uint64_t ha = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf)));
        uint64_t hb = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf)));
        uint64_t hc = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, lf)));
        uint64_t hd = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(d, cr), _mm_cmpeq_epi8(d, lf)));
        reader->lineEnds[i / 64] = ha | hb << 16 | hc << 32 | hd << 48;
    }
#endif
    return i;
}

#if defined(DIC_MAP_AVX2)
/* map_whole_words with 32 bytes at a time, for processors that have AVX2. */
__attribute__((target("avx2"))) static size_t map_whole_words_avx2(DicLineReader *reader)
{
    const size_t n = reader->end;
    size_t i = 0;
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) {
        const __m256i *p = (const __m256i *)(reader->data + i);
        __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
        uint64_t ha = (uint32_t)_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf)));
        uint64_t hb = (uint32_t)_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf)));
        reader->lineEnds[i / 64] = ha | hb << 32;
    }
    return i;
}
#endif

static void map_line_ends(DicLineReader *reader)
{
    const size_t n = reader->end;
#if defined(DIC_MAP_AVX2)
    size_t i = reader->wideMap ? map_whole_words_avx2(reader) : map_whole_words(reader);
#else
    size_t i = map_whole_words(reader);
#endif
    for (; i < n; i += 64) {
        uint64_t bits = 0;
        for (size_t k = 0; k < 64 && i + k < n; k++) {
            unsigned char c = reader->data[i + k];
            if (c == '\r' || c == '\n')
                bits |= (uint64_t)1 << k;
        }
        reader->lineEnds[i / 64] = bits;
    }
    const uint64_t endBit = (uint64_t)1 << (n % 64);
    reader->lineEnds[n / 64] = n % 64 ? reader->lineEnds[n / 64] | endBit : endBit;
}

/* 0 at the end of the file; a failed read ends the file as it ends getc. */
static int refill(DicLineReader *reader)
{
    if (reader->atEnd)
        return 0;
    size_t n = plat_files.read(reader->data, sizeof reader->data, reader->file);
    reader->position = 0;
    reader->end = n;
    map_line_ends(reader);
    if (!n) {
        reader->atEnd = 1;
        return 0;
    }
    return 1;
}

/* The position of the first CR or LF from the reader's position on, or
 * limit when there is none before it. */
static size_t next_line_end(const DicLineReader *reader, size_t limit)
{
    size_t word = reader->position / 64;
    uint64_t bits = reader->lineEnds[word] & (~(uint64_t)0 << (reader->position % 64));
    while (!bits) {
        if (++word * 64 >= limit)
            return limit;
        bits = reader->lineEnds[word];
    }
    size_t at = word * 64 + (size_t)__builtin_ctzll(bits);
    return at < limit ? at : limit;
}

int read_text_line_slowly(char *buffer, int limit, DicLineReader *reader)
{
    int stored = 0, count = 0;
    for (;;) {
        if (stored == limit) {
            buffer[stored] = 0;
            return count;
        }
        if (reader->position == reader->end && !refill(reader))
            return 0;
        size_t available = reader->end - reader->position;
        if (available > (size_t)(limit - stored))
            available = (size_t)(limit - stored);
        size_t n = next_line_end(reader, reader->position + available) - reader->position;
        memcpy(buffer + stored, reader->data + reader->position, (size_t)n);
        stored += (int)n;
        count += (int)n;
        reader->position += n;
        if (n == available)
            continue;
        unsigned char lineEnd = reader->data[reader->position++];
        buffer[stored] = 0;
        count++;
        if (lineEnd == '\n')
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
