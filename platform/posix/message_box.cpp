// Message boxes: the host's message callback, or stderr without one.
#include <string.h>

#include "posix.h"

/* Without a host the message goes to stderr as "caption: text", bytes unchanged. */
void plat_message_box(DicWindow owner, const char *text, const char *caption)
{
    if (posix_host.message) {
        posix_host.message(posix_host.context, owner, text, caption);
        return;
    }
    size_t n = strlen(text);
    fputs(caption, stderr);
    fputs(": ", stderr);
    fwrite(text, 1, n, stderr);
    if (!n || text[n - 1] != '\n')
        fputc('\n', stderr);
    fflush(stderr);
}

/* No window here has popups of its own. */
DicWindow plat_last_active_popup(DicWindow owner) { return owner; }
