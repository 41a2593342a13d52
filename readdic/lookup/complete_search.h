/*
 * The complete look-ups of programs: the entries of one headword, and the
 * headwords that begin with a word, found by bisection over the whole index
 * and gathered as whole records.
 */
#ifndef YRDIC_COMPLETE_SEARCH_H
#define YRDIC_COMPLETE_SEARCH_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Adds to the engine's records (its recordDict, kind YRDIC_ENTRY, reached
 * YRDIC_BY_WORD, candidate word) every entry of image whose headword (as
 * line_headword cuts it) equals word under the type's comparison, whole
 * and with its continuation lines joined; in types E and F a word that
 * holds ',' or ';' is compared with the entry's whole headword field, and
 * one that holds ':' with the line up to the ':' after it ("ratio 1:2",
 * the record's headword, in "■ratio 1:2 : x"). The records from number
 * known on are entries found already: an entry equal to one of them
 * (headword and definition, each counted once) is not added again. At most max are
 * added; YRDIC_CUT_MAX joins the engine's cuts when more are left. Returns
 * the records added. */
int exact_search(DicLookupCall *call, const DicIndexImage *image, const char *word, int known,
                 int max);

/* Adds to the engine's records, as kind YRDIC_LISTED (reached
 * YRDIC_BY_PREFIX, candidate prefix), the entries of image whose headword
 * begins with prefix under the type's comparison, in file order, whole, at
 * most max of them; with after (not null), only those after the entries
 * whose headword field is after (or, when there is none, whose headword
 * sorts after it). The records of one headword are not split between
 * pages unless they alone are more than max. YRDIC_CUT_MAX joins the
 * engine's cuts when more entries follow. Returns the records added. */
int prefix_search(DicLookupCall *call, const DicIndexImage *image, const char *prefix,
                  const char *after, int max);

#ifdef __cplusplus
}
#endif

#endif
