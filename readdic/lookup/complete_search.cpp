// The complete look-ups of programs: bisection over the whole index to the
// block where a headword's lines can begin, then the lines in file order up
// to the first one that sorts past every headword sought.
#include <string.h>

#include "block_scanner.h"
#include "complete_search.h"
#include "engine.h"
#include "entry_rules.h"
#include "index/index.h"
#include "index_search.h"
#include "readdic.h"
#include "records.h"
#include "wstr.h"

namespace {

// One entry of a walk: where its parts lie in the block read,
// and its headword as line_headword cuts it, of which the first sortLength
// bytes are those the dictionary is sorted by.
struct Entry {
    const char *field;
    size_t fieldLength;
    const char *definition;
    size_t definitionLength;
    size_t lineLength; // the line whose length tells whether the entry goes on
    int sortLength;
    char *headword; // the call's entryHeadword
};

// The lines of a dictionary from one block on, each block read by scan_view_block.
struct Walk {
    DicLookupCall *call;
    const DicIndexImage *image;
    char dictType;
    long block; // the block read
    char *position;
    const char *end;
};

int has_digit(const char *s) { return strpbrk(s, "0123456789") != nullptr; }

// What lets a walk pass the lines whose headword the word sorts after
// without a closer look: quickWord, made by scan_quick_word from the
// word's quick_run, or for type P the word itself, compared byte by byte.
// Neither (both null): every line is looked at.
struct Pass {
    const unsigned char *quickWord;
    const char *bytewise;
};

// Reads the walk's next block, past the lines at its start that the pass
// with quickWord passes; 0 after the last one or when it cannot be read.
int next_block(Walk &w, const Pass &pass)
{
    if (w.block + 1 >= (long)w.image->numEntries)
        return 0;
    const DicIndexEntry &entry = w.image->entries[++w.block];
    DicCachedBlock *kept;
    char *block = scan_view_block(w.call->engine, w.image, entry.offset, entry.length, &kept);
    if (!block)
        return 0;
    w.position = pass.quickWord ? scan_pass_leading(w.dictType, block, entry.length, kept, pass.quickWord) : block;
    w.end = block + entry.length;
    return 1;
}

// The start of the line that follows the line end at lineEnd (CR LF, a lone
// CR or LF, or a NUL, which within the block ends a line too).
char *after_line(const Walk &w, char *lineEnd)
{
    if (lineEnd >= w.end)
        return lineEnd;
    if (*lineEnd == '\r' && lineEnd[1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// 1 when the headword of a type P line, the whole line, sorts before word
// byte by byte: what the full comparison and sorts_past find of a line
// that the walk goes on past, read from the block in place.
int precedes_bytewise(const char *line, const char *word)
{
    const unsigned char *h = (const unsigned char *)line, *c = (const unsigned char *)word;
    for (;; ++h, ++c) {
        if (*h == '\r' || *h == '\n' || *h == '\0')
            return *c != '\0';
        if (*h != *c)
            return *h < *c;
    }
}

int passes(const Walk &w, const char *line, const Pass &pass)
{
    if (pass.bytewise)
        return precedes_bytewise(line, pass.bytewise);
    return pass.quickWord && scan_passes_quickly(w.dictType, line, pass.quickWord);
}

// The walk's next entry; 0 at the end.
int next_entry(Walk &w, Entry &e, const Pass &pass)
{
    for (;;) {
        if (w.position >= w.end && !next_block(w, pass))
            return 0;
        char *line = w.position;
        if (passes(w, line, pass)) {
            w.position = after_line(w, scan_line_end(line));
            if (w.dictType == 'P' && w.position < w.end)
                w.position = after_line(w, scan_line_end(w.position));
            continue;
        }
        char *lineEnd = scan_line_end(line);
        // The line is ended for a moment, and its byte put back at once.
        char saved = *lineEnd;
        *lineEnd = '\0';
        EntrySplit split;
        int entry = find_entry(w.dictType, line, &split);
        if (entry)
            line_headword(w.dictType, line, e.headword, &e.sortLength);
        *lineEnd = saved;
        w.position = after_line(w, lineEnd);
        if (!entry)
            continue;
        e.field = split.field;
        if (w.dictType == 'P') {
            e.fieldLength = (size_t)(lineEnd - split.field);
            char *definitionEnd = w.position < w.end ? scan_line_end(w.position) : w.position;
            e.definition = w.position;
            e.definitionLength = (size_t)(definitionEnd - w.position);
            e.lineLength = e.definitionLength;
            w.position = after_line(w, definitionEnd);
        } else {
            e.fieldLength = (size_t)(split.fieldEnd - split.field);
            e.definition = split.definition;
            e.definitionLength = (size_t)(lineEnd - split.definition);
            e.lineLength = (size_t)(lineEnd - line);
        }
        return 1;
    }
}

// The beginning of word that the dictionary's order is of (line_headword's
// sort form of it), into sortForm, of at least DIC_LINE_BUFFER bytes;
// scratch of DIC_BLOCK_LIMIT + 1 bytes. 0 when the word is longer than a
// dictionary line can hold.
int sort_form_of(char dictType, const char *word, char *sortForm, char *scratch)
{
    size_t length = strlen(word);
    if (length + 4 > (size_t)DIC_LINE_BUFFER)
        return 0;
    char line[DIC_LINE_BUFFER];
    // The mark and a space, as a dictionary writes a headword that begins
    // with '-' or a digit, which right after the mark would make a comment.
    int marked = dictType == 'E' || dictType == 'F';
    if (marked)
        memcpy(line, "\x81\xA1 ", 3);
    memcpy(line + (marked ? 3 : 0), word, length + 1);
    int sortLength;
    line_headword(dictType, line, scratch, &sortLength);
    // A headword of symbols alone stands by its own bytes (yrdic_compare).
    if (sortLength == 0)
        sortLength = (int)strlen(scratch);
    memcpy(sortForm, scratch, (size_t)sortLength);
    sortForm[sortLength] = '\0';
    return 1;
}

// The first block where a headword of the sort form can stand: the six-byte
// key of the sort form, by bisection where the keys are in order.
long first_block(const DicIndexImage *image, const char *sortForm)
{
    char key[DIC_KEY_SIZE + 1];
    size_t length = strlen(sortForm);
    memset(key, ' ', DIC_KEY_SIZE);
    memcpy(key, sortForm, length < (size_t)DIC_KEY_SIZE ? length : (size_t)DIC_KEY_SIZE);
    key[DIC_KEY_SIZE] = '\0';
    long start = find_start(image, key, 0);
    return start < 0 ? 0 : start;
}

// Negative, 0 or positive as the first n bytes of a and b compare under
// the type's order (n: their whole length when -1).
int compare_headwords(char dictType, const char *a, const char *b, long n)
{
    if (byte_order_type(dictType))
        return n < 0 ? strcmp(a, b) : strncmp(a, b, (size_t)n);
    return n < 0 ? sjis_stricmp(a, b) : sjis_strnicmp(a, b, (int)n);
}

// 1 when no headword after the entry can begin with (n bytes) or equal (n
// -1) the sort form: the entry's sort form sorts after it. Type T's lines
// may follow each other in either of two orders, so only a line past it in
// both ends the walk; in E and F a headword that holds a digit may stand
// anywhere.
int sorts_past(char dictType, Entry &e, const char *sortForm, long n)
{
    const size_t formLength = e.sortLength ? (size_t)e.sortLength : strlen(e.headword);
    char saved = e.headword[formLength];
    e.headword[formLength] = '\0';
    int past = compare_headwords(dictType, e.headword, sortForm, n) > 0;
    if (dictType == 'T' && past)
        past = (n < 0 ? strcmp(e.headword, sortForm) : strncmp(e.headword, sortForm, (size_t)n)) > 0;
    if (past && (dictType == 'E' || dictType == 'F') && has_digit(e.headword))
        past = 0;
    e.headword[formLength] = saved;
    return past;
}

// The bytes of the word that the quick pass can decide by: its leading
// run of single-byte word bytes. Where the pass finds the word sorting
// after a line's headword, one of these bytes differs from the headword's
// byte there, or the headword's word run ends where the word's goes on:
// the headword is another.
size_t quick_run(const char *word)
{
    size_t n = 0;
    while ((unsigned char)word[n] < 0x80 && is_word_byte((unsigned char)word[n]))
        n++;
    return n;
}

int same_field(const yrdic_record &record, const Entry &e)
{
    return strlen(record.headword) == e.fieldLength && memcmp(record.headword, e.field, e.fieldLength) == 0;
}

// The record from *cursor on (before end) that holds the entry already:
// its field and a definition that begins with the entry's; -1 when none.
int known_record(const yrdic_engine *engine, int *cursor, int end, const Entry &e)
{
    for (int i = *cursor; i < end; i++) {
        const yrdic_record &r = engine->records[i];
        if (r.kind != YRDIC_LISTED && same_field(r, e) &&
            strncmp(r.definition, e.definition, e.definitionLength) == 0 &&
            strlen(r.definition) >= e.definitionLength) {
            *cursor = i + 1;
            return i;
        }
    }
    return -1;
}

// Whether the entry is one of word's own. Types E and F end a headword at
// its first ',' or ';', so a word that holds one is compared with the whole
// field ("Sybase, Inc."), not with the headword ("Sybase") the index sorts.
int matches_word(char dictType, const Entry &e, const char *word, size_t wordLength, int wholeField)
{
    if (!wholeField)
        return compare_headwords(dictType, e.headword, word, -1) == 0;
    if (e.fieldLength != wordLength)
        return 0;
    if (byte_order_type(dictType))
        return memcmp(e.field, word, wordLength) == 0;
    return sjis_memicmp(e.field, word, (int)wordLength) == 0;
}

// Whether the entry is that of a word holding ':' in types E and F, whose
// headword field ends at the line's first ':': its line goes on from the
// field with the word, then spaces and the ':' that begins the definition
// ("■ratio 1:2 : x"). e then holds that field and definition.
int matches_with_colon(char dictType, Entry &e, const char *word, size_t wordLength)
{
    const char *lineEnd = e.definition + e.definitionLength;
    if ((size_t)(lineEnd - e.field) <= wordLength ||
        (byte_order_type(dictType) ? memcmp(e.field, word, wordLength) : sjis_memicmp(e.field, word, (int)wordLength)) != 0)
        return 0;
    const char *p = e.field + wordLength;
    while (p < lineEnd && *p == ' ')
        p++;
    if (p == lineEnd || *p != ':')
        return 0;
    p++;
    while (p < lineEnd && *p == ' ')
        p++;
    e.fieldLength = wordLength;
    e.definition = p;
    e.definitionLength = (size_t)(lineEnd - p);
    return 1;
}

// What follows an entry whose line was full: its next line, when it has the
// same headword field, continues it.
enum Continuation { NONE, APPEND, SKIP };

} // namespace

int exact_search(DicLookupCall *call, const DicIndexImage *image, const char *word, int known,
                 int max)
{
    yrdic_engine *engine = call->engine;
    const char dictType = image->header.dictType;
    Entry e;
    e.headword = call->entryHeadword;
    char sortForm[DIC_LINE_BUFFER];
    if (!*word || !image->numEntries || !sort_form_of(dictType, word, sortForm, e.headword))
        return 0;
    Walk w = {call, image, dictType, first_block(image, sortForm) - 1, nullptr, nullptr};
    const size_t wordLength = strlen(word);
    const int marked = dictType == 'E' || dictType == 'F';
    const int wholeField = marked && strpbrk(word, ",;") != nullptr;
    const int colon = marked && strchr(word, ':') != nullptr;
    unsigned char quickWord[DIC_QUICK_BYTES + 8];
    Pass quick = {nullptr, nullptr};
    // ':' is a word byte, but it ends a headword of E and F: a word that
    // holds one is no quick word of those headwords.
    if (dictType == 'P') {
        quick.bytewise = word;
    } else if (size_t run = colon ? 0 : quick_run(word)) {
        char runBytes[DIC_QUICK_BYTES + 1];
        run = run < (size_t)DIC_QUICK_BYTES ? run : (size_t)DIC_QUICK_BYTES;
        memcpy(runBytes, word, run);
        runBytes[run] = '\0';
        scan_quick_word(runBytes, quickWord);
        quick.quickWord = quickWord;
    }
    const Pass none = {nullptr, nullptr};
    const int knownEnd = engine->recordCount;
    int cursor = known, added = 0, open = NONE, openRecord = -1;
    // A line that may continue the open record is looked at whole.
    while (next_entry(w, e, open == NONE ? quick : none)) {
        if (open != NONE && same_field(engine->records[openRecord], e)) {
            if (open == APPEND)
                record_continue(engine, e.definition, e.definitionLength);
            open = e.lineLength >= YRDIC_FULL_LINE ? open : NONE;
            continue;
        }
        open = NONE;
        if (colon ? matches_with_colon(dictType, e, word, wordLength)
                  : matches_word(dictType, e, word, wordLength, wholeField)) {
            openRecord = known_record(engine, &cursor, knownEnd, e);
            if (openRecord < 0) {
                if (added >= max) {
                    engine->cuts |= YRDIC_CUT_MAX;
                    break;
                }
                if (!record_whole(engine, 0, word, e.field, e.fieldLength, e.definition,
                                  e.definitionLength, YRDIC_BY_WORD))
                    break;
                openRecord = engine->recordCount - 1;
                added++;
                open = APPEND;
            } else {
                open = SKIP;
            }
            if (e.lineLength < YRDIC_FULL_LINE)
                open = NONE;
            continue;
        }
        if (sorts_past(dictType, e, sortForm, -1))
            break;
    }
    return added;
}

int prefix_search(DicLookupCall *call, const DicIndexImage *image, const char *prefix,
                  const char *after, int max)
{
    yrdic_engine *engine = call->engine;
    const char dictType = image->header.dictType;
    Entry e;
    e.headword = call->entryHeadword;
    char sortForm[DIC_LINE_BUFFER], afterForm[DIC_LINE_BUFFER];
    if (!image->numEntries || !sort_form_of(dictType, prefix, sortForm, e.headword))
        return 0;
    if (after && !sort_form_of(dictType, after, afterForm, e.headword))
        return 0;
    const long prefixLength = (long)strlen(prefix), sortLength = (long)strlen(sortForm);
    const size_t afterLength = after ? strlen(after) : 0;
    // The walk begins where the earlier of the two can stand.
    long start = first_block(image, sortForm);
    if (after) {
        long afterStart = first_block(image, afterForm);
        start = afterStart > start ? afterStart : start;
    }
    Walk w = {call, image, dictType, start - 1, nullptr, nullptr};
    const int first = engine->recordCount;
    int skipping = after != nullptr, seenAfter = 0, open = 0, runStart = first;
    const Pass none = {nullptr, nullptr};
    while (next_entry(w, e, none)) {
        if (open && same_field(engine->records[engine->recordCount - 1], e)) {
            record_continue(engine, e.definition, e.definitionLength);
            open = e.lineLength >= YRDIC_FULL_LINE;
            continue;
        }
        open = 0;
        if (sorts_past(dictType, e, sortForm, sortLength))
            break;
        if (compare_headwords(dictType, e.headword, prefix, prefixLength) != 0)
            continue;
        if (skipping) {
            int isAfter = e.fieldLength == afterLength && memcmp(e.field, after, afterLength) == 0;
            if (isAfter || (!seenAfter && !sorts_past(dictType, e, afterForm, -1))) {
                seenAfter |= isAfter;
                continue;
            }
            skipping = 0;
        }
        const int count = engine->recordCount - first;
        const int sameHeadword = count && same_field(engine->records[engine->recordCount - 1], e);
        if (count >= max) {
            // More entries follow; a headword's entries stay on one page.
            engine->cuts |= YRDIC_CUT_MAX;
            if (sameHeadword && runStart > first)
                drop_records(engine, runStart);
            break;
        }
        if (!sameHeadword)
            runStart = engine->recordCount;
        if (!record_whole(engine, 1, prefix, e.field, e.fieldLength, e.definition, e.definitionLength,
                          YRDIC_BY_PREFIX))
            break;
        open = e.lineLength >= YRDIC_FULL_LINE;
    }
    return engine->recordCount - first;
}
