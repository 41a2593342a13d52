// A program's look-ups: DicStart's strategy over the chosen dictionaries,
// with records, and the prefix listing of one dictionary.
#include <stdlib.h>
#include <string.h>

#include "block_scanner.h"
#include "complete_search.h"
#include "engine.h"
#include "index_loader.h"
#include "index_search.h"
#include "lookup_driver.h"
#include "readdic.h"
#include "records.h"
#include "report.h"
#include "wstr.h"

// Answers a program's look-ups and prefix listings with records held in the engine. Both follow
// the same path: begin_results empties the previous results, dic_take_string converts the input,
// the scans add records between scan_begin_call and scan_end_call, and end_results converts and
// hands out what was found. The records stay the engine's property and are cleared by the next
// look-up or listing, so a caller must copy what it wants to keep.
enum { DEFAULT_MAX_ENTRIES = 100 };

/* The result text: the bound of the host's buffer, and room for a
 * separator line (with a longer number) after each dictionary beyond five. */
static int reserve_text(yrdic_engine *engine)
{
    // With seven dictionaries this is YRDIC_RESULT_MAX plus 24 * 8 = 192 bytes. The buffer only
    // grows, so most calls allocate nothing.
    size_t size = YRDIC_RESULT_MAX + 24 * (size_t)(engine->dictCount + 1);
    if (engine->lookupTextSize < size) {
        char *grown = (char *)realloc(engine->lookupText, size);
        if (!grown)
            return 0;
        engine->lookupText = grown;
        engine->lookupTextSize = size;
    }
    engine->lookupText[0] = '\0';
    // Set on each call, since realloc may have moved the buffer.
    engine->resultText = engine->lookupText;
    return 1;
}

/* The start of a call that gives records: no message, no records, no text. */
static int begin_results(yrdic_engine *engine)
{
    dic_clear_message(engine);
    clear_records(engine);
    engine->mode = YRDIC_CLASSIC;
    engine->textOut = "";
    if (!reserve_text(engine)) {
        engine->resultText = nullptr;
        engine->errcode = YRDIC_NO_MEMORY;
        return 0;
    }
    return 1;
}

static int end_results(yrdic_engine *engine, int code, const yrdic_record **records, int *count)
{
    // Running out of memory replaces only a found or not found result; an earlier error keeps its
    // own code. This relies on the error codes being greater than YRDIC_NOT_FOUND.
    if (!dic_give_results(engine) && code <= YRDIC_NOT_FOUND)
        code = engine->errcode = YRDIC_NO_MEMORY;
    // Handed out whatever the code is, so after a failure the caller still gets the records found
    // before it.
    if (records)
        *records = engine->records;
    if (count)
        *count = engine->recordCount;
    return code;
}

// The complete modes for one dictionary: its index loaded (a cached image
// checked and kept), then the entries of the word. 0 when the index cannot
// be used; its message has been reported.
static int search_dictionary(yrdic_engine *engine, int number, const char *word,
                             const yrdic_options *options, const char *after)
{
    DicEngineDict &dict = engine->dicts[number];
    if (load_index(engine, dict.indexPath, &dict.image) != 1)
        return 0;
    engine->recordDict = number;
    if (options->mode == YRDIC_EXACT)
        exact_search(engine, dict.image, word, engine->recordCount, engine->maxEntries);
    else
        prefix_search(engine, dict.image, word, after, engine->maxEntries);
    return 1;
}

