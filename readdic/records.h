/*
 * The records of a look-up: what the scans found, one record an entry, in
 * the order of the result text, and the result text made from them.
 */
#ifndef YRDIC_RECORDS_H
#define YRDIC_RECORDS_H

#include <stddef.h>

#include "engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the engine's records (the start of a look-up call). */
void clear_records(yrdic_engine *engine);

/* Adds the record of one entry found by candidate: the engine's recordDict,
 * kind YRDIC_LISTED when listed, else its recordKind; headword and
 * definition as they go into the text (already cut). Writes the record's
 * line to text and returns its length. */
size_t record_entry(yrdic_engine *engine, char *text, int listed, const char *candidate,
                    const char *headword, const char *definition);

/* Writes the line of the result text that stands for record: "■" (a
 * listed headword: "□" and a space after it) with the headword, " → ", the
 * definition and a line feed. Returns its length. */
size_t record_line(const yrdic_record *record, char *out);

#ifdef __cplusplus
}
#endif

#endif
