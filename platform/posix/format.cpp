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
