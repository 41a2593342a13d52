// A program's look-ups: DicStart's strategy over the chosen dictionaries,
// with records, the longest headword at the start of a text, and the prefix
// listing of one dictionary.
#include <stdlib.h>
#include <string.h>

#include "block_scanner.h"
#include "complete_search.h"
#include "engine.h"
#include "full_strategy.h"
#include "index/index.h"
#include "index_search.h"
#include "lookup_driver.h"
#include "readdic.h"
#include "records.h"
#include "report.h"
#include "wstr.h"

enum { DEFAULT_MAX_ENTRIES = 100 };

/* A dictionary whose blocks did not fit its index, even when bound again. */
static void report_stale(yrdic_engine *engine, const DicEngineDict *dict)
{
    dic_report_file(engine, YRDIC_INDEX_STALE, DIC_OWNER_LOOKUP, DIC_MSG_TEXT_CHANGED, dict->dictPath, 0,
                    dic_change_reasons[DIC_CHANGE_BLOCK]);
}

/* The result text: the bound of the host's buffer, and room for a
 * separator line (with a longer number) after each dictionary beyond five. */
static int reserve_text(yrdic_engine *engine)
{
    if (!dic_reserve(&engine->lookupText, &engine->lookupTextSize, YRDIC_RESULT_MAX + 24 * (size_t)(engine->dictCount + 1)))
        return 0;
    engine->lookupText[0] = '\0';
    engine->lookup.resultText = engine->lookupText;
    return 1;
}

/* The start of a call that gives records: no message, no records, no text. */
static int begin_results(yrdic_engine *engine)
{
    dic_clear_message(engine);
    clear_records(engine);
    engine->mode = YRDIC_CLASSIC;
    engine->textOut = "";
    engine->textOfRecords = 0;
    if (!reserve_text(engine)) {
        engine->lookup.resultText = nullptr;
        engine->errcode = YRDIC_NO_MEMORY;
        return 0;
    }
    return 1;
}

static int end_results(yrdic_engine *engine, int code, const yrdic_record **records, int *count)
{
    if (!dic_give_results(engine) && code <= YRDIC_NOT_FOUND)
        code = engine->errcode = YRDIC_NO_MEMORY;
    if (records)
        *records = engine->records;
    if (count)
        *count = engine->recordCount;
    return code;
}

/* One dictionary's share in the call's mode, from its bound image. */
static void search_image(yrdic_engine *engine, int number, const DicEngineDict *dict, const char *word,
                         const char *following, const yrdic_options *options, const char *after)
{
    engine->recordDict = number;
    if (engine->mode == YRDIC_EXACT) {
        exact_search(&engine->lookup, dict->image, word, engine->recordCount, engine->lookup.maxEntries);
    } else if (engine->mode == YRDIC_PREFIX) {
        prefix_search(&engine->lookup, dict->image, word, after, engine->lookup.maxEntries);
    } else {
        // The programs' strategy gives the entries of the word's own
        // headword first, wherever they stand (lookup_word_full).
        engine->recordOpen = 0;
        look_up_image(engine, number, dict->image, dict->inflect && !options->noInflect, word, following,
                      engine->lookup.activeSettings.prefixFallback);
    }
}

/* The look-up of one dictionary, from its text as it is now: a share read
 * from blocks that do not fit the index is dropped, and the dictionary bound
 * again (rebuilt, when it allows that) and read once more. 0 when it cannot
 * answer; its message has been reported. */
static int look_up_bound(yrdic_engine *engine, int number, const char *word, const char *following,
                         const yrdic_options *options, const char *after)
{
    DicEngineDict *dict = &engine->dicts[number];
    for (int attempt = 1;; attempt++) {
        const DicRecordMark mark = mark_records(engine);
        if (!dict_begin_scan(engine, dict))
            return 0;
        search_image(engine, number, dict, word, following, options, after);
        if (dict_end_scan(engine, dict))
            return 1;
        rewind_records(engine, &mark);
        if (attempt == 2) {
            report_stale(engine, dict);
            return 0;
        }
    }
}

