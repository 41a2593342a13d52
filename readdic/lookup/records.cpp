// The records of a look-up and the result text's lines made from them.
#include <stdlib.h>
#include <string.h>

#include "cp932_utf8.h"
#include "readdic.h"
#include "records.h"
#include "texts.h"

static const char noRule[] = "";

static void use_own_store(yrdic_engine *engine)
{
    engine->records = engine->ownRecords;
    engine->recordCapacity = DIC_RECORD_MAX;
    engine->recordBytes = engine->ownRecordBytes;
    engine->recordBytesSize = DIC_RECORD_BYTES;
}

void free_records(yrdic_engine *engine)
{
    if (engine->records && engine->records != engine->ownRecords)
        free(engine->records);
    if (engine->recordBytes && engine->recordBytes != engine->ownRecordBytes)
        free(engine->recordBytes);
    use_own_store(engine);
}

void clear_records(yrdic_engine *engine)
{
    free_records(engine);
    engine->recordCount = 0;
    engine->recordBytesUsed = 0;
    engine->recordKind = YRDIC_ENTRY;
    engine->recordReach = YRDIC_BY_WORD;
    engine->recordRule = noRule;
    engine->recordOpen = 0;
    engine->cuts = 0;
}

DicRecordMark mark_records(const yrdic_engine *engine)
{
    return DicRecordMark{engine->recordCount, engine->recordBytesUsed, strlen(engine->lookup.resultText),
                         engine->cuts};
}

void rewind_records(yrdic_engine *engine, const DicRecordMark *mark)
{
    engine->recordCount = mark->recordCount;
    engine->recordBytesUsed = mark->recordBytesUsed;
    engine->lookup.resultText[mark->textLength] = '\0';
    engine->cuts = mark->cuts;
    engine->recordOpen = 0;
}

/* Room for need more bytes in the store. The records' strings move with
 * the bytes. 0 past DIC_STORE_LIMIT or when memory runs out. */
static int room_for_bytes(yrdic_engine *engine, size_t need)
{
    if (!engine->records)
        use_own_store(engine);
    size_t used = engine->recordBytesUsed;
    if (need <= engine->recordBytesSize - used)
        return 1;
    if (need > (size_t)DIC_STORE_LIMIT - used)
        return 0;
    size_t size = 2 * engine->recordBytesSize;
    if (size < used + need)
        size = used + need;
    if (size > (size_t)DIC_STORE_LIMIT)
        size = DIC_STORE_LIMIT;
    char *old = engine->recordBytes;
    char *grown = (char *)malloc(size);
    if (!grown)
        return 0;
    memcpy(grown, old, used);
    for (int i = 0; i < engine->recordCount; i++) {
        yrdic_record &r = engine->records[i];
        r.candidate = grown + (r.candidate - old);
        r.headword = grown + (r.headword - old);
        r.definition = grown + (r.definition - old);
        if (r.rule != noRule)
            r.rule = grown + (r.rule - old);
    }
    if (old != engine->ownRecordBytes)
        free(old);
    engine->recordBytes = grown;
    engine->recordBytesSize = size;
    return 1;
}

/* Room for one more record. */
static int room_for_record(yrdic_engine *engine)
{
    if (!engine->records)
        use_own_store(engine);
    if (engine->recordCount < engine->recordCapacity)
        return 1;
    if (engine->recordCapacity >= DIC_STORE_RECORDS)
        return 0;
    int capacity = 2 * engine->recordCapacity;
    yrdic_record *grown = (yrdic_record *)malloc(sizeof *grown * (size_t)capacity);
    if (!grown)
        return 0;
    memcpy(grown, engine->records, sizeof *grown * (size_t)engine->recordCount);
    if (engine->records != engine->ownRecords)
        free(engine->records);
    engine->records = grown;
    engine->recordCapacity = capacity;
    return 1;
}

/* The string's copy at the end of the store, which has room for it. */
static const char *keep(yrdic_engine *engine, const char *text, size_t n)
{
    char *copy = engine->recordBytes + engine->recordBytesUsed;
    memcpy(copy, text, n);
    copy[n] = '\0';
    engine->recordBytesUsed += n + 1;
    return copy;
}

/* Adds a record with copies of its strings; the candidate is kept once for
 * the records in a row that it found. 0 when the store is full. */
static int add_record(yrdic_engine *engine, int listed, const char *candidate, const char *headword,
                      size_t headwordLength, const char *definition, size_t definitionLength,
                      unsigned cut, int reached)
{
    const yrdic_record *last = engine->recordCount ? &engine->records[engine->recordCount - 1] : nullptr;
    int shared = last && strcmp(last->candidate, candidate) == 0;
    size_t candidateLength = shared ? 0 : strlen(candidate) + 1;
    const char *rule = engine->recordRule ? engine->recordRule : noRule;
    size_t ruleLength = rule[0] ? strlen(rule) + 1 : 0;
    if (!room_for_record(engine) ||
        !room_for_bytes(engine, candidateLength + headwordLength + definitionLength + ruleLength + 2))
        return 0;
    yrdic_record record;
    record.dict = engine->recordDict;
    record.kind = listed ? YRDIC_LISTED : engine->recordKind;
    record.candidate = shared ? engine->records[engine->recordCount - 1].candidate
                              : keep(engine, candidate, candidateLength - 1);
    record.headword = keep(engine, headword, headwordLength);
    // A rule may be made for one look-up (a chain of conjugations), so it is
    // kept too, before the definition: a continued entry's lines are joined at
    // the store's end.
    record.rule = ruleLength ? keep(engine, rule, ruleLength - 1) : noRule;
    record.definition = keep(engine, definition, definitionLength);
    record.cut = cut;
    record.reached = reached;
    engine->records[engine->recordCount++] = record;
    engine->cuts |= cut;
    return 1;
}

