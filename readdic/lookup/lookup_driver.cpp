// DicStart's step for one dictionary, which programs' look-ups share.
#include <string.h>

#include "engine.h"
#include "full_strategy.h"
#include "index/index.h"
#include "lookup_driver.h"
#include "lookup_strategy.h"
#include "readdic.h"
#include "wfnsplit.h"

int index_path_of(const char *dictPath, char *indexPath)
{
    char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART];
    return split_path(dictPath, drive, directory, name, nullptr) &&
           join_path(indexPath, drive, directory, name, ".YRI");
}

int look_up_dictionary(yrdic_engine *engine, int dict, const char *indexPath, DicIndexImage **slot,
                       int inflect, const char *word, const char *following, int prefixFallback)
{
    if (load_index(engine, indexPath, slot) != 1)
        return 0;
    look_up_image(engine, dict, *slot, inflect, word, following, prefixFallback);
    return 1;
}

void look_up_image(yrdic_engine *engine, int dict, const DicIndexImage *image, int inflect,
                   const char *word, const char *following, int prefixFallback)
{
    char *text = engine->lookup.resultText;
    size_t before = strlen(text);
    engine->recordDict = dict;
    if (engine->mode == YRDIC_FULL)
        lookup_word_full(&engine->lookup, image, inflect, word, following, prefixFallback);
    else
        lookup_word(&engine->lookup, image, inflect, word, following, prefixFallback);
    size_t after = strlen(text);
    if (after > before)
        plat_format(text + after, dic_separator_format, dict + 1);
}
