/*
 * The rules of a dictionary entry that every scan of a block follows: where
 * a line splits into its headword field and its definition, and how a word
 * compares with a headword. Inline, for the scan's loop; nothing here reads
 * past a line's CR, LF or NUL, and nothing here changes a byte.
 */
#ifndef YRDIC_ENTRY_RULES_H
#define YRDIC_ENTRY_RULES_H

#include <string.h>

#include "readdic.h"
#include "wstr.h"

/* The first byte from position on that is not a space. */
static inline char *skip_spaces(char *position)
{
    while (*position == ' ')
        ++position;
    return position;
}

/* The first byte from position on that is neither a space nor a tab. */
static inline char *skip_blanks(char *position)
{
    while (*position == ' ' || *position == '\t')
        ++position;
    return position;
}

/* 1 for the bytes that, after a headword's first word, make the field a
 * phrase or a note. */
static inline int is_phrase_byte(unsigned char c)
{
    if (is_ascii_alnum(c) || c >= 0x80)
        return 1;
    switch (c) {
    case '"': case '$': case '\'': case '(': case '.': case '@': case '[': case '\\': case '~':
        return 1;
    default:
        return 0;
    }
}

/* 1 for the types whose headwords sort and compare by byte, 0 for those that
 * ignore ASCII case. */
static inline int byte_order_type(char dictType) { return dictType == 'F' || dictType == 'P'; }

/* Where the entry that begins at line splits, found without changing it. */
typedef struct EntrySplit {
    char *field;      /* the headword field's first byte */
    char *fieldEnd;   /* the byte that is to end the field (E, F, S, T) */
    char *colon;      /* E, F: the colon, also to become a terminator; else null */
    char *definition; /* E, F, S, T: the definition's first byte; P: null, the
                       * definition is the line after the field's */
    char *rest;       /* when the line is passed over: where its end is to be
                       * looked for */
} EntrySplit;

/* Splits the line at line of a dictionary of type dictType. 1 when it holds
 * an entry; 0 when it is passed over (E and F: no "■" mark at its start, a
 * mark followed by '-' or a digit, or no colon; S and T: no separator before
 * the line's end), with split->rest set. The caller makes split->colon and
 * split->fieldEnd terminators and finds the line ends. */
static inline int find_entry(char dictType, char *line, EntrySplit *split)
{
    char *position = line;
    split->colon = nullptr;
    split->definition = nullptr;
    if (dictType == 'E' || dictType == 'F') {
        if ((unsigned char)position[0] != 0x81 || (unsigned char)position[1] != 0xA1) {
            split->rest = position;
            return 0;
        }
        position += 2;
        if (*position == '-' || is_ascii_digit((unsigned char)*position)) {
            split->rest = position;
            return 0;
        }
        split->field = skip_spaces(position);
        char *colon = split->field;
        while (*colon != ':' && *colon != '\r' && *colon != '\n' && *colon != '\0')
            ++colon;
        if (*colon != ':') {
            split->rest = colon;
            return 0;
        }
        char *fieldEnd = colon;
        while (fieldEnd > split->field && fieldEnd[-1] == ' ')
            --fieldEnd;
        split->colon = colon;
        split->fieldEnd = fieldEnd;
        split->definition = skip_spaces(colon + 1);
        return 1;
    }
    split->field = skip_spaces(position);
    if (dictType == 'P') {
        split->fieldEnd = nullptr;
        return 1;
    }
    // S ends the field at the first space, T at the first tab.
    char separator = dictType == 'S' ? ' ' : '\t';
    char *end = split->field;
    while (*end != '\r' && *end != '\n' && *end != '\0' && *end != '\t' && *end != separator)
        ++end;
    if (*end != separator) {
        split->rest = end;
        return 0;
    }
    split->fieldEnd = end;
    split->definition = skip_blanks(end + 1);
    return 1;
}

/* Whether the rest of a field after its first word lets the entry match,
 * given the field's first word matched: the comparison value that the entry
 * keeps (0) or gets instead (1: the word sorts after it, -1: before).
 * cutByte is the byte that ended the first word, rest the field after it and
 * its spaces, following the text after the looked-up word (phrase matching).
 * rest's next word is ended for a moment and put back. */
