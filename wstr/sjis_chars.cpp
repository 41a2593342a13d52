// Finding and replacing single-byte characters in Shift-JIS strings, where
// the second byte of a double-byte character (0x5C among them) never counts,
// and telling where in a string its characters end.
#include <string.h>

#include "wstr.h"

/* The terminator is not searched for: c = 0 gives null. A lead byte right
 * before the terminator ends the walk there instead of stepping past it. */
const char *sjis_strchr(const char *s, int c)
{
    const unsigned char *p = (const unsigned char *)s;
    unsigned char wanted = (unsigned char)c;
    while (*p) {
        if (*p == wanted)
            return (const char *)p;
        if (is_sjis_lead(*p) && p[1])
            p += 2;
        else
            p++;
    }
    return nullptr;
}

const char *sjis_strrchr(const char *s, int c)
{
    const char *latest = nullptr;
    for (const char *found = sjis_strchr(s, c); found; found = sjis_strchr(found + 1, c))
        latest = found;
    return latest;
}

int last_char(const char *s)
{
    size_t n = strlen(s);
    return n ? (unsigned char)s[n - 1] : 0;
}

int set_last_char(char *s, int c)
{
    size_t n = strlen(s);
    if (!n)
        return -1;
    s[n - 1] = (char)c;
    return (int)(n - 1);
}

/* Characters are walked from a point known to begin one: right after a
 * byte that can be no lead byte, looked for at n - 2 and in the middle. */
int sjis_byte_part(const char *text, int n)
{
    const unsigned char *t = (const unsigned char *)text;
    int i = 0;
    if (n >= 2) {
        if (t[n - 1] <= 0x80)
            return 1;
        if (t[n - 2] <= 0x80)
            i = n - 1;
        else if (t[n / 2] <= 0x80)
            i = n / 2 + 1;
    }
    while (i < n)
        i += is_sjis_lead(t[i]) ? 2 : 1;
    return i == n ? 1 : 2;
}
