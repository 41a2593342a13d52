/*
 * yrdic engine: the look-up engine as an object that a program holds.
 *
 * An engine holds its dictionaries, their cached indexes and the last
 * look-up's records. Any number of engines may live in one process and be
 * used by different threads at the same time; one engine is used by one
 * thread at a time. A dictionary file and its index may be open in several
 * engines at once.
 *
 * Strings are NUL-terminated. They are Shift-JIS (code page 932) bytes, or
 * UTF-8 for an engine opened with YRDIC_UTF8 (both what the engine is given
 * and what it gives back: words, records, message texts).
 */
#ifndef YRDIC_ENGINE_H
#define YRDIC_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct yrdic_engine yrdic_engine;

/* What happened: the result of every call below that can fail, and the code
 * that goes with each message an engine reports. */
typedef enum yrdic_code {
    YRDIC_OK = 0,
    YRDIC_NOT_FOUND = 1,        /* a look-up found nothing (not an error) */
    YRDIC_INDEX_MISSING = 2,    /* the index file cannot be opened */
    YRDIC_INDEX_DAMAGED = 3,    /* the index file is broken */
    YRDIC_INDEX_STALE = 4,      /* the dictionary was saved after its index was built */
    YRDIC_UNUSABLE = 5,         /* the dictionary file cannot be opened or used */
    YRDIC_PATH_TOO_LONG = 6,    /* a path does not fit the index's fields */
    YRDIC_BAD_TYPE = 7,         /* a dictionary type other than E F P S T */
    YRDIC_CANNOT_WRITE = 8,     /* the index file cannot be created, written or replaced */
    YRDIC_BUILT_WITH_ERRORS = 9,/* the index was built; problems were written to the log */
    YRDIC_TOO_MANY_ERRORS = 10, /* the build stopped at its error limit; no index */
    YRDIC_CANCELLED = 11,       /* the build was cancelled; no index */
    YRDIC_BAD_ENCODING = 12,    /* text that does not convert (YRDIC_UTF8 engines) */
    YRDIC_NO_MEMORY = 13,
    YRDIC_MISUSE = 14           /* a null engine, an unknown dictionary, a bad argument */
} yrdic_code;

/* The English name of a code ("index stale", ...); never null. */
const char *yrdic_code_name(int code);

/* Flags of yrdic_open. */
enum {
    YRDIC_UTF8 = 1 /* text in and out in UTF-8 instead of Shift-JIS */
};

/* A new engine with no dictionaries; null when memory runs out. Its
 * messages are kept (yrdic_message) and passed to the reporter, if one is
 * set; a new engine shows no message boxes and writes nothing to stderr. */
yrdic_engine *yrdic_open(unsigned flags);

/* Frees the engine, its indexes and its records. Null is allowed. */
void yrdic_close(yrdic_engine *engine);

/* Called with each message as the engine reports it: its code and its
 * text (the library's own Japanese text, in the engine's encoding). */
typedef void (*yrdic_reporter)(void *context, int code, const char *text);
void yrdic_set_reporter(yrdic_engine *engine, yrdic_reporter reporter, void *context);

/* The code and the text of the latest message of the engine's latest call;
 * YRDIC_OK and "" when that call reported nothing. Valid until the next call. */
int yrdic_errcode(const yrdic_engine *engine);
const char *yrdic_message(const yrdic_engine *engine);

/* Flags of yrdic_add. */
enum {
    YRDIC_INFLECT = 1,   /* English base forms and the past-tense redirect */
    YRDIC_BUILD = 2,     /* build the index first when it is missing or stale */
    YRDIC_REBUILD = 4    /* build the index first in any case */
};

/* Adds the dictionary dictPath of type dictType ('E' 'F' 'P' 'S' 'T') as
 * the engine's next dictionary; its number (from 0) is the count of
 * dictionaries added before it. Its index is dictPath with the extension
 * ".YRI", loaded and checked now. YRDIC_OK, or the code of what went wrong
 * (the dictionary is then not added). */
int yrdic_add(yrdic_engine *engine, const char *dictPath, int dictType, unsigned flags);

/* Number of dictionaries added. */
int yrdic_count(const yrdic_engine *engine);

