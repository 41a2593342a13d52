/*
 * What the POSIX platform files share: the host's callbacks and the two
 * windows that stand in for the Windows ones.
 */
#ifndef YRDIC_POSIX_H
#define YRDIC_POSIX_H

#include "platform.h"

/* A window of this layer: the progress dialog or the popup. */
struct DicWindowObject {
    DicWindowProc procedure;
    int alive;
    int visible;
    int cancelDelivered;
    int x, y, width, height;
};

/* All callbacks null until the host sets them. */
extern DicHost posix_host;

extern DicWindowObject posix_dialog;
extern DicWindowObject posix_popup;

#endif