extern "C" int yrdic_lookup(yrdic_engine *engine, const char *word, const yrdic_options *options,
                            const yrdic_record **records, int *count)
{
    if (records)
        *records = nullptr;
    if (count)
        *count = 0;
    if (!engine || !word)
        return dic_misuse(engine);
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
    // Nor does one begin or end with a space but in type P, whose headword
    // is its whole line: the other layouts pass over those. In E and F, a
    // word that ends in a ',' or ';' that no field holds is looked up
    // without it ("bak," as "bak").
    // A word longer than a line is no headword of any layout: it is passed
    // on as it is, and the search finds nothing for it.
    char trimmed[DIC_LINE_BUFFER];
    const char *unspaced = given;
    size_t unseparated = 0; // the length of unspaced without a ',' or ';' and spaces that end it
    if ((options->mode == YRDIC_EXACT || options->mode == YRDIC_FULL) && strlen(given) < sizeof trimmed) {
        while (*unspaced == ' ')
            unspaced++;
        size_t length = strlen(unspaced);
        while (length && unspaced[length - 1] == ' ')
            length--;
        memcpy(trimmed, unspaced, length);
        trimmed[length] = '\0';
        unspaced = trimmed;
        unseparated = length;
        while (unseparated && (trimmed[unseparated - 1] == ' ' || trimmed[unseparated - 1] == ',' ||
                               trimmed[unseparated - 1] == ';'))
            unseparated--;
    }
    char separated[DIC_LINE_BUFFER];
    memcpy(separated, unspaced, unseparated);
    separated[unseparated] = '\0';

    engine->mode = options->mode;
    memset(&engine->lookup.activeSettings, 0, sizeof engine->lookup.activeSettings);
    engine->lookup.activeSettings.matchPhrases = options->matchPhrases != 0;
    engine->lookup.activeSettings.prefixFallback = options->prefixFallback != 0;
    engine->lookup.maxEntries = options->maxEntries > 0 ? options->maxEntries : DEFAULT_MAX_ENTRIES;
    const int dictCount = options->dicts ? options->dictCount : engine->dictCount;
    int code = YRDIC_OK;
    scan_begin_call(engine);
    for (int i = 0; i < dictCount; i++) {
        const int number = options->dicts ? options->dicts[i] : i;
        const int type = engine->dicts[number].dictType;
        const int before = engine->recordCount;
        if (!look_up_bound(engine, number, type == 'P' ? given : unspaced, following, options, after) ||
            ((type == 'E' || type == 'F') && unseparated && strcmp(separated, unspaced) != 0 &&
             engine->recordCount == before && !look_up_bound(engine, number, separated, following, options, after))) {
            code = engine->errcode != YRDIC_OK ? engine->errcode : YRDIC_UNUSABLE;
            break;
        }
    }
    scan_end_call(engine);
    if (engine->mode != YRDIC_CLASSIC && !records_text(engine)) {
        engine->lookup.resultText = nullptr;
        return end_results(engine, engine->errcode = YRDIC_NO_MEMORY, records, count);
    }
    if (code == YRDIC_OK && engine->recordCount == 0 && !engine->lookup.resultText[0])
        code = YRDIC_NOT_FOUND;
    return end_results(engine, code, records, count);
}

/* The bytes of the first n characters of UTF-8 text. */
static size_t utf8_prefix(const char *text, int n)
{
    const unsigned char *p = (const unsigned char *)text;
    for (; n > 0 && *p; n--)
        p += *p < 0xC0 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
    return (size_t)((const char *)p - text);
}

