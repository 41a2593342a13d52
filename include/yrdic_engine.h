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
    YRDIC_MISUSE = 14,          /* a null engine, an unknown dictionary, a bad argument */
    YRDIC_REBUILT = 15,         /* not an error: a stale index was built again (YRDIC_AUTOBUILD) */
    YRDIC_CHANGED = 16          /* the dictionary changed while its index was built; no index */
} yrdic_code;

/* The English name of a code ("index stale", ...); never null. */
const char *yrdic_code_name(int code);

/* The names that programs give a record's kind ("entry", "listed",
 * "redirected"), how it was reached ("word", "case", "base", "redirect",
 * "trim", "prefix", "phrase") and one YRDIC_CUT_* flag ("headword",
 * "definition", "result", "walk", "max"); "" for a value without one.
 * Never null. */
const char *yrdic_kind_name(int kind);
const char *yrdic_reach_name(int reached);
const char *yrdic_cut_name(unsigned flag);

/* Flags of yrdic_open. */
enum {
    YRDIC_UTF8 = 1,   /* text in and out in UTF-8 instead of Shift-JIS */
    YRDIC_ENGLISH = 2 /* messages in English, naming the file and the system's reason,
                         instead of the library's Japanese */
};

/* A new engine with no dictionaries; null when memory runs out. Its
 * messages are kept (yrdic_message) and passed to the reporter, if one is
 * set; a new engine shows no message boxes and writes nothing to stderr. */
yrdic_engine *yrdic_open(unsigned flags);

/* Frees the engine, its indexes and its records. Null is allowed. */
void yrdic_close(yrdic_engine *engine);

/* Called with each message as the engine reports it: its code and its
 * text (Japanese, or English for a YRDIC_ENGLISH engine, in the engine's
 * encoding). */
typedef void (*yrdic_reporter)(void *context, int code, const char *text);
void yrdic_set_reporter(yrdic_engine *engine, yrdic_reporter reporter, void *context);

/* The code and the text of the latest message of the engine's latest call;
 * YRDIC_OK and "" when that call reported nothing. Every failure has a text:
 * English ones name the file and why it failed ("cannot open the index
 * /d/eiwa.YRI: No such file or directory"); a failure without a file (a
 * misuse, memory) has its code's text. Valid until the next call. */
int yrdic_errcode(const yrdic_engine *engine);
const char *yrdic_message(const yrdic_engine *engine);

/* The C runtime's errno behind the latest message (ENOENT, EACCES, EISDIR,
 * ENOSPC...); 0 when no system call failed (a damaged or stale index, a
 * misuse). */
int yrdic_syserr(const yrdic_engine *engine);

/* 1 when the user's locale is Japanese: the first of LC_ALL, LC_MESSAGES
 * and LANG that is set and not empty begins with "ja" (on Windows, when
 * none is set: the ANSI code page is 932). Programs open their engines with
 * YRDIC_ENGLISH unless this is 1. */
int yrdic_locale_is_japanese(void);

/* Flags of yrdic_add. */
enum {
    YRDIC_INFLECT = 1,   /* English base forms and the past-tense redirect */
    YRDIC_BUILD = 2,     /* build the index first when it is missing or stale */
    YRDIC_REBUILD = 4,   /* build the index first in any case */
    YRDIC_AUTOBUILD = 8  /* a dictionary found stale or changed at look-up time is rebuilt
                            then (a message with code YRDIC_REBUILT says so) rather than
                            refused */
};

