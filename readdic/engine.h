/*
 * The engine object: everything the look-up engine, the index builder and
 * the popup change as they run. One engine is used by one thread at a time;
 * engines share nothing, so different threads may use different engines at
 * once. The five exports work on the default engine.
 *
 * An engine is a plain block of fixed-size buffers, allocated zero-filled:
 * the large buffers are touched only by the work that needs them.
 */
#ifndef YRDIC_ENGINE_STATE_H
#define YRDIC_ENGINE_STATE_H

#include <stdint.h>
#include <stdio.h>

#include "index/line_reader.h"
#include "readdic.h"
#include "yrdic_engine.h"

enum {
    /* The quick pass compares the first DIC_QUICK_BYTES bytes of a headword
     * field with the word, eight at a time, so it may read that far past the
     * block. */
    DIC_QUICK_BYTES = 64,
    DIC_CACHED_BLOCKS = 4,
    DIC_KEPT_LINE_STARTS = 1024,
    DIC_LINE_BUFFER = 4096,
    DIC_HEADWORD_BUFFER = 512,
    DIC_WRITE_BUFFER = 32768,
    DIC_TEMP_SUFFIX = 5, /* ".tmp" and its NUL */
    DIC_TEMP_ROOM = 1 + PLAT_UNIQUE_SUFFIX, /* the longer of that and "." with a unique name */
    DIC_LOG_LINE = DIC_PATH_BUFFER + DIC_HEADWORD_BUFFER + DIC_LINE_BUFFER + 64,
    /* A message is one formatted piece (plat_format's bound), three times
     * that in UTF-8. */
    DIC_MESSAGE_MAX = 3 * 1024,
    /* Every record takes at least 7 bytes of the result text ("■", " → ",
     * the line feed), its headword and definition no more than their text;
     * a candidate is kept once for the records in a row that it found. */
    DIC_RECORD_MAX = YRDIC_RESULT_MAX / 7 + 1,
    DIC_RECORD_BYTES = YRDIC_RESULT_MAX + DIC_RECORD_MAX * (YRDIC_WORD_MAX + 1)
};

/* A dictionary that a program added to its engine. Its image answers for
 * the text that text holds: dictPath opened when the dictionary was added
 * (and again when it was found changed), never the file that the index's
 * header names. textStamp is that text's stamp when the image was bound to
 * it, indexStamp that of the index file the image was read from. */
typedef struct DicEngineDict {
    char dictPath[DIC_PATH_BUFFER];  /* Shift-JIS */
    char indexPath[DIC_PATH_BUFFER]; /* the index in use: beside the text or in the cache folder */
    char givenPath[3 * DIC_PATH_BUFFER]; /* as given to yrdic_add */
    char givenIndexPath[3 * DIC_PATH_BUFFER]; /* indexPath in the engine's encoding, made with it */
    int dictType;
    int inflect;
    int autobuild; /* added with YRDIC_AUTOBUILD: rebuilt when found stale */
    DicIndexImage *image;
    FILE *text;
    PlatFileStamp textStamp;
    PlatFileStamp indexStamp;
    int stale;         /* found changed (a stamp, or a block that does not match the image) */
    int64_t checkedAt; /* plat_clock_ms of the latest check of textStamp */
    int checked;       /* a check has been made at checkedAt */
} DicEngineDict;

/* The quick pass of a line was decided without looking at the word. */
enum { DIC_QUICK_ANY_WORD = 0xFF };

/* A block as read from the dictionary; the scan writes into the engine's
 * blockBuffer only, and the walks that read a kept block where it is put
 * back each byte they change at once, so a block found here again is what
 * the file holds. The
 * starts of its first lines are kept as the scans find them, so that a later
 * scan passes those lines without looking for their ends. The quick pass of
 * a line depends only on the line, the type and the word's bytes up to where
 * it was decided: for the first quickLines lines, which the quick pass passed
 * for quickWord (of type quickType), quickDecided holds that place, and a
 * later word that shares quickWord's bytes beyond it passes the line too. */
typedef struct DicCachedBlock {
    int filled;
    uint32_t offset;
    uint16_t length;
    int lineStarts;
    uint16_t lineStart[DIC_KEPT_LINE_STARTS];
    int quickLines;
    char quickType;
    unsigned char quickWord[DIC_QUICK_BYTES + 8];
    uint8_t quickDecided[DIC_KEPT_LINE_STARTS];
    /* The byte before the block (read with it from a lent text), the block,
     * its zero byte, and room for the quick pass's reads past that. */
    char text[1 + DIC_BLOCK_LIMIT + 1 + DIC_QUICK_BYTES];
} DicCachedBlock;

