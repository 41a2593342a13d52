/*
 * The library's chief header: the index file records, the in-memory index
 * image and the operations of the look-up engine, the index builder and the
 * popup. Their state is the engine object (engine.h).
 */
#ifndef YRDIC_READDIC_H
#define YRDIC_READDIC_H

#include <stdint.h>

#include "platform.h"
#include "yrdic.h"
#include "yrdic_engine.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "index files are read and written as little-endian records"
#endif

enum {
    DIC_MAGIC_SIZE = 16,
    DIC_HEADER_SIZE = 329,
    DIC_DATA_OFFSET = 1024,
    DIC_MIN_DATA_OFFSET = 256,
    DIC_MAX_DATA_OFFSET = 4095,
    DIC_ENTRY_SIZE = 12,
    DIC_KEY_SIZE = 6,
    DIC_PATH_FIELD = 270,
    DIC_BLOCK_THRESHOLD = 11264,
    DIC_BLOCK_LIMIT = 16384,
    DIC_IMAGE_SLACK = 719,
    DIC_PATH_BUFFER = 272,
    DIC_SEARCH_BUFFER = 280,
    DIC_TEXT_LIMIT = 40960,
    DIC_MAX_WALK = 20
};

/* The caption of every message box the library shows: "ルクシオ". */
extern const char dic_caption[];

/* "YR DicIndex    " and 0x1A. */
extern const char dic_magic[DIC_MAGIC_SIZE];

/* The separator line after each dictionary's share of the result text,
 * "　〓〓〓 %d 〓〓〓\n", and the most bytes it takes. */
extern const char dic_separator_format[];
enum { DIC_SEPARATOR_MAX = 18 };

#pragma pack(push, 1)
typedef struct DicIndexHeader {
    char magic[DIC_MAGIC_SIZE];
    uint16_t dataOffset;
    uint32_t blockThreshold;
    char dictType;
    uint32_t dictTime; /* DosFileTime */
    char reserved[32];
    char dictPath[DIC_PATH_FIELD];
} DicIndexHeader;

typedef struct DicIndexEntry {
    uint32_t offset;
    char key[DIC_KEY_SIZE];
    uint16_t length;
} DicIndexEntry;

/* How far an image's keys are in order, noted by the first search of the
 * image so that searches can bisect them; all zero until then. */
typedef struct DicKeyOrder {
    uint8_t noted;
    uint8_t typeOrder;      /* no key sorts below the one before it under the type's comparison */
    uint16_t japaneseBound; /* the keys' first two bytes rise, as far as the Japanese rule can
                               tell, for every word whose first two bytes sort above this */
} DicKeyOrder;

/* One index file in memory: a single zero-filled heap block of
 * (index file size + DIC_IMAGE_SLACK) bytes. */
typedef struct DicIndexImage {
    DicIndexHeader header;
    char indexPath[DIC_PATH_FIELD];
    uint32_t numEntries;
    uint32_t indexTime; /* DosFileTime */
    DicKeyOrder keyOrder;
    DicIndexEntry entries[1];
} DicIndexImage;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(DicIndexHeader) == DIC_HEADER_SIZE, "header layout");
static_assert(sizeof(DicIndexEntry) == DIC_ENTRY_SIZE, "entry layout");
static_assert(offsetof(DicIndexHeader, dictTime) == 23, "header layout");
static_assert(offsetof(DicIndexHeader, dictPath) == 59, "header layout");
static_assert(offsetof(DicIndexImage, entries) <= DIC_MIN_DATA_OFFSET + DIC_IMAGE_SLACK,
              "the entry area fits the image's block");
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* How a search takes its word (the values are those the strategy passes). */
typedef enum DicSearchMode {
    DIC_MODE_PREFIX = 0, /* the fallback: also list headwords that begin with the word */
    DIC_MODE_MATCH = 1   /* only the entries whose headword matches the word */
} DicSearchMode;
/* What a search or a block scan found; a block's result is passed on to the
 * scan of the next block, where it is compared. */
typedef enum DicFound {
    DIC_FOUND_NOTHING = 0,
    DIC_FOUND_ENTRIES = 1, /* matching entries (and perhaps listed headwords after them) */
    DIC_FOUND_LISTED = 2   /* headwords listed, no matching entry */
} DicFound;

#ifdef __cplusplus
}
#endif

#endif
