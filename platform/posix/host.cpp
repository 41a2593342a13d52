// The host's callbacks, which stand in for the windows and message boxes of Windows.
#include <string.h>

#include "posix.h"

DicHost posix_host;

extern "C" void DICAPI DicSetHost(const DicHost *host)
{
    if (host)
        posix_host = *host;
    else
        memset(&posix_host, 0, sizeof posix_host);
}
