// plat_format over each system's plat_vformat.
#include <stdarg.h>

#include "platform.h"

int plat_format(char *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = plat_vformat(out, format, args);
    va_end(args);
    return n;
}