size_t record_line(const yrdic_record *record, char *out)
{
    int n = record->kind == YRDIC_LISTED ? plat_format(out, dic_listed_format, record->headword)
                                         : plat_format(out, dic_entry_format, record->headword);
    return (size_t)(n + plat_format(out + n, dic_definition_format, record->definition));
}

size_t record_entry(yrdic_engine *engine, char *text, int listed, const char *candidate,
                    const char *headword, const char *definition, unsigned cut, int reached)
{
    if (add_record(engine, listed, candidate, headword, strlen(headword), definition,
                   strlen(definition), cut, reached))
        return record_line(&engine->records[engine->recordCount - 1], text);
    engine->cuts |= YRDIC_CUT_RESULT;
    yrdic_record record = {};
    record.kind = listed ? YRDIC_LISTED : engine->recordKind;
    record.headword = headword;
    record.definition = definition;
    return record_line(&record, text);
}

int record_whole(yrdic_engine *engine, int listed, const char *candidate, const char *headword,
                 size_t headwordLength, const char *definition, size_t definitionLength,
                 int reached)
{
    if (add_record(engine, listed, candidate, headword, headwordLength, definition,
                   definitionLength, 0, reached))
        return 1;
    engine->cuts |= YRDIC_CUT_RESULT;
    return 0;
}

int record_continue(yrdic_engine *engine, const char *more, size_t n)
{
    if (!room_for_bytes(engine, n)) {
        engine->records[engine->recordCount - 1].cut |= YRDIC_CUT_RESULT;
        engine->cuts |= YRDIC_CUT_RESULT;
        return 0;
    }
    // The definition is the last string of the store: its NUL moves on.
    char *end = engine->recordBytes + engine->recordBytesUsed - 1;
    memcpy(end, more, n);
    end[n] = '\0';
    engine->recordBytesUsed += n;
    return 1;
}

void drop_records(yrdic_engine *engine, int from)
{
    if (from >= engine->recordCount)
        return;
    const yrdic_record &first = engine->records[from];
    int shared = from > 0 && engine->records[from - 1].candidate == first.candidate;
    engine->recordBytesUsed = (size_t)((shared ? first.headword : first.candidate) - engine->recordBytes);
    engine->recordCount = from;
}

// The marks of a line of the result text ("■", "□" and " → ") in either encoding.
struct LineMarks {
    const char *entry, *listed, *arrow;
};
static const LineMarks sjisMarks = {"\x81\xA1", "\x81\xA0", " \x81\xA8 "};
static const LineMarks utf8Marks = {"\xE2\x96\xA0", "\xE2\x96\xA1", " \xE2\x86\x92 "};

static char *put(char *out, const char *text, size_t n)
{
    memcpy(out, text, n);
    return out + n;
}

size_t records_text_size(const yrdic_engine *engine, int utf8)
{
    const size_t marks = utf8 ? 3 + 5 : 2 + 4, separator = utf8 ? CP932_TO_UTF8_MAX(DIC_SEPARATOR_MAX) : DIC_SEPARATOR_MAX;
    size_t size = 1;
    for (int i = 0; i < engine->recordCount; i++) {
        const yrdic_record &r = engine->records[i];
        size += marks + strlen(r.headword) + 1 + strlen(r.definition) + 1 + separator;
    }
    return size;
}

size_t write_records_text(const yrdic_engine *engine, int utf8, char *out)
{
    const LineMarks &marks = utf8 ? utf8Marks : sjisMarks;
    char *const start = out;
    for (int i = 0; i < engine->recordCount; i++) {
        const yrdic_record &r = engine->records[i];
        const int listed = r.kind == YRDIC_LISTED;
        const char *mark = listed ? marks.listed : marks.entry;
        out = put(out, mark, strlen(mark));
        out = put(out, r.headword, strlen(r.headword));
        if (listed)
            *out++ = ' ';
        out = put(out, marks.arrow, strlen(marks.arrow));
        out = put(out, r.definition, strlen(r.definition));
        *out++ = '\n';
        if (i + 1 == engine->recordCount || engine->records[i + 1].dict != r.dict) {
            char separator[32];
            const size_t n = (size_t)plat_format(separator, dic_separator_format, r.dict + 1);
            if (utf8)
                out += cp932_to_utf8(separator, n, out, CP932_TO_UTF8_MAX(n) + 1, nullptr);
            else
                out = put(out, separator, n);
        }
    }
    *out = '\0';
    return (size_t)(out - start);
}

int records_text(yrdic_engine *engine)
{
    if (!dic_reserve(&engine->lookupText, &engine->lookupTextSize, records_text_size(engine, 0)))
        return 0;
    write_records_text(engine, 0, engine->lookupText);
    engine->lookup.resultText = engine->lookupText;
    engine->textOfRecords = 1;
    return 1;
}
