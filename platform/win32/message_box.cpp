// Message boxes through USER32.
#define YRDIC_STATIC_LIBRARY // DicSetHost is defined here
#include <string.h>
#include <windows.h>

#include "platform.h"

/* Set by a program that links the library statically (a console program
 * has no use for a message box); only its message is used. */
static DicHost message_host;

extern "C" void DICAPI DicSetHost(const DicHost *host)
{
    if (host)
        message_host = *host;
    else
        memset(&message_host, 0, sizeof message_host);
}

void plat_message_box(DicWindow owner, const char *text, const char *caption)
{
    if (message_host.message) {
        message_host.message(message_host.context, owner, text, caption);
        return;
    }
    MessageBoxA(owner, text, caption, MB_OK);
}

DicWindow plat_last_active_popup(DicWindow owner)
{
    return owner ? GetLastActivePopup(owner) : nullptr;
}
