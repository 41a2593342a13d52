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

/* The library's start: the module instance handle. */
void dic_process_attach(DicInstance instance);

/* Index loading (one slot). */
int load_index(yrdic_engine *engine, const char *indexPath, DicIndexImage **slot);
int check_dictionary_time(yrdic_engine *engine, const char *dictPath, DosFileTime dictTime);

/* Look-up engine. */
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
int search_index(yrdic_engine *engine, const DicIndexImage *image, const char *word,
                 const char *following, int mode, int *stop);
int scan_block(yrdic_engine *engine, const DicIndexImage *image, const char *word,
               const char *following, uint32_t offset, uint16_t length, int previousResult,
               int mode, int *stop);
/* yrdic_list's scan of one block: a record of kind YRDIC_LISTED (the whole
 * headword field, the whole definition) for each entry whose headword field
 * begins with prefix under the type's comparison, while the engine holds
 * fewer than max records. *stop is set at the first entry that sorts past
 * every such headword, at max, when the record store is full or the block
 * cannot be read. Returns the records added. */
int list_block(yrdic_engine *engine, const DicIndexImage *image, const char *prefix,
               uint32_t offset, uint16_t length, int max, int *stop);
/* Where a walk begins (-1: before the first entry): the linear pass over the
 * keys, and the same choice made by bisection where the keys are in order. */
long find_start_linear(const DicIndexImage *image, const char *searchKey, int japanese);
long find_start(const DicIndexImage *image, const char *searchKey, int japanese);
void note_key_order(DicIndexImage *image);
/* 1 when the scan can pass the line at line over without splitting it: the
 * entry there is passed over, or the word (not empty, no Japanese text)
 * sorts after its headword. 0 when the full comparison must decide. Reads
 * up to 72 bytes past the end of line, as the block buffer allows. */
int sorts_after_headword(char dictType, const char *line, const char *word);
/* Between these two calls (one DicStart) the dictionary file stays open and
 * the blocks read are kept; outside them every scan opens and reads anew. */
void scan_begin_call(yrdic_engine *engine);
void scan_end_call(yrdic_engine *engine);
/* The dictionary file dictPath opened for reading, null when it cannot be.
 * Between the two calls above it is the file that the scans then read their
 * blocks from, so that one DicStart opens the dictionary once;
 * scan_close_dictionary closes it only outside them. */
FILE *scan_open_dictionary(yrdic_engine *engine, const char *dictPath);
void scan_close_dictionary(yrdic_engine *engine, FILE *file);
/* indexPath (DIC_PATH_BUFFER bytes) = dictPath with the extension ".YRI";
 * 0 when the path does not fit the splitter. */
int index_path_of(const char *dictPath, char *indexPath);
/* DicStart's step for one dictionary, numbered dict: its index loaded into
 * *slot (a cached image is checked and kept), the word looked up into the
 * engine's resultText and records, and the separator line numbered dict + 1
 * after its share of the text when it added any. 0 when the index cannot be
 * used; its message has been reported. */
int look_up_dictionary(yrdic_engine *engine, int dict, const char *indexPath, DicIndexImage **slot,
                       int inflect, const char *word, const char *following, int prefixFallback);
void lookup_word(yrdic_engine *engine, const DicIndexImage *image, int inflect, const char *word,
                 const char *following, int prefixFallback);
int lookup_inflections(yrdic_engine *engine, const DicIndexImage *image, const char *word,
                       const char *following);
int extract_redirect(const char *text, char *redirectWord);
int ends_with(const char *text, const char *suffix);
void cut_end(char *text, int n);
int sjis_byte_part(const char *text, int n);

/* Index builder and its dialog. */
typedef enum DicBuildOutcome {
    DIC_BUILT,                 /* the index is in place, no errors */
    DIC_BUILT_WITH_ERRORS,     /* the index is in place; the log lists the errors */
    DIC_BUILD_TOO_MANY_ERRORS, /* stopped at the error limit; no index, the log stays */
    DIC_BUILD_CANCELLED,       /* no index; no message */
    DIC_BUILD_NOT_SAVED,       /* the index could not be completed or moved into place */
    DIC_BUILD_CANNOT_OPEN,     /* the dictionary cannot be opened: nothing was built */
    DIC_BUILD_CANNOT_CREATE,   /* the index cannot be created: nothing was built */
    DIC_BUILD_PATH_TOO_LONG,   /* a path does not fit: nothing was built */
    DIC_BUILD_BAD_TYPE         /* not a type with line rules: nothing was built */
} DicBuildOutcome;
/* DicMakeIndex's value for an outcome: 0 when nothing was built, else 1. */
int build_ran(DicBuildOutcome outcome);
/* The yrdic_code of an outcome. */
int build_code(DicBuildOutcome outcome);
DicBuildOutcome build_index(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                            int dictType);
void close_progress_dialog(yrdic_engine *engine);
/* Formats the message and reports it with its yrdic_code to the build's owner. */
void show_build_message(yrdic_engine *engine, int code, const char *format, ...);
intptr_t PLAT_CALLBACK progress_dialog_proc(DicWindow dialog, unsigned message, uintptr_t wParam,
                                            intptr_t lParam);

/* Popup. */
intptr_t popup_proc(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam);
int show_popup(yrdic_engine *engine, int x, int y, DicSettings *settings);

#ifdef __cplusplus
}
#endif

#endif
