// The engine's messages: kept, shown and passed on.
#include <string.h>

#include "cp932_utf8.h"
#include "readdic.h"
#include "report.h"

void dic_clear_message(yrdic_engine *engine)
{
    engine->errcode = YRDIC_OK;
    engine->syserr = 0;
    engine->message[0] = '\0';
}

static void keep_message(yrdic_engine *engine, const char *text)
{
    if (engine->flags & YRDIC_UTF8) {
        cp932_to_utf8(text, strlen(text), engine->message, sizeof engine->message, nullptr);
    } else {
        strncpy(engine->message, text, sizeof engine->message - 1);
        engine->message[sizeof engine->message - 1] = '\0';
    }
}

void dic_report(yrdic_engine *engine, int code, DicMessageOwner owner, const char *japanese,
                const char *english, int syserr)
{
    engine->errcode = code;
    engine->syserr = syserr;
    keep_message(engine, engine->flags & YRDIC_ENGLISH ? english : japanese);
    if (engine->muted || owner == DIC_OWNER_NONE)
        return;
    if (engine->windowed) {
        DicWindow window = owner == DIC_OWNER_LOOKUP
                               ? plat_last_active_popup(engine->lookup.activeSettings.owner)
                               : engine->host.buildOwner;
        plat_message_box(window, japanese, dic_caption);
    }
    if (engine->reporter)
        engine->reporter(engine->reporterContext, code, engine->message);
}

// A path is cut to the buffers the engine keeps, so each text is one
// formatted piece (1024 bytes at most).
void dic_report_file(yrdic_engine *engine, int code, DicMessageOwner owner, DicMessageId id,
                     const char *path, int syserr, const char *reason)
{
    char japanese[1024], english[1024];
    plat_format(japanese, dic_messages[id].japanese, path);
    plat_format(english, dic_messages[id].english, path,
                reason ? reason : plat_error_text(syserr));
    dic_report(engine, code, owner, japanese, english, syserr);
}

int dic_misuse(yrdic_engine *engine)
{
    if (engine) {
        dic_clear_message(engine);
        engine->errcode = YRDIC_MISUSE;
    }
    return YRDIC_MISUSE;
}

int dic_refuse_given(yrdic_engine *engine, int code, DicMessageId id, const char *given)
{
    // The message shows 500 bytes of the path at most.
    char path[520];
    size_t length = strnlen(given, sizeof path - 1);
    if (engine->flags & YRDIC_UTF8)
        length = utf8_to_cp932(given, length, path, sizeof path, nullptr);
    else
        memcpy(path, given, length);
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    dic_report_file(engine, code, DIC_OWNER_LOOKUP, id, path, 0, nullptr);
    return code;
}

const char *dic_message_text(yrdic_engine *engine)
{
    if (engine->message[0] || engine->errcode == YRDIC_OK || engine->errcode == YRDIC_NOT_FOUND)
        return engine->message;
    for (int i = 0; i < dic_code_text_count; i++) {
        const DicCodeText &text = dic_code_texts[i];
        if (text.code == engine->errcode)
            keep_message(engine, engine->flags & YRDIC_ENGLISH ? text.english : text.japanese);
    }
    return engine->message;
}
