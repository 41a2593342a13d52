// Scanning one block of a dictionary for the entries of a word and
// adding them to the engine's records and the result text.
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "block_scanner.h"
#include "engine.h"
#include "entry_rules.h"
#include "index/index.h"
#include "readdic.h"
#include "records.h"
#include "wstr.h"

enum { TEXT_LIMIT_COUNT = 1000 };

enum { QUICK_BYTES = DIC_QUICK_BYTES, CACHED_BLOCKS = DIC_CACHED_BLOCKS, KEPT_LINE_STARTS = DIC_KEPT_LINE_STARTS };

typedef DicCachedBlock CachedBlock;

static void forget_file(DicScanCall *callCache)
{
    if (callCache->file && !callCache->borrowed)
        plat_files.close(callCache->file);
    callCache->file = nullptr;
    callCache->borrowed = 0;
    for (CachedBlock &block : callCache->blocks)
        block.filled = 0;
    callCache->nextBlock = 0;
    callCache->held = nullptr;
}

void scan_begin_call(yrdic_engine *engine)
{
    forget_file(&engine->lookup.callCache);
    engine->lookup.callCache.active = 1;
}

void scan_end_call(yrdic_engine *engine)
{
    forget_file(&engine->lookup.callCache);
    engine->lookup.callCache.active = 0;
}

void scan_lend_text(yrdic_engine *engine, FILE *text)
{
    DicScanCall *callCache = &engine->lookup.callCache;
    if (callCache->file != text || !callCache->borrowed)
        forget_file(callCache);
    callCache->file = text;
    callCache->borrowed = 1;
    callCache->mismatch = 0;
}

int scan_take_back_text(yrdic_engine *engine)
{
    DicScanCall *callCache = &engine->lookup.callCache;
    const int mismatch = callCache->mismatch;
    callCache->mismatch = 0;
    // The blocks kept may stay while the text is unchanged; a text found
    // changed is read afresh.
    if (mismatch)
        forget_file(callCache);
    return mismatch;
}

// Makes the call's blockBuffer hold block, a kept block: when it holds it
// already, only the bytes that the scans have changed are copied again.
static void restore_block(DicScanCall *callCache, char *blockBuffer, CachedBlock *block)
{
    const char *bytes = block->text + 1;
    if (callCache->held != block) {
        memcpy(blockBuffer, bytes, block->length);
    } else if (callCache->changedFrom < callCache->changedTo) {
        memcpy(blockBuffer + callCache->changedFrom, bytes + callCache->changedFrom,
               callCache->changedTo - callCache->changedFrom);
    }
    callCache->held = block;
    callCache->changedFrom = DIC_BLOCK_LIMIT;
    callCache->changedTo = 0;
}

// The call's dictionary file, dictPath opened once for the time check and
// the blocks of one DicStart.
static FILE *call_file(DicScanCall *callCache, const char *dictPath)
{
    if (callCache->file && strcmp(callCache->dictPath, dictPath) != 0)
        forget_file(callCache);
    if (!callCache->file) {
        callCache->file = plat_files.open(dictPath, "rb");
        if (!callCache->file)
            return nullptr;
        // Blocks are read whole and at their offsets: a stream buffer would
        // only split the reads around its own boundaries.
        setvbuf(callCache->file, nullptr, _IONBF, 0);
        strcpy(callCache->dictPath, dictPath);
    }
    return callCache->file;
}

FILE *scan_open_dictionary(yrdic_engine *engine, const char *dictPath)
{
    if (!engine->lookup.callCache.active)
        return plat_files.open(dictPath, "rb");
    return call_file(&engine->lookup.callCache, dictPath);
}

void scan_close_dictionary(yrdic_engine *engine, FILE *file)
{
    if (!engine->lookup.callCache.active)
        plat_files.close(file);
}

// A kept block's bytes, after the byte before them.
static char *kept_bytes(CachedBlock *block) { return block->text + 1; }