/* Adds the dictionary dictPath of type dictType ('E' 'F' 'P' 'S' 'T'; 0:
 * the type its index records, for an index that is there, without
 * YRDIC_BUILD or YRDIC_REBUILD) as the engine's next dictionary; its number (from 0) is the count of
 * dictionaries added before it. YRDIC_OK, or the code of what went wrong
 * (the dictionary is then not added).
 *
 * The dictionary file is opened now and stays open until the engine is
 * closed: the engine answers from the text at dictPath, never from the file
 * that the index's header names (an index copied with its folder answers for
 * the copy). Its index is dictPath with the extension ".YRI"; when that
 * cannot be used and cannot be written (a folder that is not writable), the
 * index is kept in the user's cache folder instead ($XDG_CACHE_HOME/yrdic,
 * else ~/.cache/yrdic; %LOCALAPPDATA%\yrdic on Windows) under the
 * dictionary's name and a hash of its full path.
 *
 * The index is taken for the text when the time its header records is the
 * text's time, the text was not written after the index file (its
 * modification and change times both later than the index's), its blocks lie
 * within the text and its first and last blocks begin with their keys. From
 * then on the engine holds the text's size, modification and change times to
 * the nanosecond and its identity (device and inode; volume and file index on
 * Windows) in memory (index files keep their format): a look-up finds the
 * dictionary stale when any of them differs from the open file's (which also
 * tells a rewrite in place, a copy over it, a time set back, a rename over it
 * and a removal), and when a block it reads does not begin on a line with the
 * key that the index holds for it. A stale dictionary is opened again at
 * dictPath and rebuilt with YRDIC_AUTOBUILD, else refused with
 * YRDIC_INDEX_STALE (or YRDIC_UNUSABLE when dictPath no longer names a
 * file) until an index that fits the text is in place. */
int yrdic_add(yrdic_engine *engine, const char *dictPath, int dictType, unsigned flags);

/* An open dictionary's freshness is checked (on its open file, with no look
 * at its path) at most once per call, and not again within milliseconds of
 * the latest check; 0, the default, checks it on every call. A server that
 * answers from many threads sets a second or so. */
void yrdic_set_check_interval(yrdic_engine *engine, int milliseconds);

/* Number of dictionaries added. */
int yrdic_count(const yrdic_engine *engine);

typedef struct yrdic_dict_info {
    int dictType;          /* 'E' 'F' 'P' 'S' 'T' */
    int inflect;           /* 1 when added with YRDIC_INFLECT */
    uint32_t blocks;       /* index entries (blocks of the dictionary) */
    uint32_t dictTime;     /* the dictionary's time as the index records it (MS-DOS form) */
    uint32_t indexTime;    /* the index file's time (MS-DOS form) */
    const char *dictPath;  /* as given to yrdic_add */
    const char *indexPath; /* the index in use: beside the dictionary or in the cache folder */
} yrdic_dict_info;

/* Fills info for dictionary dict. YRDIC_OK or YRDIC_MISUSE. */
int yrdic_dict(const yrdic_engine *engine, int dict, yrdic_dict_info *info);

/* Builds the index of dictPath (indexPath null: dictPath with ".YRI", or
 * the cache folder's index of yrdic_add when that cannot be written), as
 * DicMakeIndex does but without a dialog or message box. The index is
 * written under a name of its own and renamed into place, so that any
 * number of builds of one dictionary at once leave one valid index; a
 * dictionary that changes while it is read (its size, times or identity
 * before and after) is read again, at most three times, and then the build
 * fails with YRDIC_CHANGED. progress, when not
 * null, is called as the build goes (percent read, -1 when the size is
 * unknown; errors so far): where the percentage changes, as the dialog would
 * show it, and after every 1000 lines. A non-zero return cancels the build
 * at the next 1000 lines.
 * YRDIC_OK, YRDIC_BUILT_WITH_ERRORS (then *errors, when not null, is their
 * number), or the code of the failure. The outcome's text is the message. */
typedef int (*yrdic_progress)(void *context, int percent, int errors);
int yrdic_build(yrdic_engine *engine, const char *dictPath, const char *indexPath, int dictType,
                yrdic_progress progress, void *context, int *errors);

/* yrdic_build of a text written under a name of its own that is to be
 * renamed to dictPath, in the same folder, once its index is made: the
 * index of textPath is written at indexPath (required) and records
 * dictPath's name in textPath's folder as its dictionary, the file that a
 * look-up of the index (DicStart's included) opens. The index answers for
 * the text once it has that name (a rename keeps the time the index
 * records). The build log's lines name dictPath; the messages, textPath. */
int yrdic_build_as(yrdic_engine *engine, const char *textPath, const char *dictPath, const char *indexPath,
                   int dictType, yrdic_progress progress, void *context, int *errors);

