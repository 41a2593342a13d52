// DicMakeIndex and its modeless progress dialog: the dialog names the
// dictionary and its type, shows the builder's progress and cancels the
// build through its one button.
#include <stdarg.h>
#include <stdlib.h>

#include "build_dialog.h"
#include "engine.h"
#include "index_builder.h"
#include "readdic.h"
#include "report.h"

enum {
    MESSAGE_BUFFER = 10240,
    TYPE_TEXT = 12,
    CONTROL_PATH = 200,
    CONTROL_TYPE = 300
};

void close_progress_dialog(yrdic_engine *engine)
{
    if (!engine->windowed)
        return;
    plat_enable_window(engine->buildOwner, 1);
    if (engine->progressDialog)
        plat_destroy_window(engine->progressDialog);
    engine->progressDialog = nullptr;
}

void show_build_message(yrdic_engine *engine, int code, const char *format, ...)
{
    char *text = (char *)malloc(MESSAGE_BUFFER);
    if (!text)
        return;
    va_list args;
    va_start(args, format);
    plat_vformat(text, format, args);
    va_end(args);
    dic_report(engine, code, DIC_OWNER_BUILD, text);
    free(text);
}

// Only DicMakeIndex opens the dialog, on the default engine.
intptr_t PLAT_CALLBACK progress_dialog_proc(DicWindow dialog, unsigned message, uintptr_t wParam,
                                            intptr_t lParam)
{
    if (message == PLAT_WM_COMMAND && (wParam & 0xFFFF) == PLAT_IDCANCEL)
        close_progress_dialog(dic_default_engine());
    return 0;
}

extern "C" int DICAPI DicMakeIndex(DicWindow ownerWindow, const char *dictPath,
                                   const char *indexPath, int dictType)
{
    yrdic_engine *engine = dic_default_engine();
    engine->buildOwner = ownerWindow;
    engine->progressDialog =
        plat_create_progress_dialog(engine->instance, ownerWindow, progress_dialog_proc, 0);
    // Without a dialog the build still runs, only it cannot be cancelled.
    engine->buildWithoutDialog = engine->progressDialog == nullptr;
    if (engine->progressDialog) {
        char typeText[TYPE_TEXT];
        plat_set_dialog_text(engine->progressDialog, CONTROL_PATH, dictPath);
        plat_format(typeText, "DICTYPE=%c", dictType);
        plat_set_dialog_text(engine->progressDialog, CONTROL_TYPE, typeText);
        plat_show_window(engine->progressDialog, PLAT_SW_SHOWNORMAL);
    }
    plat_enable_window(ownerWindow, 0);
    DicBuildOutcome outcome = build_index(engine, dictPath, indexPath, dictType);
    if (engine->progressDialog)
        close_progress_dialog(engine);
    engine->buildWithoutDialog = 0;
    return build_ran(outcome);
}
