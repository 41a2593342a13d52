/*
 * DicMakeIndex's progress dialog: the watcher of the builds it runs.
 */
#ifndef YRDIC_BUILD_DIALOG_H
#define YRDIC_BUILD_DIALOG_H

#include "engine.h"
#include "index/index.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Enables the build's owner again and destroys the progress dialog, if
 * there is one; nothing for an engine without windows. */
void close_progress_dialog(yrdic_engine *engine);

/* The watcher of a build of the default engine: the progress line in its
 * dialog, the thread's messages pumped, and a cancel when the dialog has
 * gone (unless the build runs without one); at its finish the dialog
 * closes. */
DicBuildWatcher progress_dialog_watcher(yrdic_engine *engine);

/* The dialog's procedure: its cancel button closes it, which cancels the
 * build at its next pump. The dialog is the default engine's. */
intptr_t PLAT_CALLBACK progress_dialog_proc(DicWindow dialog, unsigned message, uintptr_t wParam,
                                            intptr_t lParam);

#ifdef __cplusplus
}
#endif

#endif