extern "C" int yrdic_longest(yrdic_engine *engine, const char *text, const yrdic_options *options,
                             const yrdic_record **records, int *count, size_t *matched)
{
    if (records)
        *records = nullptr;
    if (count)
        *count = 0;
    if (matched)
        *matched = 0;
    if (!engine || !text)
        return dic_misuse(engine);
    static const yrdic_options defaults = {};
    if (!options)
        options = &defaults;
    if (!begin_results(engine))
        return YRDIC_NO_MEMORY;
    if (options->dicts) {
        for (int i = 0; i < options->dictCount; i++)
            if (options->dicts[i] < 0 || options->dicts[i] >= engine->dictCount)
                return end_results(engine, engine->errcode = YRDIC_MISUSE, records, count);
    }
    int unwritable;
    const char *given = dic_take_word(engine, text, 0, &unwritable);
    if (!given)
        return end_results(engine, engine->errcode, records, count);

    // Where each of the first characters ends, up to a control character: in
    // the Shift-JIS looked up (ends) and in text (sources). A UTF-8 engine
    // takes the text a character at a time, so that a character Shift-JIS
    // lacks which a transliteration writes as more (ß as ss) is tried whole
    // and the match is measured in the text's own characters.
    size_t ends[YRDIC_LONGEST_CHARS], sources[YRDIC_LONGEST_CHARS];
    char joined[YRDIC_WORD_MAX + 1];
    int chars = 0;
    if (engine->flags & YRDIC_UTF8) {
        size_t at = 0;
        for (size_t from = 0; chars < YRDIC_LONGEST_CHARS && (unsigned char)text[from] >= 0x20;) {
            // The text is well-formed UTF-8: dic_take_word refused it whole otherwise.
            const size_t next = from + utf8_prefix(text + from, 1);
            char one[5];
            memcpy(one, text + from, next - from);
            one[next - from] = '\0';
            int none;
            const char *piece = dic_take_word(engine, one, 1, &none);
            if (!piece)
                return end_results(engine, engine->errcode, records, count);
            const size_t length = strlen(piece);
            if (none || at + length > YRDIC_WORD_MAX)
                break;
            memcpy(joined + at, piece, length);
            at += length;
            ends[chars] = at;
            sources[chars++] = from = next;
        }
        joined[at] = '\0';
        given = joined;
    } else {
        for (size_t at = 0; chars < YRDIC_LONGEST_CHARS && given[at] && (unsigned char)given[at] >= 0x20;) {
            at += is_sjis_lead((unsigned char)given[at]) && given[at + 1] ? 2 : 1;
            if (at > YRDIC_WORD_MAX)
                break;
            ends[chars] = sources[chars] = at;
            chars++;
        }
    }
    const int dictCount = options->dicts ? options->dictCount : engine->dictCount;
    engine->mode = YRDIC_EXACT;
    engine->lookup.maxEntries = options->maxEntries > 0 ? options->maxEntries : DEFAULT_MAX_ENTRIES;
    int code = YRDIC_OK;
    char start[YRDIC_WORD_MAX + 1];
    scan_begin_call(engine);
    for (int i = 0; i < dictCount && code == YRDIC_OK; i++) {
        DicEngineDict &dict = engine->dicts[options->dicts ? options->dicts[i] : i];
        if (!dict_begin_scan(engine, &dict))
            code = engine->errcode != YRDIC_OK ? engine->errcode : YRDIC_UNUSABLE;
    }
    for (int n = chars; n > 0 && code == YRDIC_OK && engine->recordCount == 0; n--) {
        memcpy(start, given, ends[n - 1]);
        start[ends[n - 1]] = '\0';
        for (int i = 0; i < dictCount && code == YRDIC_OK; i++) {
            const int number = options->dicts ? options->dicts[i] : i;
            DicEngineDict &dict = engine->dicts[number];
            engine->recordDict = number;
            scan_lend_text(engine, dict.text);
            lookup_japanese_forms(&engine->lookup, dict.image, start, dict.inflect, YRDIC_BY_WORD, "", engine->recordCount);
            if (!dict_end_scan(engine, &dict)) {
                // Read from a text its index was not made from: no answer.
                clear_records(engine);
                report_stale(engine, &dict);
                code = YRDIC_INDEX_STALE;
            }
        }
        if (engine->recordCount && matched)
            *matched = sources[n - 1];
    }
    scan_end_call(engine);
    if (!records_text(engine)) {
        engine->lookup.resultText = nullptr;
        return end_results(engine, engine->errcode = YRDIC_NO_MEMORY, records, count);
    }
    if (code == YRDIC_OK && engine->recordCount == 0)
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
        return dic_misuse(engine);
    if (!begin_results(engine))
        return YRDIC_NO_MEMORY;
    const char *given = dic_take_string(engine, prefix, 0);
    if (!given)
        return end_results(engine, engine->errcode, records, count);
    DicEngineDict &d = engine->dicts[dict];
    scan_begin_call(engine);
    if (!dict_begin_scan(engine, &d)) {
        scan_end_call(engine);
        return end_results(engine, engine->errcode != YRDIC_OK ? engine->errcode : (int)YRDIC_UNUSABLE,
                           records, count);
    }
    const DicIndexImage *image = d.image;
    char searchKey[DIC_KEY_SIZE + 1];
    size_t length = strlen(given);
    memset(searchKey, ' ', DIC_KEY_SIZE);
    memcpy(searchKey, given, length < (size_t)DIC_KEY_SIZE ? length : (size_t)DIC_KEY_SIZE);
    searchKey[DIC_KEY_SIZE] = '\0';
    engine->recordDict = dict;
    long start = image->numEntries ? find_start(image, searchKey, has_japanese(given)) : 0;
    for (long position = start < 0 ? 0 : start; position < (long)image->numEntries; position++) {
        int stop = 0;
        const DicIndexEntry &entry = image->entries[position];
        list_block(engine, image, given, entry.offset, entry.length, max, &stop);
        if (stop)
            break;
    }
    if (!dict_end_scan(engine, &d)) {
        // The listing came from a text its index was not made from.
        scan_end_call(engine);
        clear_records(engine);
        report_stale(engine, &d);
        return end_results(engine, YRDIC_INDEX_STALE, records, count);
    }
    scan_end_call(engine);
    return end_results(engine, engine->recordCount ? YRDIC_OK : YRDIC_NOT_FOUND, records, count);
}