static inline int judge_rest(int matchPhrases, char dictType, char cutByte, char *rest,
                             const char *following)
{
    if (matchPhrases) {
        if (*following == '\0')
            return 0;
        char *runEnd = (char *)word_end(rest);
        char saved = *runEnd;
        *runEnd = '\0';
        int value = 0;
        if (runEnd != rest && is_ascii_letter((unsigned char)*rest) &&
            sjis_strnicmp(following, rest, (int)strlen(following)) != 0)
            value = 1;
        *runEnd = saved;
        return value;
    }
    if ((dictType == 'E' || dictType == 'F') && cutByte == ';')
        return 0;
    return is_phrase_byte((unsigned char)*rest) ? -1 : 0;
}

/* Where the word stands against a headword that did not match (value: the
 * comparison so far), with equality counted as the word sorting after it.
 * E and F compare with the headword's single-byte run, which is ended for a
 * moment and put back. */
static inline int order_against(char dictType, const char *word, char *headword, int value)
{
    switch (dictType) {
    case 'P':
        value = strcmp(word, headword);
        break;
    case 'S':
        value = sjis_stricmp(word, headword);
        break;
    case 'T':
        if (*headword)
            value = sjis_stricmp(word, headword);
        break;
    default: {
        char *runEnd = (char *)single_byte_word_end(headword);
        if (runEnd != headword) {
            char saved = *runEnd;
            *runEnd = '\0';
            value = dictType == 'F' ? strcmp(word, headword) : sjis_stricmp(word, headword);
            *runEnd = saved;
        }
        break;
    }
    }
    return value == 0 ? 1 : value;
}

/* The word against a headword's first word under the type's comparison (0:
 * they match). A word with Japanese text (japanese) matches a headword that
 * it begins with. */
static inline int compare_headword(char dictType, int japanese, const char *word,
                                   const char *headword)
{
    size_t headwordLength = japanese ? strlen(headword) : 0;
    if (japanese && strlen(word) > headwordLength) {
        if (byte_order_type(dictType))
            return strncmp(word, headword, headwordLength);
        return sjis_strnicmp(word, headword, (int)headwordLength);
    }
    return byte_order_type(dictType) ? strcmp(word, headword) : sjis_stricmp(word, headword);
}

enum {
    ENTRY_FIELD_CUT = 1000,
    ENTRY_LISTED_FIELD_CUT = 500,
    ENTRY_DEFINITION_CUT = 1000,
    /* What the look-up driver may still append after the scans: a separator
     * per slot and the NUL. */
    ENTRY_TEXT_RESERVE = YRDIC_SLOTS * DIC_SEPARATOR_MAX + 1
};

/* The bytes of field and definition that an entry's line in the result text
 * keeps (a listed entry's field is cut shorter), in *fieldLength and
 * *definitionLength. 1 when that line ("■" or "□" with the field and, for a
 * listing, a space, then " → ", the definition and the line feed) fits after
 * textLength bytes of text in the host's YRDIC_RESULT_MAX, with room left
 * for what the driver still appends; 0 when the entry is to be left out
 * whole. */
static inline int fit_entry(size_t textLength, int listed, const char *field,
                            const char *definition, size_t *fieldLength,
                            size_t *definitionLength)
{
    size_t fieldKept = strlen(field);
    size_t definitionKept = strlen(definition);
    size_t fieldCut = listed ? ENTRY_LISTED_FIELD_CUT : ENTRY_FIELD_CUT;
    if (fieldKept > fieldCut)
        fieldKept = fieldCut;
    if (definitionKept > ENTRY_DEFINITION_CUT)
        definitionKept = ENTRY_DEFINITION_CUT;
    *fieldLength = fieldKept;
    *definitionLength = definitionKept;
    size_t entryLength = 2 + fieldKept + listed + 4 + definitionKept + 1;
    return textLength + entryLength + ENTRY_TEXT_RESERVE <= YRDIC_RESULT_MAX;
}

#endif
