// Text between a program and an engine: Shift-JIS as it is, UTF-8 through
// the one conversion module.
#include <stdlib.h>
#include <string.h>

#include "cp932_utf8.h"
#include "engine.h"
#include "readdic.h"

int dic_take_text(yrdic_engine *engine, const char *text, char *out, size_t size)
{
    size_t length = strlen(text);
    if (!(engine->flags & YRDIC_UTF8)) {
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

/* buffer holds at least size bytes; 0 when memory runs out. */
static int reserve(char **buffer, size_t *capacity, size_t size)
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
    if (!reserve(&engine->taken[slot], &engine->takenSize[slot], UTF8_TO_CP932_MAX(length) + 1)) {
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

const char *dic_take_word(yrdic_engine *engine, const char *text, int slot, int *unwritable)
{
    *unwritable = 0;
    if (!(engine->flags & YRDIC_UTF8))
        return text;
    size_t length = strlen(text);
    if (!reserve(&engine->taken[slot], &engine->takenSize[slot], UTF8_TO_CP932_MAX(length) + 1)) {
        engine->errcode = YRDIC_NO_MEMORY;
        return nullptr;
    }
    Cp932Issues issues;
    utf8_to_cp932(text, length, engine->taken[slot], engine->takenSize[slot], &issues);
    if (issues.malformed) {
        engine->errcode = YRDIC_BAD_ENCODING;
        return nullptr;
    }
    // A character Shift-JIS cannot write is never looked up as '?': the
    // text is what comes before it.
    if (issues.unmappable) {
        *unwritable = 1;
        utf8_to_cp932(text, issues.firstUnmappable, engine->taken[slot], engine->takenSize[slot], nullptr);
    }
    return engine->taken[slot];
}

/* Converts text to UTF-8 at *at and moves *at past it and its NUL. */
static const char *give(const char *text, char **at, const char *end)
{
    char *out = *at;
    size_t n = cp932_to_utf8(text, strlen(text), out, (size_t)(end - out), nullptr);
    *at += n + 1;
    return out;
}

int dic_give_results(yrdic_engine *engine)
{
    const char *text = engine->resultText ? engine->resultText : "";
    engine->textOut = text;
    if (!(engine->flags & YRDIC_UTF8))
        return 1;
    size_t textLength = strlen(text);
    size_t size = CP932_TO_UTF8_MAX(engine->recordBytesUsed + textLength) + 1;
    if (!reserve(&engine->converted, &engine->convertedSize, size)) {
        engine->textOut = "";
        engine->recordCount = 0;
        return 0;
    }
    char *at = engine->converted, *end = engine->converted + engine->convertedSize;
    const char *candidate = nullptr, *givenCandidate = nullptr;
    for (int i = 0; i < engine->recordCount; i++) {
        yrdic_record &record = engine->records[i];
        // Records in a row share their candidate's one copy.
        if (record.candidate != candidate) {
            candidate = record.candidate;
            givenCandidate = give(candidate, &at, end);
        }
        record.candidate = givenCandidate;
        record.headword = give(record.headword, &at, end);
        record.definition = give(record.definition, &at, end);
        if (record.rule[0])
            record.rule = give(record.rule, &at, end);
    }
    engine->textOut = give(text, &at, end);
    return 1;
}