/* The strategy looks several forms of a word up in the same few blocks, so
 * within one look-up call the dictionary file stays open and the blocks read
 * are kept. Nothing of it outlives the call: no file stays open between
 * calls. */
typedef struct DicScanCall {
    int active;
    FILE *file;
    /* file is an engine dictionary's text, lent for its scans (never closed
     * here); every block read from it is checked against the image, and one
     * that does not match sets mismatch and is not scanned. */
    int borrowed;
    int mismatch;
    char dictPath[DIC_PATH_FIELD];
    DicCachedBlock blocks[DIC_CACHED_BLOCKS];
    int nextBlock;
    /* The kept block whose bytes the call's blockBuffer holds (null when
     * none), and the bytes [changedFrom, changedTo) of it that the scans have
     * changed since they were copied there: only these need copying again
     * for the next scan of that block. */
    DicCachedBlock *held;
    size_t changedFrom, changedTo;
} DicScanCall;

/* The index stream of a build. A failed write is remembered and fails the close. */
typedef struct DicIndexWriter {
    FILE *file;
    size_t used;
    int failed;
    unsigned char data[DIC_WRITE_BUFFER];
} DicIndexWriter;

/* For tests only; null in production. When set, it is called instead of
 * search_index for every look-up of the strategy and the inflection rules,
 * and its value is the look-up's result. */
typedef int (*DicLookupHook)(struct DicLookupCall *call, const DicIndexImage *image, const char *word,
                             const char *following, int mode);

/* One look-up call (DicStart's, or a program's yrdic_lookup): what it runs
 * with and what it finds, set up afresh by each call and read by the work it
 * does; the names are those of its steps. The engine holds the one in use,
 * so that its buffers cost no allocation per call; between calls it keeps
 * only what the popup shows of DicStart's latest (the settings' colours and
 * offset, the host's resultText). */
typedef struct DicLookupCall {
    /* The engine that holds the call (set by dic_engine_start), for what
     * outlasts the call: its records, messages and dictionaries. */
    yrdic_engine *engine;
    DicSettings activeSettings;
    char *resultText;
    int maxEntries;
    int entryCount;
    int redirect;
    /* The scanner: the call's file and kept blocks, and the block scanned,
     * always followed by at least one zero byte. */
    DicScanCall callCache;
    char blockBuffer[DIC_BLOCK_LIMIT + 1 + DIC_QUICK_BYTES];
    /* The headword of a line of blockBuffer, cut as the builder cuts it. */
    char entryHeadword[DIC_BLOCK_LIMIT + 1];
} DicLookupCall;

/* One index build (DicMakeIndex's, yrdic_build's, or yrdic_add's): its
 * buffers and its progress, used by the builder's steps through the run.
 * lineBuffer: the current line (type P: the pair's first line); the
 * dictionary's full path while the header is made; the report at the end.
 * prevHeadword: the sort form of the latest headword that was checked.
 * lastPercent is the latest percent passed to the watcher (-1 before the
 * first), pumpCounter the lines since the watcher's pump was last called.
 * The engine holds the one in use, so that its buffers cost no allocation
 * per build; yrdic_each_headword reads its lines with the same buffers. */
typedef struct DicBuildRun {
    char lineBuffer[DIC_LINE_BUFFER];
    char secondLineBuffer[DIC_LINE_BUFFER];
    char prevHeadword[DIC_HEADWORD_BUFFER];
    DicLineReader dictReader;
    char tempPath[DIC_LINE_BUFFER + DIC_TEMP_ROOM];
    char logLine[DIC_LOG_LINE];
    DicIndexWriter indexOut;
    int lastPercent;
    int pumpCounter;
} DicBuildRun;

/* The windows of the default engine, which the window system's procedures
 * reach without a call: the popup and the window procedure it had before it
 * was subclassed, and while DicMakeIndex runs, the owner it disabled and
 * its progress dialog. Other engines leave it zero. */
typedef struct DicWindowHost {
    DicWindow popup;
    DicWindowProc popupBaseProc;
    DicWindow buildOwner;
    DicWindow progressDialog;
    /* Set while a build runs whose progress dialog could not be created:
     * then a missing dialog means no dialog rather than a cancel, and the
     * build runs to its end. */
    int buildWithoutDialog;
} DicWindowHost;

struct yrdic_engine {
    DicInstance instance;
    DicIndexImage *image[YRDIC_SLOTS];
    DicLookupHook lookupHook;
    int started; /* dic_engine_start has run */