/* How a look-up searches (yrdic_options.mode).
 *
 * The modes other than YRDIC_CLASSIC search the whole index of any size and
 * give whole entries: the whole headword field and the whole definition,
 * with an entry that the dictionary continues on further lines joined into
 * one record (below). Nothing is cut without a flag saying so (yrdic_cuts).
 * Headwords compare as the layout compares them: byte for byte in types F
 * and P, ASCII case ignored in E, S and T; the headword compared is the one
 * yrdic_each_headword gives (types E and F: the field up to its ':', ';'
 * or ','; P: the headword line; S: up to the first space; T: up to the tab). */
typedef enum yrdic_mode {
    YRDIC_CLASSIC = 0, /* DicStart's strategy and limits: its records and its text byte for
                          byte (a walk of 20 blocks, fields and definitions cut at 1000
                          bytes, the text limit) */
    YRDIC_FULL = 1,    /* the programs' strategy over the whole index, whole entries: in
                          each dictionary the entries of the word's own headword first (all
                          of those of YRDIC_EXACT), then (types F and P) its case variants;
                          with YRDIC_INFLECT, an English word's base forms by WordNet's
                          exception lists and rules (children: child, went: go, dogs: dog;
                          rule "noun.exc", "-s"), each as a whole headword, and the word a
                          past-tense reference of its entries names (went: goの過去), or a
                          Japanese word's dictionary forms (食べられなかった: 食べる; rule
                          "られる+ない+かった"); when nothing is found, the word less its
                          trailing periods, then the parts of a possessive, a contraction
                          or a hyphenated word (children's, don't: do and not, well-known),
                          then, for Japanese text, the headwords it begins with; phrases
                          (matchPhrases) and the prefix fallback as DicStart's; within
                          maxEntries records per dictionary */
    YRDIC_EXACT = 2,   /* only the entries of the headwords equal to the word (at most
                          maxEntries per dictionary), found by bisection over the
                          whole index: in type P the word for "Japanese language" finds its
                          own headword, not the shorter headwords it begins with; in
                          types E and F a word holding ',' or ';' is compared with the
                          whole headword field ("Sybase, Inc."), one holding ':' with the
                          line up to the ':' after it ("ratio 1:2" in "■ratio 1:2 : x");
                          here and in YRDIC_FULL spaces around the word are passed
                          over but in type P, and in E and F a word ending in a ',' or ';'
                          that no field holds is looked up without it */
    YRDIC_PREFIX = 3   /* every headword that begins with the word (the empty word: every
                          headword), in dictionary order, at most maxEntries records per
                          dictionary, from the first headword after options->after on;
                          records of kind YRDIC_LISTED */
} yrdic_mode;

/* The options of a look-up; zero-filled is the default of each. */
typedef struct yrdic_options {
    const char *following; /* the text after the word in the document; null: none */
    int matchPhrases;      /* phrase headwords match the following text */
    int prefixFallback;    /* when nothing is found, list headwords that begin with the word */
    int noInflect;         /* no base forms or redirects, whatever the dictionaries say */
    int maxEntries;        /* entries collected per dictionary; 0: 100 */
    const int *dicts;      /* the dictionaries to search, in this order; null: all in order */
    int dictCount;
    int mode;              /* yrdic_mode; 0: YRDIC_CLASSIC */
    /* YRDIC_PREFIX: the listing goes on after the entries of this headword
     * (the last one a previous call gave), skipping every entry up to them;
     * a headword that is not in the dictionary: from the first one that
     * sorts after it. A page never ends inside one headword's entries,
     * unless they alone are more than maxEntries. Null: from the start. */
    const char *after;
} yrdic_options;

/* What a record is. */
typedef enum yrdic_kind {
    YRDIC_ENTRY = 1,      /* an entry whose headword matches a form of the word */
    YRDIC_LISTED = 2,     /* a headword listed because it begins with the word */
    YRDIC_REDIRECTED = 3  /* an entry reached through a past-tense reference */
} yrdic_kind;

