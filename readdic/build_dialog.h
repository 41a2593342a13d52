/*
 * DicMakeIndex's progress dialog and the messages of a build.
 */
#ifndef YRDIC_BUILD_DIALOG_H
#define YRDIC_BUILD_DIALOG_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Enables the build's owner again and destroys the progress dialog, if
 * there is one; nothing for an engine without windows. */
void close_progress_dialog(yrdic_engine *engine);

/* Formats the message and reports it with its yrdic_code to the build's owner. */
void show_build_message(yrdic_engine *engine, int code, const char *format, ...);

/* The dialog's procedure: its cancel button closes it, which cancels the
 * build at its next pump. The dialog is the default engine's. */
intptr_t PLAT_CALLBACK progress_dialog_proc(DicWindow dialog, unsigned message, uintptr_t wParam,
                                            intptr_t lParam);

#ifdef __cplusplus
}
#endif

#endif
