// The progress dialog of a build, over the host's callbacks. There is always
// a dialog, so a build without a host runs to its end and is never cancelled.
#include "posix.h"
#include "readdic.h"

DicWindow plat_create_progress_dialog(DicInstance instance, DicWindow owner)
{
    posix_dialog = {};
    posix_dialog.procedure = progress_dialog_proc;
    posix_dialog.alive = 1;
    progress_dialog_proc(&posix_dialog, PLAT_WM_INITDIALOG, 0, 0);
    return &posix_dialog;
}

void plat_set_dialog_text(DicWindow dialog, int control, const char *text)
{
    if (dialog == &posix_dialog && dialog->alive && posix_host.dialog_text)
        posix_host.dialog_text(posix_host.context, control, text);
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
