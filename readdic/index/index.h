/*
 * The index: what the rest of the engine uses of it. Building an index from
 * a dictionary's text (index_builder.h), loading and checking one
 * (index_loader.h), binding a program's dictionary to its text and index
 * (dict_binding.h), the line reader and the types' sort rules. The writer,
 * the headword scan and the sort check are the builder's own.
 */
#ifndef YRDIC_INDEX_H
#define YRDIC_INDEX_H

#include "dict_binding.h"
#include "index_builder.h"
#include "index_loader.h"
#include "line_reader.h"
#include "sort_rules.h"

#endif
