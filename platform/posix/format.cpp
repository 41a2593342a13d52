// Text formatting with the C library, cut like wsprintfA at 1024 bytes.
#include "posix.h"

enum { FORMAT_MAX = 1024 };

int plat_vformat(char *out, const char *format, va_list args)
{
    int n = vsnprintf(out, FORMAT_MAX, format, args);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    return n < FORMAT_MAX ? n : FORMAT_MAX - 1;
}

int plat_format(char *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = plat_vformat(out, format, args);
    va_end(args);
    return n;
}
