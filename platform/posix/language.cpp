// The system's words: error texts in the C locale, whatever the program's.
#include <locale.h>
#include <string.h>

#include "posix.h"

const char *plat_error_text(int error)
{
    // One C locale object for the process, made on first use.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c ? strerror_l(error, c) : strerror(error);
}

int plat_system_is_japanese(void) { return 0; }
