// The modeless progress dialog of a build and the message pump.
#include <windows.h>

#include "readdic.h"

// The logic passes these values through unchanged.
static_assert(PLAT_WM_PAINT == WM_PAINT && PLAT_WM_INITDIALOG == WM_INITDIALOG &&
                  PLAT_WM_COMMAND == WM_COMMAND && PLAT_IDCANCEL == IDCANCEL,
              "message numbers");
static_assert(PLAT_SW_HIDE == SW_HIDE && PLAT_SW_SHOWNORMAL == SW_SHOWNORMAL &&
                  PLAT_SW_SHOWNA == SW_SHOWNA,
              "ShowWindow commands");
static_assert(PLAT_SM_CXFULLSCREEN == SM_CXFULLSCREEN && PLAT_SM_CYFULLSCREEN == SM_CYFULLSCREEN &&
                  PLAT_SM_CYCAPTION == SM_CYCAPTION,
              "system metrics");

static INT_PTR CALLBACK progress_thunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return progress_dialog_proc(dialog, message, wParam, lParam);
}

DicWindow plat_create_progress_dialog(DicInstance instance, DicWindow owner)
{
    return CreateDialogParamA(instance, "MAKEINDEX", owner, progress_thunk, 0);
}

void plat_set_dialog_text(DicWindow dialog, int control, const char *text)
{
    SetDlgItemTextA(dialog, control, text);
}

void plat_show_window(DicWindow window, int how) { ShowWindow(window, how); }

void plat_enable_window(DicWindow window, int enable) { EnableWindow(window, enable ? TRUE : FALSE); }

void plat_destroy_window(DicWindow window) { DestroyWindow(window); }

int plat_is_window(DicWindow window) { return IsWindow(window) ? 1 : 0; }

/* Without a dialog every message is dispatched: IsDialogMessageA would take
 * the thread's own messages (those without a window) for a null dialog. */
int plat_pump_message(DicWindow dialog)
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return 0;
    if (!dialog || !IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}
