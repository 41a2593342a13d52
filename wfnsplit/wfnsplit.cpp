// Splitting a Windows-style path into drive, directory, name and extension,
// and joining the four again, with Shift-JIS names kept whole.
#include <string.h>

#include "wfnsplit.h"
#include "wstr.h"

/* Copies at most limit bytes of the n bytes at from, and terminates. */
static void put_part(char *to, const char *from, size_t n, size_t limit)
{
    if (!to)
        return;
    if (n > limit)
        n = limit;
    memcpy(to, from, n);
    to[n] = 0;
}

/*
 * Splits path into its four parts; each output may be null when that part is
 * not wanted, else it needs WFN_DRIVE bytes (drive) or WFN_PART bytes (the
 * others). Trailing spaces are dropped first. The drive is the first two
 * bytes when the second is a colon; the directory runs up to and including
 * the later of the last slash and the last backslash that is not the second
 * byte of a double-byte character; the extension is the file name's last
 * period and what follows, periods at the start of the name not counted.
 * A directory, name or extension longer than 255 bytes is cut to 255 bytes.
 *
 * A null path splits like the empty one. A path longer than WFN_PATH - 1
 * bytes (trailing spaces included) is refused: every requested output is
 * left empty and the result is 0. Otherwise the result is 1.
 */
int split_path(const char *path, char *drive, char *directory, char *name, char *extension)
{
    const size_t limit = WFN_PART - 1;
    char work[WFN_PATH];
    const char *source = path ? path : "";
    size_t n = strnlen(source, WFN_PATH);

    if (drive)
        drive[0] = 0;
    if (directory)
        directory[0] = 0;
    if (name)
        name[0] = 0;
    if (extension)
        extension[0] = 0;
    if (n >= WFN_PATH)
        return 0;
    memcpy(work, source, n);
    work[n] = 0;
    while (last_char(work) == ' ')
        set_last_char(work, 0);

    const char *rest = work;
    if (strlen(work) >= 2 && work[1] == ':') {
        put_part(drive, work, 2, WFN_DRIVE - 1);
        rest += 2;
    }

    const char *slash = strrchr(rest, '/');
    const char *backslash = sjis_strrchr(rest, '\\');
    const char *separator = !slash || (backslash && backslash > slash) ? backslash : slash;
    const char *file = rest;
    if (separator) {
        put_part(directory, rest, (size_t)(separator + 1 - rest), limit);
        file = separator + 1;
    }

    const char *afterPeriods = file;
    while (*afterPeriods == '.')
        afterPeriods++;
    const char *period = strrchr(afterPeriods, '.');
    const char *end = file + strlen(file);
    put_part(name, file, (size_t)((period ? period : end) - file), limit);
    if (period)
        put_part(extension, period, (size_t)(end - period), limit);
    return 1;
}

/* 1 when the last byte of the n bytes at s is a slash or a backslash that is
 * not the second byte of a double-byte character. */
static int ends_in_separator(const char *s, size_t n)
{
    size_t i = 0, last = 0;
    while (i < n) {
        last = i;
        i += is_sjis_lead((unsigned char)s[i]) && i + 1 < n ? 2 : 1;
    }
    return n && last == n - 1 && (s[last] == '\\' || s[last] == '/');
}

/*
 * Joins drive, directory, name and extension into out (WFN_PATH bytes); any
 * of the four may be null or empty. The drive contributes its first byte and
 * a colon; a backslash follows the directory unless it already ends in a
 * separator; a period goes before an extension that has none.
 *
 * A joined path that would not fit WFN_PATH bytes with its terminator is
 * refused: out is left empty and the result is 0. Otherwise 1.
 */
int join_path(char *out, const char *drive, const char *directory, const char *name,
              const char *extension)
{
    const int hasDrive = drive && drive[0];
    const size_t dirLength = directory ? strlen(directory) : 0;
    const int addBackslash = dirLength && !ends_in_separator(directory, dirLength);
    const size_t nameLength = name ? strlen(name) : 0;
    const size_t extLength = extension ? strlen(extension) : 0;
    const int addPeriod = extLength && extension[0] != '.';

    out[0] = 0;
    if ((hasDrive ? 2 : 0) + dirLength + addBackslash + nameLength + addPeriod + extLength >=
        WFN_PATH)
        return 0;

    char *p = out;
    if (hasDrive) {
        *p++ = drive[0];
        *p++ = ':';
    }
    if (dirLength)
        memcpy(p, directory, dirLength);
    p += dirLength;
    if (addBackslash)
        *p++ = '\\';
    if (nameLength)
        memcpy(p, name, nameLength);
    p += nameLength;
    if (addPeriod)
        *p++ = '.';
    if (extLength)
        memcpy(p, extension, extLength);
    p += extLength;
    *p = 0;
    return 1;
}
