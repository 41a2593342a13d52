// The progress dialog of a build and the window operations, over the host's
// callbacks. There is always a dialog, so a build without a host runs to its
// end and is never cancelled.
#include "posix.h"

DicWindowObject posix_dialog;

DicWindow plat_create_progress_dialog(DicInstance instance, DicWindow owner,
                                      PlatDialogProc procedure, intptr_t initParam)
{
    posix_dialog = {};
    posix_dialog.procedure = procedure;
    posix_dialog.alive = 1;
    procedure(&posix_dialog, PLAT_WM_INITDIALOG, 0, initParam);
    return &posix_dialog;
}

void plat_set_dialog_text(DicWindow dialog, int control, const char *text)
{
    if (dialog == &posix_dialog && dialog->alive && posix_host.dialog_text)
        posix_host.dialog_text(posix_host.context, control, text);
}

void plat_show_window(DicWindow window, int how)
{
    if (!window)
        return;
    window->visible = how != PLAT_SW_HIDE;
    if (window == &posix_popup && posix_host.popup_visible)
        posix_host.popup_visible(posix_host.context, window->visible);
}

/* Nothing here takes input, so there is nothing to enable or disable. */
void plat_enable_window(DicWindow window, int enable) {}

void plat_destroy_window(DicWindow window)
{
    if (window) {
        window->alive = 0;
        window->visible = 0;
    }
}

/* The host's own windows are taken to exist. */
int plat_is_window(DicWindow window)
{
    if (window == &posix_dialog || window == &posix_popup)
        return window->alive;
    return window != nullptr;
}

/* A cancel from the host reaches the dialog procedure as the click on the
 * cancel button would: one WM_COMMAND with IDCANCEL, taken as one message.
 * It is delivered once per dialog, so the pump always drains. */
int plat_pump_message(DicWindow dialog)
{
    if (dialog != &posix_dialog || !dialog->alive || dialog->cancelDelivered ||
        !posix_host.cancel_requested || !posix_host.cancel_requested(posix_host.context))
        return 0;
    dialog->cancelDelivered = 1;
    plat_call_window_proc(dialog->procedure, dialog, PLAT_WM_COMMAND, PLAT_IDCANCEL, 0);
    return 1;
}
