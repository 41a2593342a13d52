/*
 * The look-up: what the rest of the engine uses of it. DicStart's step for
 * one dictionary (lookup_driver.h), the search of an image (index_search.h)
 * and its complete modes (complete_search.h), the programs' strategy
 * (full_strategy.h), the block scanner and the records of a look-up. The
 * strategy, the inflection rules, the entry rules and the test seam are the
 * look-up's own.
 */
#ifndef YRDIC_LOOKUP_H
#define YRDIC_LOOKUP_H

#include "block_scanner.h"
#include "complete_search.h"
#include "full_strategy.h"
#include "index_search.h"
#include "lookup_driver.h"
#include "records.h"

#endif
