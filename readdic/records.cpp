// The records of a look-up and the result text's lines made from them.
#include <string.h>

#include "readdic.h"
#include "records.h"

// Entries found by a look-up are copied into two fixed areas of the engine, an array of records
// and a byte store that holds their strings, and each is also formatted as a line of the result
// text. clear_records must come before the first record_entry of a look-up: it only resets the
// counters, so strings from the look-up before stay in place until new ones overwrite them.
// Records point into the byte store and own nothing.
void clear_records(yrdic_engine *engine)
{
    engine->recordCount = 0;
    engine->recordBytesUsed = 0;
    engine->recordKind = YRDIC_ENTRY;
}

/* The string's copy in the record store; null when it is full, which the
 * store's size rules out for the scans' records. */
static const char *keep(yrdic_engine *engine, const char *text)
{
    size_t n = strlen(text) + 1;
    if (n > DIC_RECORD_BYTES - engine->recordBytesUsed)
        return nullptr;
    char *copy = engine->recordBytes + engine->recordBytesUsed;
    memcpy(copy, text, n);
    engine->recordBytesUsed += n;
    return copy;
}

size_t record_line(const yrdic_record *record, char *out)
{
    // n counts the bytes of the first part, and the second part is written right behind it, over
    // its NUL.
    int n = record->kind == YRDIC_LISTED ? plat_format(out, "□%.500s ", record->headword)
                                         : plat_format(out, "■%s", record->headword);
    return (size_t)(n + plat_format(out + n, " → %s\n", record->definition));
}

size_t record_entry(yrdic_engine *engine, char *text, int listed, const char *candidate,
                    const char *headword, const char *definition)
{
    yrdic_record record;
    record.dict = engine->recordDict;
    record.kind = listed ? YRDIC_LISTED : engine->recordKind;
    const yrdic_record *last = engine->recordCount ? &engine->records[engine->recordCount - 1] : nullptr;
    size_t mark = engine->recordBytesUsed;
    // Neighbouring entries found by the same candidate share one stored copy; only the latest
    // record is compared.
    record.candidate = last && strcmp(last->candidate, candidate) == 0 ? last->candidate
                                                                      : keep(engine, candidate);
    record.headword = keep(engine, headword);
    record.definition = keep(engine, definition);
    // With either area full, the strings just stored are given back and no record is added, but
    // the line is still made from the caller's own strings. A null candidate does no harm there,
    // since record_line does not read it.
    if (engine->recordCount == DIC_RECORD_MAX || !record.candidate || !record.headword ||
        !record.definition) {
        engine->recordBytesUsed = mark;
        record.headword = headword;
        record.definition = definition;
        return record_line(&record, text);
    }
    engine->records[engine->recordCount++] = record;
    return record_line(&record, text);
}