typedef struct yrdic_dict_info {
    int dictType;          /* 'E' 'F' 'P' 'S' 'T' */
    int inflect;           /* 1 when added with YRDIC_INFLECT */
    uint32_t blocks;       /* index entries (blocks of the dictionary) */
    uint32_t dictTime;     /* the dictionary's time as the index records it (MS-DOS form) */
    uint32_t indexTime;    /* the index file's time (MS-DOS form) */
    const char *dictPath;  /* as given to yrdic_add */
} yrdic_dict_info;

/* Fills info for dictionary dict. YRDIC_OK or YRDIC_MISUSE. */
int yrdic_dict(const yrdic_engine *engine, int dict, yrdic_dict_info *info);

/* Builds the index of dictPath (indexPath null: dictPath with ".YRI"), as
 * DicMakeIndex does but without a dialog or message box. progress, when not
 * null, is called as the build goes (percent read, -1 when the size is
 * unknown; errors so far): where the percentage changes, as the dialog would
 * show it, and after every 1000 lines. A non-zero return cancels the build
 * at the next 1000 lines.
 * YRDIC_OK, YRDIC_BUILT_WITH_ERRORS (then *errors, when not null, is their
 * number), or the code of the failure. The outcome's text is the message. */
typedef int (*yrdic_progress)(void *context, int percent, int errors);
int yrdic_build(yrdic_engine *engine, const char *dictPath, const char *indexPath, int dictType,
                yrdic_progress progress, void *context, int *errors);

/* The options of a look-up; zero-filled is the default of each. */
typedef struct yrdic_options {
    const char *following; /* the text after the word in the document; null: none */
    int matchPhrases;      /* phrase headwords match the following text */
    int prefixFallback;    /* when nothing is found, list headwords that begin with the word */
    int noInflect;         /* no base forms or redirects, whatever the dictionaries say */
    int maxEntries;        /* entries collected per dictionary; 0: 100 */
    const int *dicts;      /* the dictionaries to search, in this order; null: all in order */
    int dictCount;
} yrdic_options;

/* What a record is. */
typedef enum yrdic_kind {
    YRDIC_ENTRY = 1,      /* an entry whose headword matches a form of the word */
    YRDIC_LISTED = 2,     /* a headword listed because it begins with the word */
    YRDIC_REDIRECTED = 3  /* an entry reached through a past-tense reference */
} yrdic_kind;

typedef struct yrdic_record {
    int dict;               /* the dictionary's number */
    int kind;               /* yrdic_kind */
    const char *candidate;  /* the form looked up that found it ("dog" for "dogs") */
    const char *headword;   /* as the dictionary has it */
    const char *definition; /* the entry's text; "" for a listed headword */
} yrdic_record;

/* Looks word up with DicStart's strategy in the chosen dictionaries.
 * *records (in the order of the result text) and *count stay valid until
 * the engine's next call. YRDIC_OK when something was found, YRDIC_NOT_FOUND
 * when nothing was, else the code of the first dictionary that could not be
 * used (the records of those before it are kept). */
int yrdic_lookup(yrdic_engine *engine, const char *word, const yrdic_options *options,
                 const yrdic_record **records, int *count);

/* The latest look-up's result text, exactly as DicStart writes it (entries,
 * listings and a separator line after each dictionary that added text). */
const char *yrdic_text(const yrdic_engine *engine);

/* The headwords of dictionary dict that begin with prefix (ASCII case
 * ignored for types E, S and T), in dictionary order, at most max: records
 * of kind YRDIC_LISTED with the whole headword field and definition, none
 * of DicStart's cuts. Fewer than max also when the engine's record store
 * (about a megabyte of text) is full. Same return and lifetime as
 * yrdic_lookup; yrdic_text is then "". */
int yrdic_list(yrdic_engine *engine, int dict, const char *prefix, int max,
               const yrdic_record **records, int *count);

/* Calls visit with every headword of dictionary dict, in file order, as the
 * index builder cuts it from its line (the bytes its block keys come from;
 * comment lines and empty headwords left out); a non-zero return stops the
 * walk. YRDIC_OK or the code of a failure. */
typedef int (*yrdic_visitor)(void *context, const char *headword);
int yrdic_each_headword(yrdic_engine *engine, int dict, yrdic_visitor visit, void *context);

#ifdef __cplusplus
}
#endif

#endif
