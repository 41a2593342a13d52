// The plain-steps block scanner that the scanner target compares with.
#ifndef YRDIC_FUZZ_REFERENCE_SCANNER_H
#define YRDIC_FUZZ_REFERENCE_SCANNER_H

#include "engine.h"
#include "readdic.h"

// scan_block's contract, read and scanned step by step.
int reference_scan_block(yrdic_engine *engine, const DicIndexImage *image, const char *word, const char *following,
                         uint32_t offset, uint16_t length, int previousResult, int mode, int *stop);

#endif