// The kept block of the call with the block at offset, null when none.
static CachedBlock *find_kept(DicScanCall *callCache, const char *dictPath, uint32_t offset, uint16_t length)
{
    if (callCache->file && !callCache->borrowed && strcmp(callCache->dictPath, dictPath) != 0)
        forget_file(callCache);
    for (CachedBlock &block : callCache->blocks)
        if (block.filled && block.offset == offset && block.length == length)
            return &block;
    return nullptr;
}

// Reads the block and the zero byte after it: within a look-up call into
// the next of the call's kept blocks (*kept), else into the call's
// blockBuffer (*kept null), where the file is opened and closed here.
// Returns the bytes read, null when the block cannot be read. The scan
// never reads past the zero byte, so the rest of the room need not be
// cleared.
static char *load_block(DicLookupCall *call, const DicIndexImage *image, uint32_t offset, uint16_t length,
                        CachedBlock **kept)
{
    DicScanCall *callCache = &call->callCache;
    *kept = nullptr;
    FILE *file = callCache->borrowed ? callCache->file : call_file(callCache, image->header.dictPath);
    if (!file)
        return nullptr;
    CachedBlock *block = callCache->active ? &callCache->blocks[callCache->nextBlock] : nullptr;
    // The bytes read into are about to change.
    if (block)
        block->filled = 0;
    if (!block || callCache->held == block)
        callCache->held = nullptr;
    char *bytes = block ? kept_bytes(block) : call->blockBuffer;
    // A lent text's block is read with the byte before it, which tells
    // whether it begins a line, in the same read: a kept block has room
    // for that byte before its bytes.
    int before = -1;
    size_t got = 0;
    if (length <= DIC_BLOCK_LIMIT && callCache->borrowed && offset > 0) {
        got = plat_files.read_at(file, (long)offset - 1, bytes - (block ? 1 : 0), (size_t)length + 1);
        if (got > 0) {
            --got;
            if (block) {
                before = (unsigned char)block->text[0];
            } else {
                before = (unsigned char)bytes[0];
                memmove(bytes, bytes + 1, got);
            }
        }
    } else if (length <= DIC_BLOCK_LIMIT) {
        got = plat_files.read_at(file, (long)offset, bytes, length);
    }
    // A dictionary that ends in a lone CR: the builder counted the byte it
    // looked for after the CR, so the last block ends one byte past the
    // file. That byte reads as a zero, which ends the block's last line.
    if (got > 0 && got == (size_t)length - 1u && bytes[got - 1] == '\r')
        bytes[got++] = '\0';
    int read = length <= DIC_BLOCK_LIMIT && got == length;
    // A program's dictionary: a block that is not the index's says that the
    // text is not the one the index was made from.
    if (callCache->borrowed && !(read && block_fits_index(image, file, offset, length, bytes, before))) {
        callCache->mismatch = 1;
        return nullptr;
    }
    if (!callCache->active)
        forget_file(callCache);
    if (!read)
        return nullptr;
    bytes[length] = '\0';
    if (block) {
        callCache->nextBlock = (callCache->nextBlock + 1) % CACHED_BLOCKS;
        block->filled = 1;
        block->offset = offset;
        block->length = length;
        block->lineStarts = 1;
        block->lineStart[0] = 0;
        block->quickLines = 0;
        *kept = block;
    }
    return bytes;
}

// Fills the call's blockBuffer with the block and the zero byte after it;
// 0 when the block cannot be read. *kept is the block's copy within a
// look-up call, else null.
static int read_block(DicLookupCall *call, const DicIndexImage *image, uint32_t offset, uint16_t length,
                      CachedBlock **kept)
{
    DicScanCall *callCache = &call->callCache;
    char *blockBuffer = call->blockBuffer;
    *kept = find_kept(callCache, image->header.dictPath, offset, length);
    if (!*kept) {
        const char *bytes = load_block(call, image, offset, length, kept);
        if (!bytes)
            return 0;
        if (!*kept)
            return 1;
    }
    restore_block(callCache, blockBuffer, *kept);
    blockBuffer[length] = '\0';
    return 1;
}

