// Text between a program and an engine: Shift-JIS as it is, UTF-8 through
// the one conversion module.
#include <stdlib.h>
#include <string.h>

#include "cp932_utf8.h"
#include "engine.h"
#include "lookup/records.h"
#include "readdic.h"
#include "translit.h"

// Carries text across the engine's boundary: paths and strings come in, look-up results go out.
// Without YRDIC_UTF8 the bytes pass unconverted; with it, input becomes Shift-JIS and results
// become UTF-8. Converted strings and results lie in buffers that the engine keeps and reuses, so
// a pointer handed out lasts only until its buffer is next filled.
int dic_take_text(yrdic_engine *engine, const char *text, char *out, size_t size)
{
    size_t length = strlen(text);
    if (!(engine->flags & YRDIC_UTF8)) {
        // The NUL needs a byte too: with size 260, 259 bytes fit and 260 are refused.
        if (length >= size)
            return YRDIC_PATH_TOO_LONG;
        memcpy(out, text, length + 1);
        return YRDIC_OK;
    }
    Cp932Issues issues;
    size_t n = utf8_to_cp932(text, length, out, size, &issues);
    if (issues.malformed || issues.unmappable)
        return YRDIC_BAD_ENCODING;
    return n < size ? YRDIC_OK : YRDIC_PATH_TOO_LONG;
}

int dic_reserve(char **buffer, size_t *capacity, size_t size)
{
    if (*capacity >= size)
        return 1;
    char *grown = (char *)realloc(*buffer, size);
    if (!grown)
        return 0;
    *buffer = grown;
    *capacity = size;
    return 1;
}

const char *dic_take_string(yrdic_engine *engine, const char *text, int slot)
{
    if (!(engine->flags & YRDIC_UTF8))
        return text;
    size_t length = strlen(text);
    if (!dic_reserve(&engine->taken[slot], &engine->takenSize[slot], UTF8_TO_CP932_MAX(length) + 1)) {
        engine->errcode = YRDIC_NO_MEMORY;
        return nullptr;
    }
    Cp932Issues issues;
    utf8_to_cp932(text, length, engine->taken[slot], engine->takenSize[slot], &issues);
    if (issues.malformed || issues.unmappable) {
        engine->errcode = YRDIC_BAD_ENCODING;
        return nullptr;
    }
    return engine->taken[slot];
}

/* The word text (length bytes of UTF-8) transliterated (translit.h) and in
 * Shift-JIS in the engine's slot: 1 when every character then has a form,
 * 0 (the slot unchanged but for its size) when one has none or memory runs out. */
static int transliterate_word(yrdic_engine *engine, const char *text, size_t length, int slot)
{
    TranslitCounts counts;
    size_t n = translit_for_cp932(text, length, nullptr, 0, &counts);
    if (counts.noRule || !counts.transliterated)
        return 0;
    char *plain = (char *)malloc(n + 1);
    if (!plain)
        return 0;
    translit_for_cp932(text, length, plain, n + 1, nullptr);
    int ok = dic_reserve(&engine->taken[slot], &engine->takenSize[slot], UTF8_TO_CP932_MAX(n) + 1);
    if (ok) {
        Cp932Issues issues;
        utf8_to_cp932(plain, n, engine->taken[slot], engine->takenSize[slot], &issues);
        ok = !issues.unmappable && !issues.malformed;
    }
    free(plain);
    return ok;
}

const char *dic_take_word(yrdic_engine *engine, const char *text, int slot, int *unwritable)
{
    *unwritable = 0;
    if (!(engine->flags & YRDIC_UTF8))
        return text;
    size_t length = strlen(text);
    if (!dic_reserve(&engine->taken[slot], &engine->takenSize[slot], UTF8_TO_CP932_MAX(length) + 1)) {
        engine->errcode = YRDIC_NO_MEMORY;
        return nullptr;
    }
    Cp932Issues issues;
    utf8_to_cp932(text, length, engine->taken[slot], engine->takenSize[slot], &issues);
    if (issues.malformed) {
        engine->errcode = YRDIC_BAD_ENCODING;
        return nullptr;
    }
    // A character Shift-JIS cannot write is transliterated as the converter
    // writes it (Straße as Strasse), where a rule gives it a form.
    if (issues.unmappable && transliterate_word(engine, text, length, slot))
        return engine->taken[slot];
    // Otherwise it is never looked up as '?': the text is what comes before it.
    if (issues.unmappable) {
        *unwritable = 1;
        utf8_to_cp932(text, issues.firstUnmappable, engine->taken[slot], engine->takenSize[slot], nullptr);
    }
    return engine->taken[slot];
}

/* Converts text to UTF-8 at *at and moves *at past it and its NUL; *clean
 * is cleared when the text holds a sequence that is no character. */
static const char *give(const char *text, char **at, const char *end, int *clean)
{
    char *out = *at;
    Cp932Issues issues;
    size_t n = cp932_to_utf8(text, strlen(text), out, (size_t)(end - out), &issues);
    if (issues.malformed)
        *clean = 0;
    *at += n + 1;
    return out;
}

int dic_give_results(yrdic_engine *engine)
{
    const char *text = engine->lookup.resultText ? engine->lookup.resultText : "";
    engine->textOut = text;
    if (!(engine->flags & YRDIC_UTF8))
        return 1;
    size_t textLength = strlen(text);
    size_t size = CP932_TO_UTF8_MAX(engine->recordBytesUsed + textLength) + 1;
    if (!dic_reserve(&engine->converted, &engine->convertedSize, size)) {
        engine->textOut = "";
        engine->recordCount = 0;
        return 0;
    }
    char *at = engine->converted, *end = engine->converted + engine->convertedSize;
    const char *candidate = nullptr, *givenCandidate = nullptr;
    int clean = 1, unused = 1;
    for (int i = 0; i < engine->recordCount; i++) {
        yrdic_record &record = engine->records[i];
        // Records in a row share their candidate's one copy.
        if (record.candidate != candidate) {
            candidate = record.candidate;
            givenCandidate = give(candidate, &at, end, &unused);
        }
        record.candidate = givenCandidate;
        record.headword = give(record.headword, &at, end, &clean);
        record.definition = give(record.definition, &at, end, &clean);
        if (record.rule[0])
            record.rule = give(record.rule, &at, end, &unused);
    }
    // A text made of the records' lines is made again of their converted
    // strings, so that each is converted once. Where a string holds a
    // sequence that is no character, the text is converted as a whole: a
    // lead byte at a string's end takes the byte after it there.
    if (engine->textOfRecords && clean) {
        write_records_text(engine, 1, at);
        engine->textOut = at;
        return 1;
    }
    engine->textOut = give(text, &at, end, &unused);
    return 1;
}
