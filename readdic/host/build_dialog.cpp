// DicMakeIndex and its modeless progress dialog: the dialog names the
// dictionary and its type, shows the builder's progress and cancels the
// build through its one button. The builder knows the dialog only as its
// watcher.
#include "build_dialog.h"
#include "engine.h"
#include "index/index.h"
#include "readdic.h"
#include "texts.h"

enum {
    PROGRESS_TEXT = 100,
    CONTROL_PROGRESS = 100,
    TYPE_TEXT = 12,
    CONTROL_PATH = 200,
    CONTROL_TYPE = 300
};

void close_progress_dialog(yrdic_engine *engine)
{
    if (!engine->windowed)
        return;
    plat_enable_window(engine->host.buildOwner, 1);
    if (engine->host.progressDialog)
        plat_destroy_window(engine->host.progressDialog);
    engine->host.progressDialog = nullptr;
}

static void show_progress(void *context, int percent, int errors)
{
    yrdic_engine *engine = (yrdic_engine *)context;
    char text[PROGRESS_TEXT];
    plat_format(text, dic_progress_format, (long)percent, errors);
    if (engine->host.progressDialog)
        plat_set_dialog_text(engine->host.progressDialog, CONTROL_PROGRESS, text);
}

// The thread's messages reach the dialog (and its cancel button) only here.
static int pump_messages(void *context, int percent, int errors)
{
    yrdic_engine *engine = (yrdic_engine *)context;
    for (;;) {
        if (!engine->host.buildWithoutDialog &&
            (!engine->host.progressDialog || !plat_is_window(engine->host.progressDialog)))
            return 0;
        if (!plat_pump_message(engine->host.progressDialog))
            return 1;
    }
}

static void finish_dialog(void *context) { close_progress_dialog((yrdic_engine *)context); }

DicBuildWatcher progress_dialog_watcher(yrdic_engine *engine)
{
    DicBuildWatcher watcher = {show_progress, pump_messages, finish_dialog, engine};
    return watcher;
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
    engine->host.buildOwner = ownerWindow;
    engine->host.progressDialog =
        plat_create_progress_dialog(engine->instance, ownerWindow, progress_dialog_proc, 0);
    // Without a dialog the build still runs, only it cannot be cancelled.
    engine->host.buildWithoutDialog = engine->host.progressDialog == nullptr;
    if (engine->host.progressDialog) {
        char typeText[TYPE_TEXT];
        plat_set_dialog_text(engine->host.progressDialog, CONTROL_PATH, dictPath);
        plat_format(typeText, "DICTYPE=%c", dictType);
        plat_set_dialog_text(engine->host.progressDialog, CONTROL_TYPE, typeText);
        plat_show_window(engine->host.progressDialog, PLAT_SW_SHOWNORMAL);
    }
    plat_enable_window(ownerWindow, 0);
    DicBuildWatcher watcher = progress_dialog_watcher(engine);
    DicBuildOutcome outcome = build_index(engine, dictPath, indexPath, dictType, &watcher);
    if (engine->host.progressDialog)
        close_progress_dialog(engine);
    engine->host.buildWithoutDialog = 0;
    return build_ran(outcome);
}