char *scan_view_block(yrdic_engine *engine, const DicIndexImage *image, uint32_t offset, uint16_t length,
                      DicCachedBlock **kept)
{
    DicLookupCall *call = &engine->lookup;
    *kept = find_kept(&call->callCache, image->header.dictPath, offset, length);
    if (*kept)
        return kept_bytes(*kept);
    return load_block(call, image, offset, length, kept);
}

// The block being scanned, in the call's blockBuffer. Every byte that the
// scan changes for good (a line end or a field end made a terminator) is
// changed through clear_byte, so that the kept copy can be put back in its
// place; a byte changed for a moment and put back at once is not.
typedef struct Scan {
    char *start;
    const char *end;
    DicScanCall *callCache;
} Scan;

static void clear_byte(Scan *scan, char *p)
{
    *p = '\0';
    size_t at = (size_t)(p - scan->start);
    if (at < scan->callCache->changedFrom)
        scan->callCache->changedFrom = at;
    if (at >= scan->callCache->changedTo)
        scan->callCache->changedTo = at + 1;
}

// The first CR, LF or NUL from position on. The block is followed by a zero
// byte and by DIC_QUICK_BYTES more bytes of the buffer, so the sixteen-byte
// reads that pass the zero byte stay within it.
static char *find_line_end(char *position)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    for (;; position += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)position);
        __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                    _mm_cmpeq_epi8(v, zero));
        unsigned mask = (unsigned)_mm_movemask_epi8(ends);
        if (mask)
            return position + __builtin_ctz(mask);
    }
#else
    return position + strcspn(position, "\r\n");
#endif
}

char *scan_line_end(char *position) { return find_line_end(position); }

// The start of the line after the one that holds position: past its CR LF,
// lone CR or lone LF. A NUL inside the block ends its line as well, so the
// scan always moves on; the zero byte at the block's end is never stepped
// over. end_line also makes the line end a terminator; next_line changes
// nothing.
static char *next_line(const Scan *scan, char *position)
{
    position = find_line_end(position);
    if (*position == '\0')
        return position < scan->end ? position + 1 : position;
    if (*position == '\r' && position[1] == '\n')
        return position + 2;
    return position + 1;
}

static char *end_line(Scan *scan, char *position)
{
    position = find_line_end(position);
    if (*position == '\0') {
        if (position < scan->end)
            ++position;
        return position;
    }
    if (*position == '\r')
        clear_byte(scan, position++);
    if (*position == '\n')
        clear_byte(scan, position++);
    return position;
}

// The start of the line after the one that begins at position, line number
// line of the block (-1: not known). The scan changes nothing in the lines
// that it passes this way, and reads nothing of them again.
static char *pass_line(Scan *scan, CachedBlock *kept, int line, char *position)
{
    if (!kept || line < 0)
        return next_line(scan, position);
    if (line + 1 < kept->lineStarts)
        return scan->start + kept->lineStart[line + 1];
    char *next = next_line(scan, position);
    if (line + 1 == kept->lineStarts && kept->lineStarts < KEPT_LINE_STARTS)
        kept->lineStart[kept->lineStarts++] = (uint16_t)(next - scan->start);
    return next;
}

// Splits the entry at the start of line into its headword field and the
// start of its definition. 0 when the line is passed over; next is then the
// start of the following line.
static int split_entry(Scan *scan, char dictType, char *line, char **field, char **definition,
                       char **next)
{
    EntrySplit split;
    if (!find_entry(dictType, line, &split)) {
        *next = end_line(scan, split.rest);
        return 0;
    }
    *field = split.field;
    if (dictType == 'P') {
        *definition = end_line(scan, split.field);
        return 1;
    }
    if (split.colon)
        clear_byte(scan, split.colon);
    clear_byte(scan, split.fieldEnd);
    *definition = split.definition;
    return 1;
}