/* The limits that can cut a look-up (yrdic_record.cut, yrdic_cuts). */
enum {
    YRDIC_CUT_HEADWORD = 1,   /* the headword field was cut (YRDIC_CLASSIC: at 1000 bytes,
                                 a listed one at 500) */
    YRDIC_CUT_DEFINITION = 2, /* the definition was cut (YRDIC_CLASSIC: at 1000 bytes) */
    YRDIC_CUT_RESULT = 4,     /* the result text or the record store was full: later entries
                                 (or the rest of this record's text) are missing */
    YRDIC_CUT_WALK = 8,       /* YRDIC_CLASSIC's walk of 20 blocks ended with blocks left that
                                 could hold more entries */
    YRDIC_CUT_MAX = 16        /* maxEntries stopped the look-up: more entries may exist
                                 (YRDIC_PREFIX: more do exist) */
};

/* How a record's entry was reached. */
typedef enum yrdic_reach {
    YRDIC_BY_WORD = 0,      /* its headword is the word as given (for a Japanese word in
                               YRDIC_CLASSIC, and in YRDIC_FULL when neither it nor a
                               dictionary form of it is a headword, a beginning of it) */
    YRDIC_BY_CASE = 1,      /* a case variant of the word (types F and P) */
    YRDIC_BY_BASE_FORM = 2, /* a base form of the word */
    YRDIC_BY_REDIRECT = 3,  /* a past-tense reference of an entry found (kind YRDIC_REDIRECTED) */
    YRDIC_BY_TRIM = 4,      /* the word less a trailing period, or cut at an apostrophe;
                               YRDIC_FULL: also a part of a contraction or hyphenated word */
    YRDIC_BY_PREFIX = 5,    /* listed: its headword begins with the word (kind YRDIC_LISTED) */
    YRDIC_BY_PHRASE = 6     /* a phrase headword whose first word is the word (matchPhrases) */
} yrdic_reach;

/* An entry continued on further lines: the converter writes an entry longer
 * than a line holds (4085 bytes) as lines of the same headword field, each
 * but the last at least YRDIC_FULL_LINE bytes long (without its line end;
 * type P: its definition line). In the modes other than YRDIC_CLASSIC such
 * lines come back as one record whose definition is their definitions
 * joined in file order, with nothing put between them. */
#define YRDIC_FULL_LINE 4084

typedef struct yrdic_record {
    int dict;               /* the dictionary's number */
    int kind;               /* yrdic_kind */
    const char *candidate;  /* the form looked up that found it ("dog" for "dogs") */
    const char *headword;   /* as the dictionary has it */
    const char *definition; /* the entry's text; "" for a listed headword */
    unsigned cut;           /* YRDIC_CUT_* flags of the limits that cut this record; 0: whole */
    int reached;            /* yrdic_reach */
    const char *rule;       /* YRDIC_FULL: the rule that gave the candidate, for a base form
                               ("noun.exc", "-s", "ます+ました") or a trimmed word (".", "'s",
                               "n't", "-"); "" otherwise */
} yrdic_record;

/* Looks word up in the chosen dictionaries, in options->mode.
 * *records (in the order of the result text) and *count stay valid until
 * the engine's next call. YRDIC_OK when something was found, YRDIC_NOT_FOUND
 * when nothing was (also for a word of a YRDIC_UTF8 engine that holds a
 * character Shift-JIS has no form for and no transliteration gives one: no
 * headword can hold it; on Linux a word such as "Straße" is looked up as
 * "Strasse", the form the converter writes it in), else the
 * code of the first dictionary that could not be used (the records of those
 * before it are kept). The following text is taken up to its first such
 * character. */
int yrdic_lookup(yrdic_engine *engine, const char *word, const yrdic_options *options,
                 const yrdic_record **records, int *count);

