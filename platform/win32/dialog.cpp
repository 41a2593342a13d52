// The modeless progress dialog of a build, window operations and the message pump.
#include <windows.h>

#include "platform.h"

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

// A PlatDialogProc is a DLGPROC but for the name of its types: on 32-bit
// Windows LPARAM is long and intptr_t int, of one size and passed alike.
static_assert(sizeof(LPARAM) == sizeof(intptr_t) && sizeof(WPARAM) == sizeof(uintptr_t) &&
                  sizeof(INT_PTR) == sizeof(intptr_t),
              "dialog procedure types");

DicWindow plat_create_progress_dialog(DicInstance instance, DicWindow owner,
                                      PlatDialogProc procedure, intptr_t initParam)
{
    return CreateDialogParamA(instance, "MAKEINDEX", owner, reinterpret_cast<DLGPROC>(procedure),
                              initParam);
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
