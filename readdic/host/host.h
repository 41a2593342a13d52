/*
 * The Windows host side: what the rest of the engine uses of it. The popup
 * that shows DicStart's text (popup.h) and the progress dialog of
 * DicMakeIndex (build_dialog.h). The exports and the library's start are
 * its own.
 */
#ifndef YRDIC_HOST_H
#define YRDIC_HOST_H

#include "build_dialog.h"
#include "popup.h"

#endif
