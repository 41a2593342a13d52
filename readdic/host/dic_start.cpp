// DicStart: the look-up over the five dictionary slots, the result it
// reports and the popup it shows.
#include "engine.h"
#include "lookup/lookup.h"
#include "popup.h"
#include "readdic.h"
#include "report.h"

// A dictionary path whose index path does not fit its buffers is refused the
// way an index that cannot be opened is. The path is shown cut to 500 bytes,
// so the message stays within one formatted piece.
static void refuse_dictionary_path(yrdic_engine *engine, const char *dictPath)
{
    dic_report_file(engine, YRDIC_PATH_TOO_LONG, DIC_OWNER_LOOKUP, DIC_MSG_DICT_PATH_TOO_LONG,
                    dictPath, 0, nullptr);
}

extern "C" int DICAPI DicStart(const char *word, const char *following, int x, int y,
                               int showPopup, int maxEntries, char *resultText,
                               DicSettings *settings)
{
    if (!settings || !resultText)
        return 0;
    if (!word)
        word = "";
    if (!following)
        following = "";

    yrdic_engine *engine = dic_default_engine();
    settings->popupShown = 0;
    engine->lookup.activeSettings = *settings;
    engine->lookup.resultText = resultText;
    engine->lookup.maxEntries = maxEntries;
    int used = 0;
    resultText[0] = 0;
    settings->indexOk = 1;
    clear_records(engine);
    engine->mode = YRDIC_CLASSIC;

    const DicSettings &active = engine->lookup.activeSettings;
    scan_begin_call(engine);
    for (int i = 0; i < YRDIC_SLOTS; i++) {
        const char *dictPath = active.dictPath[i];
        if (!active.enabled[i] || !dictPath || !dictPath[0])
            continue;

        char indexPath[DIC_PATH_BUFFER];
        if (!index_path_of(dictPath, indexPath)) {
            refuse_dictionary_path(engine, dictPath);
            settings->indexOk = 0;
            used = 0;
            break;
        }
        if (!look_up_dictionary(engine, i, indexPath, &engine->image[i], active.inflect[i], word,
                                following, active.prefixFallback)) {
            settings->indexOk = 0;
            used = 0;
            break;
        }
        used = 1;
    }
    scan_end_call(engine);

    if (!used)
        return 0;
    if (!showPopup)
        return 1;
    return show_popup(engine, x, y, settings);
}