extern "C" int yrdic_lookup(yrdic_engine *engine, const char *word, const yrdic_options *options,
                            const yrdic_record **records, int *count)
{
    if (records)
        *records = nullptr;
    if (count)
        *count = 0;
    if (!engine || !word)
        return YRDIC_MISUSE;
    static const yrdic_options defaults = {};
    if (!options)
        options = &defaults;
    if (!begin_results(engine))
        return YRDIC_NO_MEMORY;
    if (options->mode < YRDIC_CLASSIC || options->mode > YRDIC_PREFIX)
        return end_results(engine, engine->errcode = YRDIC_MISUSE, records, count);
    if (options->dicts) {
        for (int i = 0; i < options->dictCount; i++)
            if (options->dicts[i] < 0 || options->dicts[i] >= engine->dictCount)
                return end_results(engine, engine->errcode = YRDIC_MISUSE, records, count);
    }
    int unwritable, unwritableFollowing, unwritableAfter = 0;
    const char *given = dic_take_word(engine, word, 0, &unwritable);
    const char *following =
        dic_take_word(engine, options->following ? options->following : "", 1, &unwritableFollowing);
    const char *after = options->after ? dic_take_word(engine, options->after, 2, &unwritableAfter) : nullptr;
    if (!given || !following || (options->after && !after))
        return end_results(engine, engine->errcode, records, count);
    // No headword holds a character that Shift-JIS cannot write.
    if (unwritable)
        return end_results(engine, YRDIC_NOT_FOUND, records, count);

    engine->mode = options->mode;
    memset(&engine->activeSettings, 0, sizeof engine->activeSettings);
    engine->activeSettings.matchPhrases = options->matchPhrases != 0;
    engine->activeSettings.prefixFallback = options->prefixFallback != 0;
    engine->maxEntries = options->maxEntries > 0 ? options->maxEntries : DEFAULT_MAX_ENTRIES;
    const int dictCount = options->dicts ? options->dictCount : engine->dictCount;
    int code = YRDIC_OK;
    scan_begin_call(engine);
    for (int i = 0; i < dictCount; i++) {
        const int number = options->dicts ? options->dicts[i] : i;
        DicEngineDict &dict = engine->dicts[number];
        int used;
        if (engine->mode == YRDIC_EXACT || engine->mode == YRDIC_PREFIX) {
            used = search_dictionary(engine, number, given, options, after);
        } else {
            const int known = engine->recordCount;
            engine->recordOpen = 0;
            used = look_up_dictionary(engine, number, dict.indexPath, &dict.image,
                                      dict.inflect && !options->noInflect, given, following,
                                      engine->activeSettings.prefixFallback);
            // The entries of the word's own headword, wherever the strategy
            // left them, within maxEntries.
            const int room = engine->maxEntries - (engine->recordCount - known);
            if (used && engine->mode == YRDIC_FULL && room > 0) {
                engine->recordOpen = 0;
                exact_search(engine, dict.image, given, known, room);
            }
        }
        if (!used) {
            code = engine->errcode != YRDIC_OK ? engine->errcode : YRDIC_UNUSABLE;
            break;
        }
    }
    scan_end_call(engine);
    if (engine->mode != YRDIC_CLASSIC && !records_text(engine)) {
        engine->resultText = nullptr;
        return end_results(engine, engine->errcode = YRDIC_NO_MEMORY, records, count);
    }
    if (code == YRDIC_OK && engine->recordCount == 0 && !engine->resultText[0])
        code = YRDIC_NOT_FOUND;
    return end_results(engine, code, records, count);
}

extern "C" unsigned yrdic_cuts(const yrdic_engine *engine) { return engine ? engine->cuts : 0; }

extern "C" const char *yrdic_text(const yrdic_engine *engine)
{
    return engine && engine->textOut ? engine->textOut : "";
}

extern "C" int yrdic_list(yrdic_engine *engine, int dict, const char *prefix, int max,
                          const yrdic_record **records, int *count)
{
    if (records)
        *records = nullptr;
    if (count)
        *count = 0;
    if (!engine || !prefix || dict < 0 || dict >= engine->dictCount || max < 0)
        return YRDIC_MISUSE;
    if (!begin_results(engine))
        return YRDIC_NO_MEMORY;
    const char *given = dic_take_string(engine, prefix, 0);
    if (!given)
        return end_results(engine, engine->errcode, records, count);
    DicEngineDict &d = engine->dicts[dict];
    if (load_index(engine, d.indexPath, &d.image) != 1)
        return end_results(engine, engine->errcode != YRDIC_OK ? engine->errcode : (int)YRDIC_UNUSABLE,
                           records, count);
    const DicIndexImage *image = d.image;
    char searchKey[DIC_KEY_SIZE + 1];
    size_t length = strlen(given);
    // The key has a fixed width: "ab" is followed by DIC_KEY_SIZE - 2 blanks, and a longer prefix
    // is cut. It only chooses the block to start from; list_block compares the whole prefix.
    memset(searchKey, ' ', DIC_KEY_SIZE);
    memcpy(searchKey, given, length < (size_t)DIC_KEY_SIZE ? length : (size_t)DIC_KEY_SIZE);
    searchKey[DIC_KEY_SIZE] = '\0';
    // Must be set before the scans, which take from it the dictionary that their records belong
    // to.
    engine->recordDict = dict;
    scan_begin_call(engine);
    // An index without blocks is not searched, and a negative start means beginning at the first
    // block.
    long start = image->numEntries ? find_start(image, searchKey, has_japanese(given)) : 0;
    for (long position = start < 0 ? 0 : start; position < (long)image->numEntries; position++) {
        int stop = 0;
        const DicIndexEntry &entry = image->entries[position];
        // The limit applies to the engine's total, not to each block: with max 10 and 7 records
        // held, this block can add at most 3. With max 0 nothing is added.
        list_block(engine, image, given, entry.offset, entry.length, max, &stop);
        if (stop)
            break;
    }
    scan_end_call(engine);
    return end_results(engine, engine->recordCount ? YRDIC_OK : YRDIC_NOT_FOUND, records, count);
}
