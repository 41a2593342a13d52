/*
 * How the engine tells what happened: every message goes through here with
 * its code, to the message box of the default engine and to the reporter of
 * any engine.
 */
#ifndef YRDIC_REPORT_H
#define YRDIC_REPORT_H

#include "engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Whose message it is, which decides the message box's owner. */
typedef enum DicMessageOwner {
    DIC_OWNER_LOOKUP, /* a look-up's: the last active popup of the settings' owner */
    DIC_OWNER_BUILD   /* a build's: the window that DicMakeIndex was given */
} DicMessageOwner;

/* Reports text (Shift-JIS, NUL-terminated) with its yrdic_code: keeps it as
 * the engine's latest message (converted for a YRDIC_UTF8 engine), shows it
 * in a message box when the engine is windowed, and passes it to the
 * engine's reporter when there is one. */
void dic_report(yrdic_engine *engine, int code, DicMessageOwner owner, const char *text);

/* Forgets the latest message: the start of every call of the program's interface. */
void dic_clear_message(yrdic_engine *engine);

#ifdef __cplusplus
}
#endif

#endif
