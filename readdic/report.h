/*
 * How the engine tells what happened: every message goes through here with
 * its code, to the message box of the default engine and to the reporter of
 * any engine, in the engine's language.
 */
#ifndef YRDIC_REPORT_H
#define YRDIC_REPORT_H

#include "engine.h"
#include "texts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Whose message it is, which decides the message box's owner. */
typedef enum DicMessageOwner {
    DIC_OWNER_LOOKUP, /* a look-up's: the last active popup of the settings' owner */
    DIC_OWNER_BUILD,  /* a build's: the window that DicMakeIndex was given */
    DIC_OWNER_NONE    /* only kept: what the caller asked for (a cancel) */
} DicMessageOwner;

/* Reports a message with its yrdic_code and the errno behind it (0: none):
 * keeps japanese, or english for a YRDIC_ENGLISH engine, as the engine's
 * latest message (converted for a YRDIC_UTF8 engine), shows japanese in a
 * message box when the engine is windowed, and passes the kept text to the
 * engine's reporter when there is one. Both texts are Shift-JIS. */
void dic_report(yrdic_engine *engine, int code, DicMessageOwner owner, const char *japanese,
                const char *english, int syserr);

/* Reports message id about the file path (Shift-JIS): its Japanese text
 * formatted with path, its English text with path and reason, or, when
 * reason is null, the system's text for syserr. */
void dic_report_file(yrdic_engine *engine, int code, DicMessageOwner owner, DicMessageId id,
                     const char *path, int syserr, const char *reason);

/* dic_report_file for a path as a program gave it (in the engine's
 * encoding), to the reporter: the refusal of a path or a type. Returns code. */
int dic_refuse_given(yrdic_engine *engine, int code, DicMessageId id, const char *given);

/* A call given a bad argument: the latest message is MISUSE's own text
 * (engine may be null, which keeps nothing). Returns YRDIC_MISUSE. */
int dic_misuse(yrdic_engine *engine);

/* Forgets the latest message: the start of every call of the program's interface. */
void dic_clear_message(yrdic_engine *engine);

/* The latest message; for a failure that was given only its code, the
 * code's own text (dic_code_texts), kept from now on. */
const char *dic_message_text(yrdic_engine *engine);

#ifdef __cplusplus
}
#endif

#endif