// Most lines of a block sort before the word and only need their end found.
// While the field's bytes are single-byte word bytes they are also the
// headword's (and for E and F its single-byte run's), so where the word
// first differs from them, or where the run ends before the word does, the
// comparisons of the full steps (sjis_stricmp or byte order, no Japanese
// flag) give the same sign. A lead byte, or a sign the word sorts first,
// leaves the line to the full steps. line and word can be read for
// QUICK_BYTES + 8 bytes from where the field begins and from their start.
// A line passed gets in *decided the place of the word's byte that decided
// it (the bytes before it decided nothing on their own), or
// DIC_QUICK_ANY_WORD when no byte of the word did.
static int passes_quickly(char dictType, const unsigned char *line, const unsigned char *word,
                          uint8_t *decided)
{
    const unsigned char *field = line;
    if (dictType == 'E' || dictType == 'F') {
        if (field[0] != 0x81 || field[1] != 0xA1 || field[2] == '-' || is_ascii_digit(field[2])) {
            *decided = DIC_QUICK_ANY_WORD;
            return 1;
        }
        field += 2;
    }
    while (*field == ' ')
        ++field;
    int foldsCase = !byte_order_type(dictType);
    int colonEnds = dictType == 'E' || dictType == 'F';

    // Eight bytes at a time while the field's are ASCII letters equal to the
    // word's (ASCII case ignored where the type ignores it).
    const uint64_t ones = 0x0101010101010101ull, highs = ones * 0x80, lows = ones * 0x7F;
    int i = 0;
    for (; i < QUICK_BYTES; i += 8) {
        uint64_t h, w;
        memcpy(&h, field + i, sizeof h);
        memcpy(&w, word + i, sizeof w);
        uint64_t h7 = (h | ones * 0x20) & lows;
        uint64_t letters = (h7 + ones * (0x80 - 'a')) & ~(h7 + ones * (0x80 - 'z' - 1)) & ~h & highs;
        if (foldsCase) {
            uint64_t w7 = w & lows;
            uint64_t small = (w7 + ones * (0x80 - 'a')) & ~(w7 + ones * (0x80 - 'z' - 1)) & ~w & highs;
            h &= ~(letters >> 2);
            w -= small >> 2;
        }
        uint64_t d = h ^ w;
        uint64_t stop = ((((d & lows) + lows) | d) & highs) | (~letters & highs);
        if (stop) {
            i += __builtin_ctzll(stop) / 8;
            break;
        }
    }
    // Within the first bytes, where no comparison is cut at 255 bytes.
    for (; i < QUICK_BYTES; ++i) {
        unsigned char h = field[i];
        if (is_sjis_lead(h))
            return 0;
        *decided = (uint8_t)i;
        if (!is_word_byte(h) || (colonEnds && h == ':'))
            return word[i] != 0;
        unsigned char x = foldsCase ? ascii_upper(word[i]) : word[i];
        unsigned char y = foldsCase ? ascii_upper(h) : h;
        if (x != y)
            return x > y;
    }
    return 0;
}

// The word's first QUICK_BYTES bytes and zeros, for passes_quickly.
static void quick_word(const char *word, unsigned char *copy)
{
    memset(copy, 0, QUICK_BYTES + 8);
    size_t length = strlen(word);
    memcpy(copy, word, length < (size_t)QUICK_BYTES ? length : (size_t)QUICK_BYTES);
}

int sorts_after_headword(char dictType, const char *line, const char *word)
{
    unsigned char quickWord[QUICK_BYTES + 8];
    quick_word(word, quickWord);
    uint8_t decided;
    return passes_quickly(dictType, (const unsigned char *)line, quickWord, &decided);
}

void scan_quick_word(const char *word, unsigned char *copy) { quick_word(word, copy); }

int scan_passes_quickly(char dictType, const char *line, const unsigned char *quickWord)
{
    uint8_t decided;
    return passes_quickly(dictType, (const unsigned char *)line, quickWord, &decided);
}

// How far two quick words agree.
static int common_bytes(const unsigned char *a, const unsigned char *b)
{
    int i = 0;
    while (i < QUICK_BYTES + 8 && a[i] == b[i])
        ++i;
    return i;
}

