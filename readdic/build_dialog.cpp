// DicMakeIndex and its modeless progress dialog: the dialog names the
// dictionary and its type, shows the builder's progress and cancels the
// build through its one button.
#include <stdarg.h>
#include <stdlib.h>

#include "index_builder.h"
#include "readdic.h"

enum {
    MESSAGE_BUFFER = 10240,
    TYPE_TEXT = 12,
    CONTROL_PATH = 200,
    CONTROL_TYPE = 300
};

void close_progress_dialog(void)
{
    plat_enable_window(DicState.buildOwner, 1);
    if (DicState.progressDialog)
        plat_destroy_window(DicState.progressDialog);
    DicState.progressDialog = nullptr;
}

void show_build_message(const char *format, ...)
{
    char *text = (char *)malloc(MESSAGE_BUFFER);
    if (!text)
        return;
    va_list args;
    va_start(args, format);
    plat_vformat(text, format, args);
    va_end(args);
    plat_message_box(DicState.buildOwner, text, dic_caption);
    free(text);
}

intptr_t progress_dialog_proc(DicWindow dialog, unsigned message, uintptr_t wParam,
                              intptr_t lParam)
{
    if (message == PLAT_WM_COMMAND && (wParam & 0xFFFF) == PLAT_IDCANCEL)
        close_progress_dialog();
    return 0;
}

extern "C" int DICAPI DicMakeIndex(DicWindow ownerWindow, const char *dictPath,
                                   const char *indexPath, int dictType)
{
    DicState.buildOwner = ownerWindow;
    DicState.progressDialog = plat_create_progress_dialog(DicState.instance, ownerWindow);
    // Without a dialog the build still runs, only it cannot be cancelled.
    buildWithoutDialog = DicState.progressDialog == nullptr;
    if (DicState.progressDialog) {
        char typeText[TYPE_TEXT];
        plat_set_dialog_text(DicState.progressDialog, CONTROL_PATH, dictPath);
        plat_format(typeText, "DICTYPE=%c", dictType);
        plat_set_dialog_text(DicState.progressDialog, CONTROL_TYPE, typeText);
        plat_show_window(DicState.progressDialog, PLAT_SW_SHOWNORMAL);
    }
    plat_enable_window(ownerWindow, 0);
    int result = build_index(dictPath, indexPath, dictType);
    if (DicState.progressDialog)
        close_progress_dialog();
    buildWithoutDialog = 0;
    return result;
}
