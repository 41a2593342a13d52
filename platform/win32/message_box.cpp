// Message boxes through USER32.
#include <windows.h>

#include "platform.h"

void plat_message_box(DicWindow owner, const char *text, const char *caption)
{
    MessageBoxA(owner, text, caption, MB_OK);
}

DicWindow plat_last_active_popup(DicWindow owner)
{
    return owner ? GetLastActivePopup(owner) : nullptr;
}