    /* The default engine's: messages in message boxes, a build's progress in
     * its dialog, the thread's messages pumped while it runs. Other engines
     * touch no window. */
    int windowed;
    unsigned flags; /* of yrdic_open */
    yrdic_reporter reporter;
    void *reporterContext;
    /* The latest message of the latest call (yrdic_errcode, yrdic_message),
     * in the engine's encoding. */
    int errcode;
    int syserr; /* the errno behind it; 0 when none */
    char message[DIC_MESSAGE_MAX];
    int muted; /* messages are kept, not shown or passed on: a quiet probe */
    int buildErrors; /* the errors of the latest build that wrote an index */
    /* The stamp of the text that the latest build read, the same before and
     * after reading it (a program's builds check that). */
    PlatFileStamp buildStamp;
    int checkInterval; /* yrdic_set_check_interval's milliseconds */

    /* A program's dictionaries, and the buffers of its look-ups: the result
     * text, and for a YRDIC_UTF8 engine the converted strings and the
     * program's text converted in. */
    DicEngineDict *dicts;
    int dictCount;
    char *lookupText;
    size_t lookupTextSize;
    char *converted;
    size_t convertedSize;
    const char *textOut; /* what yrdic_text gives */
    int textOfRecords;   /* the result text is made of the records' lines (records_text) */
    char *taken[3];
    size_t takenSize[3];

    /* The records of the latest look-up, in the order of the result text;
     * their strings lie in recordBytes. The store is the engine's own
     * arrays, which DicStart's look-ups never outgrow, until a look-up of
     * whole entries needs more: then it moves to the heap, growing up to
     * DIC_STORE_LIMIT bytes (records.h). recordDict, recordKind and
     * recordReach describe what the scans find now. */
    int recordCount;
    int recordCapacity;
    size_t recordBytesUsed;
    size_t recordBytesSize;
    yrdic_record *records;
    char *recordBytes;
    int recordDict;
    int recordKind;
    int recordReach;
    const char *recordRule; /* the rule of what the scans find now; "" for none */
    /* The mode of the latest look-up (yrdic_mode), the YRDIC_CUT_* flags
     * it has met, and, for whole entries, that the latest record's line
     * was full, so that the next line of the same headword continues it. */
    int mode;
    unsigned cuts;
    int recordOpen;
    yrdic_record ownRecords[DIC_RECORD_MAX];
    char ownRecordBytes[DIC_RECORD_BYTES];

    /* The look-up call that runs, or for the popup the latest of DicStart. */
    DicLookupCall lookup;

    /* The build that runs (or ran last), and the windows of the default
     * engine. */
    DicBuildRun build;
    DicWindowHost host;
};

#ifdef __cplusplus
extern "C" {
#endif

/* The library's start: the module instance handle, for the default engine. */
void dic_process_attach(DicInstance instance);

/* Gives a zero-filled engine the values its state starts from. */
void dic_engine_start(yrdic_engine *engine);

/* Copies a string from a program (in the engine's encoding) into out, of
 * size bytes, in Shift-JIS. YRDIC_OK, YRDIC_BAD_ENCODING for UTF-8 that does
 * not convert, or YRDIC_PATH_TOO_LONG when it does not fit. */
int dic_take_text(yrdic_engine *engine, const char *text, char *out, size_t size);

/* A program's text in Shift-JIS: text itself, or for a YRDIC_UTF8 engine
 * its conversion in the engine's buffer slot (0, 1 or 2), valid until the next
 * call that converts into that slot. Null when it does not convert (or
 * memory runs out); the engine's errcode then says which. */
const char *dic_take_string(yrdic_engine *engine, const char *text, int slot);

/* A program's word or other text to look up, in Shift-JIS, as
 * dic_take_string gives it (slot 0, 1 or 2), but for the characters that
 * Shift-JIS has no form for: transliterated as the converter writes them
 * (translit.h; native builds), so that Straße finds the entry written
 * Strasse; where a rule gives one of them no form, the text ends before the
 * first of them and *unwritable is set, so that no look-up matches it as
 * '?'. Every word a program looks up is converted here. */
const char *dic_take_word(yrdic_engine *engine, const char *text, int slot, int *unwritable);

/* *buffer (of *capacity bytes, grown with realloc) holds at least size
 * bytes; 0 when memory runs out, the buffer then as it was. */
int dic_reserve(char **buffer, size_t *capacity, size_t size);

/* For a YRDIC_UTF8 engine, the records' strings and the result text
 * converted to UTF-8; nothing for a Shift-JIS one. 0 when memory ran out. */
int dic_give_results(yrdic_engine *engine);

/* The engine of the five exports (and of the popup and the progress dialog,
 * whose procedures the window system calls without one). */
yrdic_engine *dic_default_engine(void);

#ifdef __cplusplus
}
#endif

#endif
