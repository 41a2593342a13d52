/*
 * The records of a look-up: what the scans found, one record an entry, in
 * the order of the result text, and the result text made from them.
 */
#ifndef YRDIC_RECORDS_H
#define YRDIC_RECORDS_H

#include <stddef.h>

#include "engine.h"

enum {
    /* The most bytes and records the store grows to for whole entries;
     * past them a look-up ends with YRDIC_CUT_RESULT. */
    DIC_STORE_LIMIT = 256 << 20,
    DIC_STORE_RECORDS = 1 << 22
};

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the engine's records and the cuts met (the start of a look-up
 * call); the store goes back to the engine's own arrays. */
void clear_records(yrdic_engine *engine);

/* Frees what the store took from the heap (yrdic_close). */
void free_records(yrdic_engine *engine);

/* Where the records, the cuts met and the result text stand, and going
 * back there: the share of a dictionary whose answers are not to be given. */
typedef struct DicRecordMark {
    int recordCount;
    size_t recordBytesUsed;
    size_t textLength;
    unsigned cuts;
} DicRecordMark;
DicRecordMark mark_records(const yrdic_engine *engine);
void rewind_records(yrdic_engine *engine, const DicRecordMark *mark);

/* Adds the record of one entry found by candidate, as DicStart's scans
 * find them: the engine's recordDict, kind YRDIC_LISTED when listed, else
 * its recordKind; headword and definition as they go into the text
 * (already cut, which cut says), reached as yrdic_reach. Writes the
 * record's line to text and returns its length. */
size_t record_entry(yrdic_engine *engine, char *text, int listed, const char *candidate,
                    const char *headword, const char *definition, unsigned cut, int reached);

/* Adds the record of one whole entry, its headword and definition the
 * given numbers of bytes (no text is written). 1 when it was kept; 0 when
 * the store is full, which adds YRDIC_CUT_RESULT to the engine's cuts. */
int record_whole(yrdic_engine *engine, int listed, const char *candidate, const char *headword,
                 size_t headwordLength, const char *definition, size_t definitionLength,
                 int reached);

/* Appends the n bytes at more to the definition of the latest record, the
 * continuation of its entry. 0 when the store is full: the record keeps
 * what it has and gets YRDIC_CUT_RESULT. */
int record_continue(yrdic_engine *engine, const char *more, size_t n);

/* Forgets the records from number from on. */
void drop_records(yrdic_engine *engine, int from);

/* Writes the line of the result text that stands for record: "■" (a
 * listed headword: "□" and a space after it) with the headword, " → ", the
 * definition and a line feed. Returns its length. DicStart's form: a
 * listed headword shows at most 500 bytes. */
size_t record_line(const yrdic_record *record, char *out);

/* The result text of the records of whole entries, in the engine's
 * lookupText: every record's line, nothing cut, and the separator line
 * after each dictionary's records; the engine's textOfRecords is set. 0
 * when memory runs out. */
int records_text(yrdic_engine *engine);

/* That text written to out from the records' strings as they are, its
 * marks and separators in Shift-JIS or (utf8) in UTF-8; returns its length.
 * records_text_size is the room it needs, its NUL counted. */
size_t records_text_size(const yrdic_engine *engine, int utf8);
size_t write_records_text(const yrdic_engine *engine, int utf8, char *out);

#ifdef __cplusplus
}
#endif

#endif
