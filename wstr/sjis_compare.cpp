// Case folding that leaves double-byte characters alone, and the three
// case-insensitive comparisons of headwords and keys.
//
// Each comparison is defined on 255-byte upper-cased copies of its inputs.
// The folding of a byte depends only on the bytes before it in the same
// string (is it the second byte of a lead byte?), so the copies are never
// made: both strings are folded and compared in one pass, which gives the
// same result byte for byte, including the cut at 255 bytes.
#include "wstr.h"

enum { WORK_AREA = 255 };

static char *fold_walk(char *s, unsigned char (*fold)(unsigned char))
{
    unsigned char *p = (unsigned char *)s;
    while (*p) {
        if (is_sjis_lead(*p)) {
            // The next byte belongs to the character, whatever its class.
            if (!*++p)
                break;
            p++;
        } else {
            *p = fold(*p);
            p++;
        }
    }
    return s;
}

char *sjis_strupr(char *s) { return fold_walk(s, ascii_upper); }

char *sjis_strlwr(char *s) { return fold_walk(s, ascii_lower); }

/* One byte of a string as sjis_strupr leaves it; *trail is set while the
 * byte before was a lead byte. */
static inline unsigned char upper_next(unsigned char c, int *trail)
{
    if (*trail) {
        *trail = 0;
        return c;
    }
    *trail = is_sjis_lead(c);
    return ascii_upper(c);
}

/* Compares at most m bytes of the upper-cased strings, up to a terminator
 * that both reach together. */
static int compare_strings(const char *a, const char *b, int m)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    int trailA = 0, trailB = 0;
    for (int i = 0; i < m; i++) {
        unsigned char x = upper_next(p[i], &trailA), y = upper_next(q[i], &trailB);
        if (x != y)
            return (int)x - (int)y;
        if (!x)
            return 0;
    }
    return 0;
}

static int work_length(int n) { return n <= 0 ? 0 : n < WORK_AREA ? n : WORK_AREA; }

int sjis_stricmp(const char *a, const char *b) { return compare_strings(a, b, WORK_AREA); }

int sjis_strnicmp(const char *a, const char *b, int n)
{
    return compare_strings(a, b, work_length(n));
}

/* As upper_next for a byte area, whose walk ends at its first NUL: the bytes
 * after that keep their case. state: 0 folding, 1 after a lead byte, 2 ended. */
static inline unsigned char upper_area_next(unsigned char c, int *state)
{
    if (*state == 2)
        return c;
    if (!c) {
        *state = 2;
        return c;
    }
    if (*state == 1) {
        *state = 0;
        return c;
    }
    *state = is_sjis_lead(c) ? 1 : 0;
    return ascii_upper(c);
}

int sjis_memicmp(const void *a, const void *b, int n)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    int m = work_length(n), stateA = 0, stateB = 0;
    for (int i = 0; i < m; i++) {
        unsigned char x = upper_area_next(p[i], &stateA), y = upper_area_next(q[i], &stateB);
        if (x != y)
            return (int)x - (int)y;
    }
    return 0;
}