/* The longest start of text that a chosen dictionary holds as a headword,
 * as it stands or, in a dictionary added with YRDIC_INFLECT, as the
 * dictionary form that a Japanese conjugation comes from (食べられなかった:
 * 食べる; 行きました: 行く): the starts of text up to its first control
 * character, at most YRDIC_LONGEST_CHARS characters, are tried from the
 * longest down (whole characters of text: a character that a UTF-8 engine
 * transliterates, ß as ss, is one), and the first that finds entries ends the search. Its
 * entries come back whole, as YRDIC_EXACT gives them, in the order of the
 * dictionaries: reached YRDIC_BY_WORD (the start itself), or
 * YRDIC_BY_BASE_FORM with the conjugations undone as the rule, innermost
 * first ("られる+ない+かった"). *matched, when not null, is that start's
 * length in bytes of text (0 when nothing was found). Of options only dicts,
 * dictCount and maxEntries (per dictionary) are used. Same return and
 * lifetime as yrdic_lookup. */
#define YRDIC_LONGEST_CHARS 32
int yrdic_longest(yrdic_engine *engine, const char *text, const yrdic_options *options,
                  const yrdic_record **records, int *count, size_t *matched);

/* The OR of the YRDIC_CUT_* flags of the engine's latest look-up or
 * listing: of its records, and of the limits that left entries out. */
unsigned yrdic_cuts(const yrdic_engine *engine);

/* The latest look-up's result text. YRDIC_CLASSIC: exactly as DicStart
 * writes it (entries, listings and a separator line after each dictionary
 * that added text). The other modes: the same lines made from the (whole)
 * records (the mark, the headword, the arrow, the definition and a line
 * feed; a listed headword with its own mark and a space after it), with the
 * separator line after each dictionary's records. */
const char *yrdic_text(const yrdic_engine *engine);

/* The headwords of dictionary dict that begin with prefix (ASCII case
 * ignored for types E, S and T), in dictionary order, at most max: records
 * of kind YRDIC_LISTED with the whole headword field and definition, none
 * of DicStart's cuts. Fewer than max also when the engine's record store
 * is full (yrdic_cuts then has YRDIC_CUT_RESULT). Same return and lifetime
 * as yrdic_lookup; yrdic_text is then "". */
int yrdic_list(yrdic_engine *engine, int dict, const char *prefix, int max,
               const yrdic_record **records, int *count);

/* Calls visit with every headword of dictionary dict, in file order, as the
 * index builder cuts it from its line (the bytes its block keys come from;
 * comment lines and empty headwords left out); a non-zero return stops the
 * walk. YRDIC_OK or the code of a failure. */
typedef int (*yrdic_visitor)(void *context, const char *headword);
int yrdic_each_headword(yrdic_engine *engine, int dict, yrdic_visitor visit, void *context);

/* The order of the headwords of a dictionary of type dictType ('E' 'F' 'P'
 * 'S' 'T'), as yrdic_each_headword gives them (Shift-JIS): negative, 0 or
 * positive as a's entries must come before, may stand on either side of,
 * or must come after b's for the index builder's sort check to pass and the
 * modes other than YRDIC_CLASSIC to find every headword, with the block
 * keys rising. Headwords compare first by their sort forms (types E and F:
 * the leading run of letters, digits, '[' and double-byte characters, so
 * that "a-b" comes before "aa"; a headword of symbols alone, which has none,
 * by its own bytes, where its block key stands: "!" before "1541", "~#"
 * after "zoo"; the other types: the whole headword), then whole; ASCII case
 * is ignored in types E, S and T. A program that writes a dictionary sorts
 * its entries by it, keeping the file order of those that compare equal (an
 * entry's continuation lines among them); the modes other than
 * YRDIC_CLASSIC search by the same rule. */
int yrdic_compare(int dictType, const char *a, const char *b);

/* The headword of one line of a dictionary of type dictType as the index
 * builder and yrdic_each_headword cut it from the line (NUL-terminated,
 * without its line end; type P: the first line of a pair), copied to
 * headword, which has room for strlen(line) + 1 bytes, and the length of
 * its beginning that the builder's sort check compares to *sortLength (0:
 * the whole). 1 for a line that has a headword, also one the builder logs
 * as a bad line; 0 for a comment line ("■-", "*"...), which has none
 * (headword "") and travels with the entry after it. */
int yrdic_line_headword(int dictType, const char *line, char *headword, int *sortLength);

#ifdef __cplusplus
}
#endif

#endif