// The kept block's passes for an earlier word taken over for quickWord: the
// lines it knows (*knownLines) and how many deciding bytes the words share
// (*common), for the lines whose passes stand; the block then keeps passes
// anew for quickWord.
static void take_kept_passes(CachedBlock *kept, char dictType, const unsigned char *quickWord,
                             int *knownLines, int *common)
{
    if (kept->quickLines > 0 && kept->quickType == dictType) {
        *knownLines = kept->quickLines;
        *common = common_bytes(kept->quickWord, quickWord);
    }
    kept->quickLines = 0;
    kept->quickType = dictType;
    memcpy(kept->quickWord, quickWord, QUICK_BYTES + 8);
}

char *scan_pass_leading(char dictType, char *block, uint16_t length, DicCachedBlock *kept,
                        const unsigned char *quickWord)
{
    char *position = block;
    Scan scan = {block, block + length, nullptr};
    // The kept block passes for an earlier word the lines that this word
    // shares the deciding bytes of; the passes are kept anew for this word.
    int knownLines = 0, common = 0;
    if (kept)
        take_kept_passes(kept, dictType, quickWord, &knownLines, &common);
    for (int line = 0; position < scan.end;) {
        uint8_t decided = DIC_QUICK_ANY_WORD;
        int known = line < knownLines &&
                    (kept->quickDecided[line] == DIC_QUICK_ANY_WORD || kept->quickDecided[line] < common);
        if (!known && !passes_quickly(dictType, (unsigned char *)position, quickWord, &decided))
            break;
        if (kept && line < KEPT_LINE_STARTS) {
            if (!known)
                kept->quickDecided[line] = decided;
            kept->quickLines = line + 1;
        }
        position = pass_line(&scan, kept, line++, position);
        if (dictType == 'P')
            position = pass_line(&scan, kept, line++, position);
    }
    return position;
}

// The length of an entry's line that ended at definitionEnd, by which an
// entry continued on the next line is known (type P: its definition line).
static size_t entry_line_length(char dictType, const char *line, const char *definition,
                                const char *definitionEnd)
{
    return (size_t)(definitionEnd - (dictType == 'P' ? definition : line));
}

// 1 when the entry at line has the headword field of the latest record, and
// so continues it; nothing is changed.
static int continues_record(const yrdic_engine *engine, char dictType, char *line)
{
    EntrySplit split;
    if (!find_entry(dictType, line, &split))
        return 0;
    const char *fieldEnd = split.fieldEnd ? split.fieldEnd : find_line_end(split.field);
    const char *headword = engine->records[engine->recordCount - 1].headword;
    size_t n = (size_t)(fieldEnd - split.field);
    return strlen(headword) == n && memcmp(headword, split.field, n) == 0;
}

// Adds the definition of the entry at line, which continues the latest
// record, to that record; returns the start of the line after it.
static char *continue_record(yrdic_engine *engine, Scan *scan, char dictType, char *line)
{
    char *field, *definition, *next;
    split_entry(scan, dictType, line, &field, &definition, &next);
    next = end_line(scan, definition);
    size_t definitionLength = strlen(definition);
    record_continue(engine, definition, definitionLength);
    engine->recordOpen =
        entry_line_length(dictType, line, definition, definition + definitionLength) >= YRDIC_FULL_LINE;
    return next;
}

