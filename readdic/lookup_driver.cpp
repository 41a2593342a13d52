// DicStart: the look-up over the five dictionary slots and the result it reports.
#include <string.h>

#include "engine.h"
#include "readdic.h"
#include "report.h"
#include "wfnsplit.h"

// A dictionary path whose index path does not fit its buffers is refused the
// way an index that cannot be opened is. The path is shown cut to 500 bytes,
// so the message stays within one formatted piece.
static void refuse_dictionary_path(yrdic_engine *engine, const char *dictPath)
{
    char text[1024];
    plat_format(text, "%.500s を使用できません", dictPath);
    dic_report(engine, YRDIC_PATH_TOO_LONG, DIC_OWNER_LOOKUP, text);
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
    engine->activeSettings = *settings;
    engine->resultText = resultText;
    engine->maxEntries = maxEntries;
    int used = 0;
    resultText[0] = 0;
    settings->indexOk = 1;

    const DicSettings &active = engine->activeSettings;
    scan_begin_call(engine);
    for (int i = 0; i < YRDIC_SLOTS; i++) {
        const char *dictPath = active.dictPath[i];
        if (!active.enabled[i] || !dictPath || !dictPath[0])
            continue;

        char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART];
        char indexPath[DIC_PATH_BUFFER];
        if (!split_path(dictPath, drive, directory, name, nullptr) ||
            !join_path(indexPath, drive, directory, name, ".YRI")) {
            refuse_dictionary_path(engine, dictPath);
            settings->indexOk = 0;
            used = 0;
            break;
        }
        if (load_index(engine, indexPath, &engine->image[i]) != 1) {
            settings->indexOk = 0;
            used = 0;
            break;
        }

        size_t before = strlen(resultText);
        lookup_word(engine, engine->image[i], active.inflect[i], word, following, active.prefixFallback);
        used = 1;
        size_t after = strlen(resultText);
        if (after > before)
            plat_format(resultText + after, dic_separator_format, i + 1);
    }
    scan_end_call(engine);

    if (!used)
        return 0;
    if (!showPopup)
        return 1;
    return show_popup(engine, x, y, settings);
}
