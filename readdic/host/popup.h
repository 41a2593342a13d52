/*
 * The result popup of the default engine.
 */
#ifndef YRDIC_POPUP_H
#define YRDIC_POPUP_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The popup's window procedure: paints the frame in the look-up's colours
 * and passes every other message to the procedure it replaced. */
intptr_t popup_proc(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam);

/* Shows the latest call's resultText (control bytes but line feeds made spaces)
 * in the popup at (x, y + yOffset), sized and placed within the work area;
 * hides the popup for an empty text. Sets settings->popupShown when shown.
 * Always 1. */
int show_popup(yrdic_engine *engine, int x, int y, DicSettings *settings);

#ifdef __cplusplus
}
#endif

#endif