int scan_block(yrdic_engine *engine, const DicIndexImage *image, const char *word,
               const char *following, uint32_t offset, uint16_t length, int previousResult,
               int mode, int *stop)
{
    DicLookupCall *const call = &engine->lookup;
    *stop = 0;
    int japanese = has_japanese(word);
    char dictType = image->header.dictType;

    CachedBlock *kept;
    if (!read_block(call, image, offset, length, &kept)) {
        *stop = 1;
        return DIC_FOUND_NOTHING;
    }

    // Whole entries (the modes of programs) go to the records only; the
    // text is made from them at the end.
    const int whole = engine->mode != YRDIC_CLASSIC;
    char *text = call->resultText;
    char *blockBuffer = call->blockBuffer;
    const int matchPhrases = call->activeSettings.matchPhrases;
    size_t textLength = whole ? 0 : strlen(text);
    int result = DIC_FOUND_NOTHING;
    const char *blockEnd = blockBuffer + length;
    Scan scan = {blockBuffer, blockEnd, &call->callCache};
    char *position = blockBuffer;
    int quickPass = !japanese && *word;
    unsigned char quickWord[QUICK_BYTES + 8];
    if (quickPass)
        quick_word(word, quickWord);
    // The number of the line at position while only quick passes have run.
    int line = 0;
    // The kept passes of an earlier word: those of its first lines that this
    // word shares the deciding bytes of pass for it too; the passes are kept
    // anew for this word.
    int knownLines = 0, common = 0;
    if (quickPass && kept)
        take_kept_passes(kept, dictType, quickWord, &knownLines, &common);
    while (position < blockEnd) {
        if (whole) {
            if (engine->recordOpen && continues_record(engine, dictType, position)) {
                position = continue_record(engine, &scan, dictType, position);
                line = -1;
                continue;
            }
            engine->recordOpen = 0;
            if (call->entryCount >= call->maxEntries) {
                engine->cuts |= YRDIC_CUT_MAX;
                return result;
            }
        }
        char *lineStart = position;
        uint8_t decided = DIC_QUICK_ANY_WORD;
        int known = line >= 0 && line < knownLines &&
                    (kept->quickDecided[line] == DIC_QUICK_ANY_WORD || kept->quickDecided[line] < common);
        if (quickPass && (known || passes_quickly(dictType, (unsigned char *)position, quickWord, &decided))) {
            if (kept && line >= 0 && line < KEPT_LINE_STARTS) {
                if (!known)
                    kept->quickDecided[line] = decided;
                kept->quickLines = line + 1;
            }
            position = pass_line(&scan, kept, line, position);
            line += line >= 0;
            if (dictType == 'P') {
                position = pass_line(&scan, kept, line, position);
                line += line >= 0;
            }
            continue;
        }
        line = -1;
        char *field, *definition, *next;
        if (!split_entry(&scan, dictType, position, &field, &definition, &next)) {
            position = next;
            continue;
        }

        char *cut = (char *)word_end(field);
        char cutByte = *cut;
        if (cutByte)
            clear_byte(&scan, cut);
        const char *headword = field;

        int value = compare_headword(dictType, japanese, word, headword);
        int phrase = 0;
        if (value == 0 && cutByte) {
            char *rest = skip_spaces(cut + 1);
            phrase = matchPhrases && is_word_byte((unsigned char)*rest);
            value = judge_rest(matchPhrases, dictType, cutByte, rest, following);
        }
        if (value != 0)
            value = order_against(dictType, word, field, value);

        int listed = 0;
        if (value > 0) {
            position = end_line(&scan, definition);
            continue;
        }
        if (value < 0) {
            size_t wordLength = strlen(word);
            if (mode != DIC_MODE_PREFIX || previousResult == DIC_FOUND_ENTRIES ||
                result == DIC_FOUND_ENTRIES || strlen(headword) <= wordLength ||
                sjis_memicmp(word, headword, (int)wordLength) != 0) {
                *stop = 1;
                return result;
            }
            if (cutByte)
                *cut = cutByte;
            if (!matchPhrases &&
                is_word_byte((unsigned char)*skip_spaces((char *)single_byte_word_end(field)))) {
                position = end_line(&scan, definition);
                continue;
            }
            listed = 1;
        } else if (cutByte) {
            *cut = cutByte;
        }

        next = end_line(&scan, definition);
        const int reached = listed ? YRDIC_BY_PREFIX
                            : phrase && engine->recordReach == YRDIC_BY_WORD ? YRDIC_BY_PHRASE
                                                                             : engine->recordReach;
        if (whole) {
            size_t definitionLength = strlen(definition);
            if (!record_whole(engine, listed, word, field, strlen(field), definition, definitionLength,
                              reached))
                return result;
            result = listed ? DIC_FOUND_LISTED : result == DIC_FOUND_NOTHING ? DIC_FOUND_ENTRIES : result;
            ++call->entryCount;
            engine->recordOpen = entry_line_length(dictType, lineStart, definition,
                                                   definition + definitionLength) >= YRDIC_FULL_LINE;
            position = next;
            continue;
        }
        size_t fieldLength, definitionLength;
        if (!fit_entry(textLength, listed, field, definition, &fieldLength, &definitionLength)) {
            call->entryCount = TEXT_LIMIT_COUNT;
            engine->cuts |= YRDIC_CUT_RESULT;
            return result;
        }
        unsigned cutFlags = (field[fieldLength] ? YRDIC_CUT_HEADWORD : 0) |
                            (definition[definitionLength] ? YRDIC_CUT_DEFINITION : 0);
        clear_byte(&scan, field + fieldLength);
        clear_byte(&scan, definition + definitionLength);
        if (listed)
            result = DIC_FOUND_LISTED;
        else if (result == DIC_FOUND_NOTHING)
            result = DIC_FOUND_ENTRIES;
        textLength += record_entry(engine, text + textLength, listed, word, field, definition, cutFlags, reached);
        ++call->entryCount;
        if (textLength > DIC_TEXT_LIMIT) {
            call->entryCount = TEXT_LIMIT_COUNT;
            engine->cuts |= YRDIC_CUT_RESULT;
            return result;
        }
        if (call->entryCount >= call->maxEntries) {
            engine->cuts |= YRDIC_CUT_MAX;
            return result;
        }
        position = next;
    }
    return result;
}

