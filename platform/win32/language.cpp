// The system's words: the C runtime's error texts (English in every
// language of Windows) and the ANSI code page.
#include <string.h>
#include <windows.h>

#include "platform.h"

const char *plat_error_text(int error) { return strerror(error); }

int plat_system_is_japanese(void) { return GetACP() == 932; }
