/*
 * Every text the library shows or writes, in one place: the fixed
 * Shift-JIS texts of the popup, the result and the build, and the messages
 * in Japanese and English. texts.cpp writes the Shift-JIS bytes as escapes
 * (scripts/cp932-literal makes them), so no compiler option decides them.
 */
#ifndef YRDIC_TEXTS_H
#define YRDIC_TEXTS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The fixed texts: the caption of every message box ("ルクシオ"), the
 * separator line after each dictionary's share of the result text
 * ("　〓〓〓 %d 〓〓〓\n", at most DIC_SEPARATOR_MAX bytes, declared with
 * it in readdic.h), the record lines ("■%s", "□%.500s ", then
 * " → %s\n"), the build dialog's progress line (percent, errors) and the
 * log line of a line without its mark (dictionary, line number, line). */
extern const char dic_entry_format[];
extern const char dic_listed_format[];
extern const char dic_definition_format[];
extern const char dic_progress_format[];
extern const char dic_bad_line_format[];

/* The messages about a file. japanese is the message box's text, byte for
 * byte what the library has always shown; its one conversion is the path.
 * english takes the path and then the reason (the system's, or the one
 * named), except where the list says otherwise. */
typedef enum DicMessageId {
    DIC_MSG_DICT_UNUSABLE,       /* the dictionary does not open */
    DIC_MSG_INDEX_MISSING,       /* the index does not open */
    DIC_MSG_INDEX_PATH_TOO_LONG, /* the index's full path does not fit its field */
    DIC_MSG_INDEX_DAMAGED,       /* reason: a DicDamage text */
    DIC_MSG_INDEX_STALE,
    DIC_MSG_DICT_PATH_TOO_LONG,  /* the dictionary's path names no index path */
    DIC_MSG_HEADWORDS_UNUSABLE,  /* the dictionary does not open for the headword walk */
    DIC_MSG_BUILD_CANNOT_OPEN,
    DIC_MSG_BUILD_CANNOT_CREATE,
    DIC_MSG_BUILD_NOT_SAVED,
    DIC_MSG_BUILD_ERROR_LIMIT,   /* japanese: no path; english: the dictionary, the log */
    DIC_MSG_BUILT,               /* english: the index only */
    DIC_MSG_BUILT_WITH_ERRORS,   /* japanese: the errors, after DIC_MSG_BUILT's text;
                                    english: the index, the errors, the log */
    DIC_MSG_BUILD_PATH_TOO_LONG,
    DIC_MSG_BAD_TYPE,
    DIC_MSG_BUILD_CANCELLED,     /* never in a message box */
    DIC_MSG_PATH_TOO_LONG,       /* a program's path does not fit the engine's buffers */
    DIC_MSG_BUILD_CHANGED,       /* a program's build: the text changed each time it was read */
    DIC_MSG_TEXT_CHANGED,        /* japanese: DIC_MSG_INDEX_STALE's; reason: a DicChange text */
    DIC_MSG_INDEX_REBUILT,       /* english: the dictionary, the index */
    DIC_MSG_COUNT
} DicMessageId;

typedef struct DicMessageText {
    const char *japanese;
    const char *english;
} DicMessageText;

extern const DicMessageText dic_messages[DIC_MSG_COUNT];

/* The text of a failure that was reported without one (its code alone):
 * a misuse, memory, a text that does not convert. */
typedef struct DicCodeText {
    int code;
    const char *japanese;
    const char *english;
} DicCodeText;

extern const DicCodeText dic_code_texts[];
extern const int dic_code_text_count;

/* What is wrong with a damaged index, for the English message. */
typedef enum DicDamage {
    DIC_DAMAGE_NOT_INDEX, /* its first bytes are not an index's */
    DIC_DAMAGE_SHORT,     /* it ends inside its header or before its entries */
    DIC_DAMAGE_HEADER,    /* a header field holds a value no build writes */
    DIC_DAMAGE_COUNT
} DicDamage;

extern const char *const dic_damage_reasons[DIC_DAMAGE_COUNT];

/* Why a program's dictionary is not the text its index was made from, or
 * cannot be used as one, for the English message. */
typedef enum DicChange {
    DIC_CHANGE_WRITTEN_AFTER, /* it was written after the index file */
    DIC_CHANGE_BLOCK,         /* a block is not where, or not what, the index says */
    DIC_CHANGE_SAME_INDEX,    /* the index is the one that answered for the text before */
    DIC_CHANGE_NOT_FILE,      /* the path names a folder or no regular file */
    DIC_CHANGE_COUNT
} DicChange;

extern const char *const dic_change_reasons[DIC_CHANGE_COUNT];

#ifdef __cplusplus
}
#endif

#endif