// The beginning of a field that the type sorts by: E and F the leading run
// of letters, digits, '[' and double-byte characters, the others the field.
static size_t sorted_part(char dictType, const char *field)
{
    if (dictType != 'E' && dictType != 'F')
        return strlen(field);
    const unsigned char *p = (const unsigned char *)field;
    for (;;) {
        if (is_ascii_alnum(*p) || *p == '[')
            p++;
        else if (is_sjis_lead(*p) && is_sjis_trail(p[1]))
            p += 2;
        else
            return (size_t)(p - (const unsigned char *)field);
    }
}

int list_block(yrdic_engine *engine, const DicIndexImage *image, const char *prefix,
               uint32_t offset, uint16_t length, int max, int *stop)
{
    DicLookupCall *const call = &engine->lookup;
    *stop = 0;
    char dictType = image->header.dictType;
    CachedBlock *kept;
    if (!read_block(call, image, offset, length, &kept)) {
        *stop = 1;
        return 0;
    }
    char *blockBuffer = call->blockBuffer;
    const char *blockEnd = blockBuffer + length;
    Scan scan = {blockBuffer, blockEnd, &call->callCache};
    char *position = blockBuffer;
    const size_t prefixLength = strlen(prefix);
    int listed = 0;
    while (position < blockEnd && engine->recordCount < max) {
        char *field, *definition, *next;
        if (!split_entry(&scan, dictType, position, &field, &definition, &next)) {
            position = next;
            continue;
        }
        next = end_line(&scan, definition);
        int begins = byte_order_type(dictType) ? strncmp(prefix, field, prefixLength)
                                               : sjis_strnicmp(prefix, field, (int)prefixLength);
        if (begins == 0) {
            size_t before = engine->recordCount;
            char line[2 * 1024]; // the record's line, two formatted pieces, is not kept
            record_entry(engine, line, 1, prefix, field, definition, 0, YRDIC_BY_PREFIX);
            if ((size_t)engine->recordCount == before) {
                // The record store is full.
                *stop = 1;
                return listed;
            }
            listed++;
        } else {
            // The lines are sorted by their sorted part: once that sorts
            // after the prefix, no later headword begins with it.
            size_t part = sorted_part(dictType, field);
            char saved = field[part];
            field[part] = '\0';
            int past = byte_order_type(dictType) ? strncmp(prefix, field, prefixLength)
                                                 : sjis_strnicmp(prefix, field, (int)prefixLength);
            field[part] = saved;
            if (past < 0) {
                *stop = 1;
                return listed;
            }
        }
        position = next;
    }
    if (engine->recordCount >= max)
        *stop = 1;
    return listed;
}
