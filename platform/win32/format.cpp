// Text formatting through USER32's wvsprintfA.
#include <string.h>
#include <windows.h>

#include "platform.h"

enum { FORMAT_MAX = 1024 };

/* wvsprintfA writes at most 1024 bytes, its NUL included. When it fills
 * them, what it returns differs between implementations (wine says 1024):
 * the length is then the length of what was written. */
int plat_vformat(char *out, const char *format, va_list args)
{
    int n = wvsprintfA(out, format, args);
    return n >= FORMAT_MAX - 1 ? (int)strlen(out) : n;
}
