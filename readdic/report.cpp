// The engine's messages: kept, shown and passed on.
#include <string.h>

#include "cp932_utf8.h"
#include "readdic.h"
#include "report.h"

// Each report overwrites the engine's one code and message, so a caller reads the latest until the
// next report or dic_clear_message. Muting stops only the message box and the reporter.
void dic_clear_message(yrdic_engine *engine)
{
    engine->errcode = YRDIC_OK;
    engine->message[0] = '\0';
}

void dic_report(yrdic_engine *engine, int code, DicMessageOwner owner, const char *text)
{
    engine->errcode = code;
    if (engine->flags & YRDIC_UTF8) {
        cp932_to_utf8(text, strlen(text), engine->message, sizeof engine->message, nullptr);
    } else {
        // strncpy writes no NUL when text fills the space, hence the one set by hand.
        strncpy(engine->message, text, sizeof engine->message - 1);
        engine->message[sizeof engine->message - 1] = '\0';
    }
    if (engine->muted)
        return;
    if (engine->windowed) {
        DicWindow window = owner == DIC_OWNER_LOOKUP
                               ? plat_last_active_popup(engine->activeSettings.owner)
                               : engine->buildOwner;
        // The box gets the text as passed in, not the copy converted to UTF-8.
        plat_message_box(window, text, dic_caption);
    }
    if (engine->reporter)
        engine->reporter(engine->reporterContext, code, engine->message);
}
