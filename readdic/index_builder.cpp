// Building the index file of a dictionary text file: one pass over the
// lines, a sort check of the headwords, blocks of whole lines of a little
// under 11264 bytes, one index entry per block and a log of every problem.
//
// The index is written to a temporary file beside it and moved over the
// index only when the build succeeds, so that a cancel, the error limit, a
// full disk or a crash never leaves a truncated index that a look-up would
// take for valid, nor destroys the index that was there before.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine.h"
#include "line_reader.h"
#include "readdic.h"
#include "sort_rules.h"
#include "wfnsplit.h"
#include "wstr.h"

enum {
    ERROR_LIMIT = 100,
    LINE_LIMIT = 4086,
    LINE_BUFFER = DIC_LINE_BUFFER,
    PUMP_INTERVAL = 1000,
    HEADWORD_BUFFER = DIC_HEADWORD_BUFFER,
    WRITE_BUFFER = DIC_WRITE_BUFFER,
    PROGRESS_TEXT = 100,
    FIXED_AREA = DIC_DATA_OFFSET - 2, /* the 16-bit field at 1022 comes from the block rule */
    SJIS_COMPARE_MAX = 255 /* sjis_stricmp compares this many bytes at most */
};

static const char tempSuffix[] = ".tmp";
static_assert(sizeof tempSuffix == DIC_TEMP_SUFFIX, "the temporary path's room");

/* The steps that run for every line are made once for each type, with the
 * type a constant that takes its tests out. */
#if defined(__GNUC__)
#define LINE_STEP static inline __attribute__((always_inline))
#else
#define LINE_STEP static inline
#endif

static const char badLineFormat[] = "%s %ld : 不正な行 %s\n";
static const char sortErrorFormat[] = "%s %ld : SortErr [%s][%s]\n";
static const char keyErrorFormat[] = "%s %ld : IndexErr [%s][%s]\n";
static const char blockKeyErrorFormat[] = "%s %ld : IndexErr1 [%s][%s]\n";

static const char cannotOpenText[] = "%s を使用できません\n";
static const char cannotCreateText[] = "%s に書き込めません\n";
static const char cannotCloseText[] = "辞書のインデックス(%s)を作成できませんでした\n";
static const char errorLimitText[] =
    "エラーが多数発生したため処理を中止しました。\n"
    "辞書がソートされているか、または「辞書のタイプ」が正しいか確認して下さい\n";
static const char builtText[] = "辞書のインデックス(%s)を作成しました\n";
static const char errorCountText[] = "エラー数 %d個\n";
static const char progressText[] = "%3ld%% 処理中　エラー %d個";
/* Refusals of what the header or the log path cannot hold, and of a type
 * without line rules; the path is cut so that the text stays one piece. */
static const char pathTooLongText[] = "%.500s はパスが長すぎるため使用できません\n";
static const char badTypeText[] = "%.500s の「辞書のタイプ」が正しくありません\n";

/* Byte tables of the two scans that run over every headword. */
enum { STOP_NONE, STOP_END, STOP_CUT };
enum { SORT_END, SORT_SINGLE, SORT_LEAD };

/* The tables from the character classes of code page 932, made by the
 * compiler: a build changes nothing outside its engine. */
struct ByteTables {
    unsigned char headwordStop[256];
    unsigned char sortFormByte[256];
};

static constexpr int table_alnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static constexpr int table_lead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

static constexpr ByteTables make_byte_tables()
{
    ByteTables t = {};
    for (int c = 0; c < 256; c++) {
        t.headwordStop[c] = c < 0x20 || c == ':' ? STOP_END : c == ';' || c == ',' ? STOP_CUT : STOP_NONE;
        t.sortFormByte[c] = table_alnum(c) || c == '[' ? SORT_SINGLE : table_lead(c) ? SORT_LEAD : SORT_END;
    }
    return t;
}

static constexpr ByteTables byteTables = make_byte_tables();

typedef struct BuildRun {
    yrdic_engine *engine;
    const char *dictPath;
    const char *indexPath;
    int dictType;
    FILE *dict;
    FILE *log;
    char logPath[DIC_PATH_BUFFER];
    char prevKey[DIC_KEY_SIZE + 1];
    int errorCount;
    long lineNo;
    int lineBytes;
    int64_t blockBytes;
    int64_t bytesRead;
    int64_t fileSize;
    int pending;
} BuildRun;

static void flush_index(DicIndexWriter *out)
{
    if (out->used && plat_files.write(out->data, out->used, out->file) != out->used)
        out->failed = 1;
    out->used = 0;
}

static void put_byte(DicIndexWriter *out, unsigned value)
{
    if (out->used == WRITE_BUFFER)
        flush_index(out);
    out->data[out->used++] = (unsigned char)value;
}

static void put_bytes(DicIndexWriter *out, const void *bytes, size_t n)
{
    const unsigned char *p = (const unsigned char *)bytes;
    for (size_t i = 0; i < n; i++)
        put_byte(out, p[i]);
}

static void put_16(DicIndexWriter *out, unsigned value)
{
    put_byte(out, value & 0xFF);
    put_byte(out, value >> 8 & 0xFF);
}

static void put_32(DicIndexWriter *out, uint32_t value)
{
    put_16(out, value & 0xFFFF);
    put_16(out, value >> 16);
}

/* 1 when every byte reached the file and it closed. */
static int close_index(DicIndexWriter *out)
{
    flush_index(out);
    int closed = plat_files.close(out->file) == 0;
    out->file = nullptr;
    return closed && !out->failed;
}

/* Writes text as a text-mode stream does: every LF becomes CR LF. */
static void write_log_text(FILE *log, const char *text, size_t n)
{
    const char *end = text + n;
    while (text < end) {
        const char *lf = (const char *)memchr(text, '\n', (size_t)(end - text));
        size_t piece = lf ? (size_t)(lf - text) : (size_t)(end - text);
        plat_files.write(text, piece, log);
        if (!lf)
            return;
        plat_files.write("\r\n", 2, log);
        text = lf + 1;
    }
}

/* Counts one error and logs it, when there is a log. */
static void log_error(BuildRun *run, const char *format, const char *first, const char *second)
{
    run->errorCount++;
    if (!run->log)
        return;
    char *logLine = run->engine->logLine;
    int n = snprintf(logLine, DIC_LOG_LINE, format, run->dictPath, run->lineNo, first, second);
    if (n < 0)
        return;
    if (n >= DIC_LOG_LINE)
        n = DIC_LOG_LINE - 1;
    write_log_text(run->log, logLine, (size_t)n);
}

static int has_digit(const char *s) { return strpbrk(s, "0123456789") != nullptr; }

int check_sort_order(int dictType, const char *headword, const char *previous)
{
    switch (dictType) {
    case 'E':
        return sjis_stricmp(headword, previous) >= 0 || has_digit(headword);
    case 'F':
        return strcmp(headword, previous) >= 0 || has_digit(headword);
    case 'P':
        return strcmp(headword, previous) >= 0;
    case 'S':
        return sjis_stricmp(headword, previous) >= 0;
    case 'T':
        return strcmp(headword, previous) >= 0 || sjis_stricmp(headword, previous) >= 0;
    default:
        return 1;
    }
}

/*
 * The sort check of the build, check_sort_order(dictType, sort form,
 * prevHeadword) found faster. Neighbouring headwords share long
 * beginnings: these are passed sixteen bytes at a time. The sort form is
 * given as its length bytes at a, which need not be followed by a NUL (the
 * bytes up to limit may be read); it holds no NUL of its own.
 */
typedef struct SortForm {
    const unsigned char *bytes;
    int length;
    const unsigned char *limit;
} SortForm;

/* The sort form of the latest headword that was checked, in its
 * HEADWORD_BUFFER bytes: the engine's prevHeadword. */
typedef char *Previous;

static unsigned char form_byte(const SortForm *form, int i) { return i < form->length ? form->bytes[i] : 0; }

/* The first position from i on, below limit, at which the sort form and
 * prevHeadword differ or both end; limit when there is none. */
static int first_difference(const SortForm *form, Previous prevHeadword, int i, int limit)
{
    const unsigned char *previous = (const unsigned char *)prevHeadword;
#if defined(__SSE2__)
    while (i + 16 <= limit && i + 16 <= HEADWORD_BUFFER && form->bytes + i + 16 <= form->limit) {
        __m128i x = _mm_loadu_si128((const __m128i *)(form->bytes + i));
        __m128i y = _mm_loadu_si128((const __m128i *)(previous + i));
        unsigned same = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
        int left = form->length - i;
        unsigned inside = left >= 16 ? 0xFFFFu : left <= 0 ? 0u : (1u << left) - 1;
        unsigned stop = ~(same & inside) & 0xFFFFu;
        if (stop)
            return i + __builtin_ctz(stop);
        i += 16;
    }
#endif
    while (i < limit && form_byte(form, i) == previous[i] && previous[i])
        i++;
    return i;
}

#if defined(__SSE2__)
/* The lanes of v below bound, the bytes taken as unsigned. */
static __m128i bytes_below(__m128i v, unsigned char bound)
{
    const __m128i bias = _mm_set1_epi8((char)0x80);
    return _mm_cmplt_epi8(_mm_xor_si128(v, bias), _mm_set1_epi8((char)(bound ^ 0x80)));
}
#endif

/* The sign of sjis_stricmp(sort form, prevHeadword). Up to the first byte
 * that differs the folded strings agree; that byte is taken unchanged when
 * it is the second byte of a character (an odd run of lead bytes stands
 * right before it), else folded. When folding makes the two equal, the
 * comparison goes on after them. */
static int folded_order_slowly(const SortForm *form, Previous prevHeadword)
{
    for (int i = 0;; i++) {
        i = first_difference(form, prevHeadword, i, SJIS_COMPARE_MAX);
        if (i == SJIS_COMPARE_MAX)
            return 0;
        unsigned char x = form_byte(form, i), y = (unsigned char)prevHeadword[i];
        if (x == y)
            return 0;
        int leads = 0;
        while (leads < i && is_sjis_lead(form->bytes[i - 1 - leads]))
            leads++;
        if (leads & 1)
            return (int)x - (int)y;
        x = ascii_upper(x);
        y = ascii_upper(y);
        if (x != y)
            return (int)x - (int)y;
    }
}

LINE_STEP int folded_order(const SortForm *form, Previous prevHeadword)
{
#if defined(__SSE2__)
    // Mostly the forms are short and ASCII up to where their folded bytes
    // first differ, so that no byte before is a trail byte.
    if (form->length < 16 && form->bytes + 16 <= form->limit) {
        const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i lowA = _mm_set1_epi8('a'), caseBit = _mm_set1_epi8(0x20);
        __m128i x = _mm_loadu_si128((const __m128i *)form->bytes);
        x = _mm_and_si128(x, _mm_cmplt_epi8(index, _mm_set1_epi8((char)form->length)));
        __m128i y = _mm_loadu_si128((const __m128i *)prevHeadword);
        __m128i upperX = _mm_sub_epi8(x, _mm_and_si128(bytes_below(_mm_sub_epi8(x, lowA), 26), caseBit));
        __m128i upperY = _mm_sub_epi8(y, _mm_and_si128(bytes_below(_mm_sub_epi8(y, lowA), 26), caseBit));
        unsigned differ = ~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(upperX, upperY)) & 0xFFFFu;
        int at = differ ? __builtin_ctz(differ) : 16;
        if (!((unsigned)_mm_movemask_epi8(x) & ((1u << at) - 1))) {
            // Both end at length when they agree up to it.
            if (at > form->length)
                return 0;
            // Where they first differ, the form's byte is the greater or not.
            unsigned above = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(upperX, upperY), upperX));
            return above >> at & 1 ? 1 : -1;
        }
    }
#endif
    return folded_order_slowly(form, prevHeadword);
}

/* The sign of strcmp(sort form, prevHeadword); prevHeadword ends within
 * its buffer, so a difference is always found there. */
static int byte_order(const SortForm *form, Previous prevHeadword)
{
    int i = first_difference(form, prevHeadword, 0, HEADWORD_BUFFER);
    return (int)form_byte(form, i) - (int)(unsigned char)prevHeadword[i];
}

static int form_has_digit(const SortForm *form)
{
    for (int i = 0; i < form->length; i++)
        if (is_ascii_digit(form->bytes[i]))
            return 1;
    return 0;
}

LINE_STEP int sort_follows(int dictType, const SortForm *form, Previous prev)
{
    switch (dictType) {
    case 'E':
        return folded_order(form, prev) >= 0 || form_has_digit(form);
    case 'F':
        return byte_order(form, prev) >= 0 || form_has_digit(form);
    case 'P':
        return byte_order(form, prev) >= 0;
    case 'S':
        return folded_order(form, prev) >= 0;
    case 'T':
        return byte_order(form, prev) >= 0 || folded_order(form, prev) >= 0;
    default:
        return 1;
    }
}

/* prevHeadword = the sort form, cut to HEADWORD_BUFFER - 1 bytes. A short
 * one is moved with its terminator in whole 16-byte stores, which the
 * next line's loads take from the store queue as they are. */
LINE_STEP void keep_sort_form(const SortForm *form, Previous prevHeadword)
{
#if defined(__SSE2__)
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i length = _mm_set1_epi8((char)form->length);
    if (form->length < 16 && form->bytes + 16 <= form->limit) {
        __m128i low = _mm_loadu_si128((const __m128i *)form->bytes);
        _mm_storeu_si128((__m128i *)prevHeadword, _mm_and_si128(low, _mm_cmplt_epi8(index, length)));
        return;
    }
    if (form->length < 32 && form->bytes + 32 <= form->limit) {
        __m128i low = _mm_loadu_si128((const __m128i *)form->bytes);
        __m128i high = _mm_loadu_si128((const __m128i *)(form->bytes + 16));
        low = _mm_and_si128(low, _mm_cmplt_epi8(index, length));
        high = _mm_and_si128(high, _mm_cmplt_epi8(_mm_add_epi8(index, _mm_set1_epi8(16)), length));
        _mm_storeu_si128((__m128i *)prevHeadword, low);
        _mm_storeu_si128((__m128i *)(prevHeadword + 16), high);
        return;
    }
#endif
    int n = form->length < HEADWORD_BUFFER - 1 ? form->length : HEADWORD_BUFFER - 1;
    memcpy(prevHeadword, form->bytes, (size_t)n);
    prevHeadword[n] = 0;
}

int check_key_order(int dictType, const char *previousKey, const char *key)
{
    switch (dictType) {
    case 'E':
    case 'S':
    case 'T':
        return sjis_memicmp(previousKey, key, DIC_KEY_SIZE) <= 0;
    case 'F':
    case 'P':
        return memcmp(previousKey, key, DIC_KEY_SIZE) <= 0;
    default:
        return 1;
    }
}

static int known_type(int dictType)
{
    return dictType == 'E' || dictType == 'F' || dictType == 'P' || dictType == 'S' ||
           dictType == 'T';
}

/* logPath from the dictionary path's drive and directory. 0 when that does
 * not fit: the path is longer than the splitter takes, the directory longer
 * than its 255 bytes (cut, it would name another folder), or the joined path
 * longer than its 272 bytes. */
static int make_log_path(const char *dictPath, char *logPath)
{
    char drive[WFN_DRIVE], directory[WFN_PART];
    if (!split_path(dictPath, drive, directory, nullptr, nullptr))
        return 0;
    const char *rest = dictPath + strlen(drive);
    const char *slash = strrchr(rest, '/');
    const char *backslash = sjis_strrchr(rest, '\\');
    const char *separator = !slash || (backslash && backslash > slash) ? backslash : slash;
    size_t directoryLength = separator ? (size_t)(separator + 1 - rest) : 0;
    if (strlen(directory) != directoryLength)
        return 0;
    return join_path(logPath, drive, directory, "YMKDIC", ".LOG");
}

/* The temporary file beside the index. An empty index path or one that ends
 * in a separator names no file, as opening it would show. */
static int make_temp_path(char *tempPath, const char *indexPath)
{
    size_t n = strlen(indexPath);
    if (!n || n + sizeof tempSuffix > DIC_LINE_BUFFER + DIC_TEMP_SUFFIX)
        return 0;
    const char *slash = strrchr(indexPath, '/');
    const char *backslash = sjis_strrchr(indexPath, '\\');
    if ((slash && !slash[1]) || (backslash && !backslash[1]))
        return 0;
    memcpy(tempPath, indexPath, n);
    memcpy(tempPath + n, tempSuffix, sizeof tempSuffix);
    return 1;
}

static DicBuildOutcome refuse(yrdic_engine *engine, DicBuildOutcome outcome, const char *format,
                              const char *dictPath)
{
    close_progress_dialog(engine);
    show_build_message(engine, build_code(outcome), format, dictPath);
    return outcome;
}

int build_ran(DicBuildOutcome outcome) { return outcome < DIC_BUILD_CANNOT_OPEN; }

int build_code(DicBuildOutcome outcome)
{
    switch (outcome) {
    case DIC_BUILT:
        return YRDIC_OK;
    case DIC_BUILT_WITH_ERRORS:
        return YRDIC_BUILT_WITH_ERRORS;
    case DIC_BUILD_TOO_MANY_ERRORS:
        return YRDIC_TOO_MANY_ERRORS;
    case DIC_BUILD_CANCELLED:
        return YRDIC_CANCELLED;
    case DIC_BUILD_CANNOT_OPEN:
        return YRDIC_UNUSABLE;
    case DIC_BUILD_PATH_TOO_LONG:
        return YRDIC_PATH_TOO_LONG;
    case DIC_BUILD_BAD_TYPE:
        return YRDIC_BAD_TYPE;
    default:
        return YRDIC_CANNOT_WRITE;
    }
}

static void write_header(BuildRun *run)
{
    DicIndexHeader header;
    DosFileTime dictTime = 0;
    memset(&header, 0, sizeof header);
    memcpy(header.magic, dic_magic, DIC_MAGIC_SIZE);
    header.dataOffset = DIC_DATA_OFFSET;
    header.blockThreshold = DIC_BLOCK_THRESHOLD;
    header.dictType = (char)run->dictType;
    plat_files.file_time(run->dict, &dictTime);
    header.dictTime = dictTime;
    const char *fullPath = run->engine->lineBuffer;
    memcpy(header.dictPath, fullPath, strlen(fullPath));
    DicIndexWriter *out = &run->engine->indexOut;
    put_bytes(out, &header, sizeof header);
    for (int i = (int)sizeof header; i < FIXED_AREA; i++)
        put_byte(out, 0);
}

#if defined(__SSE2__)
/* Scans of ASCII text go sixteen bytes at a time while those lie before
 * limit; a byte that needs a closer look leaves the rest to the byte by
 * byte scan. */
/* Bit i set when byte i is an ASCII letter or digit or '['. */
static unsigned sort_form_bytes(__m128i v)
{
    __m128i letter = bytes_below(_mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 26);
    __m128i digit = bytes_below(_mm_sub_epi8(v, _mm_set1_epi8('0')), 10);
    __m128i bracket = _mm_cmpeq_epi8(v, _mm_set1_epi8('['));
    return (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), bracket));
}
#endif

/* Types E and F sort by the leading run of double-byte characters, ASCII
 * letters, digits and '['. */
LINE_STEP const unsigned char *sort_form_end(const unsigned char *p, const unsigned char *limit)
{
#if defined(__SSE2__)
    while (p + 16 <= limit) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        unsigned run = sort_form_bytes(v);
        if (run != 0xFFFF) {
            int at = __builtin_ctz(~run);
            // An ASCII byte ends the run here; one from 0x80 up may be a lead byte.
            if (!((unsigned)_mm_movemask_epi8(v) >> at & 1))
                return p + at;
            p += at;
            break;
        }
        p += 16;
    }
#endif
    for (;;) {
        unsigned char kind = byteTables.sortFormByte[*p];
        if (kind == SORT_SINGLE)
            p++;
        else if (kind == SORT_LEAD && is_sjis_trail(p[1]))
            p += 2;
        else
            return p;
    }
}

/* The end of a headword of type E or F from p on: the first ':' or byte
 * below 0x20. *cut is set to the first ';' or ',' before it, if any. None of
 * these is ever a trail byte, so what is found byte by byte is what is found
 * character by character. */
LINE_STEP const unsigned char *headword_end(const unsigned char *p, const unsigned char *limit,
                                            const unsigned char **cut)
{
    *cut = nullptr;
#if defined(__SSE2__)
    for (; p + 16 <= limit; p += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        unsigned ends = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(bytes_below(v, 0x20), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))));
        unsigned cuts = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
        if (ends)
            cuts &= (ends & (0u - ends)) - 1;
        if (cuts && !*cut)
            *cut = p + __builtin_ctz(cuts);
        if (ends)
            return p + __builtin_ctz(ends);
    }
#endif
    for (;; p++) {
        unsigned char kind = byteTables.headwordStop[*p];
        if (kind == STOP_END)
            return p;
        if (kind == STOP_CUT && !*cut)
            *cut = p;
    }
}

/* The line that was read, cut into its headword. */
typedef struct BuildLine {
    char *headword; /* in lineBuffer, NUL-terminated once headword_string has made it */
    int sortLength; /* the length of the headword's sort form */
    SortForm form;  /* the sort form where the line's bytes were read, for the sort check */
    int marked;     /* the line can begin no block; the rest is not set */
    /* A line read where the reader found it: its bytes up to the headword's
     * end, copied to lineBuffer only when the headword is needed there. */
    const unsigned char *copyFrom;
    size_t copyLength;
} BuildLine;

/* The line's headword as a string in lineBuffer. Only a line that begins a
 * block or has an error needs it, so a line read in place is copied here. */
LINE_STEP const char *headword_string(char *lineBuffer, BuildLine *entry)
{
    if (entry->copyFrom) {
        memcpy(lineBuffer, entry->copyFrom, entry->copyLength);
        lineBuffer[entry->copyLength] = 0;
        entry->copyFrom = nullptr;
    }
    return entry->headword;
}

/* Reads the next line (type P: the next pair) and cuts its headword in
 * place. 0 at the end of the data. */
LINE_STEP int read_entry(BuildRun *run, int dictType, BuildLine *entry)
{
    char *const lineBuffer = run->engine->lineBuffer;
    DicLineReader &dictReader = run->engine->dictReader;
    entry->headword = nullptr;
    entry->copyFrom = nullptr;
    entry->marked = 0;
    // Types E and F cut their headword where the line lies and copy only that.
    run->lineBytes = dictType == 'E' || dictType == 'F' ? read_text_line_in_place(lineBuffer, LINE_LIMIT, &dictReader)
                                                        : read_text_line(lineBuffer, LINE_LIMIT, &dictReader);
    if (!run->lineBytes)
        return 0;
    unsigned char *p = (unsigned char *)lineBuffer;
    unsigned char *end;
    switch (dictType) {
    case 'P': {
        int second = read_text_line(run->engine->secondLineBuffer, LINE_LIMIT, &dictReader);
        if (!second)
            return 0;
        run->lineBytes += second;
        end = p + strlen(lineBuffer);
        break;
    }
    case 'S':
        while (*p == ' ')
            p++;
        for (end = p; *end && *end != ' '; end++) {
        }
        *end = 0;
        break;
    case 'T':
        while (*p == ' ')
            p++;
        for (end = p; *end >= 0x20; end++) {
        }
        *end = 0;
        break;
    default: {
        // The line is read where the reader found it, which holds the same
        // bytes up to the line end, a CR or LF that ends every scan below as
        // the NUL in lineBuffer does. When that is not lineBuffer, what is
        // needed of the line is copied there.
        const unsigned char *source = dictReader.lineStart;
        const int inPlace = source != (const unsigned char *)lineBuffer;
        if (source[0] == 0x81 && source[1] == 0xA1) {
            source += 2;
            if (*source == '-' || is_ascii_digit(*source)) {
                entry->marked = 1;
                return 1;
            }
        } else if (source[0] == '*') {
            entry->marked = 1;
            return 1;
        } else {
            if (inPlace) {
                memcpy(lineBuffer, source, dictReader.lineLength);
                lineBuffer[dictReader.lineLength] = 0;
            }
            log_error(run, badLineFormat, lineBuffer, nullptr);
        }
        while (*source == ' ')
            source++;
        p += source - dictReader.lineStart;
        {
            // The sort form holds none of the bytes that end or cut the
            // headword, nor a space, so the headword's end is looked for
            // after it. The first ';' or ',' stands before the spaces that
            // the end loses, so cutting there leaves the same headword.
            const unsigned char *sortEnd = sort_form_end(source, dictReader.lineLimit);
            const unsigned char *cut;
            const unsigned char *last = headword_end(sortEnd, dictReader.lineLimit, &cut);
            if (!cut) {
                while (last > source && last[-1] == ' ')
                    last--;
                cut = last;
            }
            if (inPlace) {
                entry->copyFrom = dictReader.lineStart;
                entry->copyLength = (size_t)(cut - dictReader.lineStart);
            } else {
                p[cut - source] = 0;
            }
            entry->headword = (char *)p;
            entry->sortLength = (int)(sortEnd - source);
            entry->form = {source, entry->sortLength, dictReader.lineLimit};
            return 1;
        }
    }
    }
    entry->headword = (char *)p;
    entry->sortLength = (int)(end - p);
    entry->form = {p, entry->sortLength, (const unsigned char *)lineBuffer + LINE_BUFFER};
    return 1;
}

LINE_STEP void sort_check(BuildRun *run, int dictType, BuildLine *entry)
{
    if (!entry->sortLength)
        return;
    char *prevHeadword = run->engine->prevHeadword;
    if (!sort_follows(dictType, &entry->form, prevHeadword)) {
        headword_string(run->engine->lineBuffer, entry);
        char *end = entry->headword + entry->sortLength;
        char saved = *end;
        *end = 0;
        log_error(run, sortErrorFormat, prevHeadword, entry->headword);
        *end = saved;
    }
    keep_sort_form(&entry->form, prevHeadword);
}

static void update_progress(BuildRun *run)
{
    if (!run->fileSize)
        return;
    long percent = (long)(run->bytesRead * 100 / run->fileSize);
    yrdic_engine *engine = run->engine;
    if (percent == engine->lastPercent)
        return;
    char text[PROGRESS_TEXT];
    plat_format(text, progressText, percent, run->errorCount);
    if (engine->progressDialog)
        plat_set_dialog_text(engine->progressDialog, 100, text);
    // A program's callback may ask to cancel here; the build stops at its next pump.
    if (engine->buildProgress && engine->buildProgress(engine->buildContext, (int)percent, run->errorCount))
        engine->buildCancelled = 1;
    engine->lastPercent = (int)percent;
}

/* Writes the offset and key of a block that begins at this line, and checks
 * its key against the key of the block before. */
static void begin_block(BuildRun *run, const char *headword, const char *errorFormat)
{
    char key[DIC_KEY_SIZE + 1];
    int i = 0;
    for (; i < DIC_KEY_SIZE && headword[i]; i++)
        key[i] = headword[i];
    for (; i < DIC_KEY_SIZE; i++)
        key[i] = ' ';
    key[DIC_KEY_SIZE] = 0;
    put_32(&run->engine->indexOut, (uint32_t)(run->bytesRead - run->lineBytes));
    put_bytes(&run->engine->indexOut, key, DIC_KEY_SIZE);
    if (!check_key_order(run->dictType, run->prevKey, key))
        log_error(run, errorFormat, run->prevKey, headword);
    memcpy(run->prevKey, key, sizeof key);
}

LINE_STEP void block_rule(BuildRun *run, BuildLine *entry)
{
    const int marked = entry->marked;
    if (run->pending && !marked) {
        begin_block(run, headword_string(run->engine->lineBuffer, entry), keyErrorFormat);
        run->pending = 0;
        run->blockBytes = run->lineBytes;
        return;
    }
    if (run->lineNo != 1 && run->blockBytes < DIC_BLOCK_THRESHOLD)
        return;
    if (marked && run->pending)
        return;
    put_16(&run->engine->indexOut, (unsigned)(run->blockBytes - run->lineBytes));
    if (marked)
        run->pending = 1;
    else
        begin_block(run, headword_string(run->engine->lineBuffer, entry), blockKeyErrorFormat);
    run->blockBytes = run->lineBytes;
    update_progress(run);
}

/* Pumps the thread's messages after every PUMP_INTERVAL lines. 0 when the
 * dialog has gone, which cancels the build. */
static int pump_messages(BuildRun *run);

LINE_STEP int pump(BuildRun *run)
{
    return ++run->engine->pumpCounter <= PUMP_INTERVAL || pump_messages(run);
}

static int pump_messages(BuildRun *run)
{
    yrdic_engine *engine = run->engine;
    // A program's build asks its own callback and touches no window.
    if (!engine->windowed) {
        engine->pumpCounter = 0;
        if (!engine->buildProgress || engine->buildCancelled)
            return !engine->buildCancelled;
        int percent = run->fileSize ? (int)(run->bytesRead * 100 / run->fileSize) : -1;
        return !engine->buildProgress(engine->buildContext, percent, run->errorCount);
    }
    for (;;) {
        if (!engine->buildWithoutDialog &&
            (!engine->progressDialog || !plat_is_window(engine->progressDialog)))
            return 0;
        if (!plat_pump_message(engine->progressDialog)) {
            engine->pumpCounter = 0;
            return 1;
        }
    }
}

enum { LINES_ENDED, LINES_CANCELLED, LINES_ERROR_LIMIT };

/* Builds from every line of the dictionary, to its end, a cancel or the
 * error limit. */
LINE_STEP int build_lines(BuildRun *run, int dictType)
{
    while (run->errorCount < ERROR_LIMIT) {
        if (!pump(run))
            return LINES_CANCELLED;
        BuildLine entry;
        if (!read_entry(run, dictType, &entry))
            return LINES_ENDED;
        run->blockBytes += run->lineBytes;
        run->bytesRead += run->lineBytes;
        if (!entry.marked)
            sort_check(run, dictType, &entry);
        block_rule(run, &entry);
        run->lineNo += dictType == 'P' ? 2 : 1;
    }
    return LINES_ERROR_LIMIT;
}

DicBuildOutcome build_index(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                            int dictType)
{
    BuildRun run;
    memset(&run, 0, sizeof run);
    run.engine = engine;
    run.dictPath = dictPath;
    run.dictType = dictType;
    char *lineBuffer = engine->lineBuffer;
    char *tempPath = engine->tempPath;
    DicIndexWriter *indexOut = &engine->indexOut;
    engine->prevHeadword[0] = 0;
    if (!make_log_path(dictPath, run.logPath))
        return refuse(engine, DIC_BUILD_PATH_TOO_LONG, pathTooLongText, dictPath);
    if (!known_type(dictType))
        return refuse(engine, DIC_BUILD_BAD_TYPE, badTypeText, dictPath);
    memset(run.prevKey, ' ', DIC_KEY_SIZE);

    run.dict = plat_files.open(dictPath, "rb");
    if (!run.dict) {
        close_progress_dialog(engine);
        show_build_message(engine, YRDIC_UNUSABLE, cannotOpenText, dictPath);
        return DIC_BUILD_CANNOT_OPEN;
    }
    long size = plat_files.size(run.dict);
    run.fileSize = size > 0 ? size : 0;
    line_reader_start(&engine->dictReader, run.dict);
    if (!plat_search_path(".", dictPath, LINE_BUFFER, lineBuffer)) {
        strncpy(lineBuffer, dictPath, LINE_BUFFER - 1);
        lineBuffer[LINE_BUFFER - 1] = 0;
    }
    if (strlen(lineBuffer) >= DIC_PATH_FIELD) {
        plat_files.close(run.dict);
        return refuse(engine, DIC_BUILD_PATH_TOO_LONG, pathTooLongText, dictPath);
    }

    run.indexPath = indexPath ? indexPath : "YDIC.YRI";
    // The index is written beside the old one and moved over it at the end:
    // an old one that cannot be written is refused now, as creating it would be.
    indexOut->file = plat_files.writable(run.indexPath) && make_temp_path(tempPath, run.indexPath)
                         ? plat_files.open(tempPath, "wb")
                         : nullptr;
    if (!indexOut->file) {
        close_progress_dialog(engine);
        show_build_message(engine, YRDIC_CANNOT_WRITE, cannotCreateText, run.indexPath);
        plat_files.close(run.dict);
        return DIC_BUILD_CANNOT_CREATE;
    }
    indexOut->used = 0;
    indexOut->failed = 0;
    write_header(&run);
    run.log = plat_files.open(run.logPath, "wb");
    run.lineNo = 1;

    int outcome = dictType == 'E' ? build_lines(&run, 'E') : build_lines(&run, dictType);
    if (outcome == LINES_CANCELLED) {
        plat_files.close(run.dict);
        close_index(indexOut);
        plat_files.remove(tempPath);
        if (run.log)
            plat_files.close(run.log);
        engine->errcode = YRDIC_CANCELLED;
        return DIC_BUILD_CANCELLED;
    }
    if (outcome == LINES_ENDED && !run.pending)
        put_16(indexOut, (unsigned)run.blockBytes);

    close_progress_dialog(engine);
    if (run.log)
        plat_files.close(run.log);
    plat_files.close(run.dict);
    if (!close_index(indexOut) ||
        (run.errorCount < ERROR_LIMIT && plat_files.replace(tempPath, run.indexPath) != 0)) {
        show_build_message(engine, YRDIC_CANNOT_WRITE, cannotCloseText, run.indexPath);
        plat_files.remove(tempPath);
        plat_files.remove(run.logPath);
        return DIC_BUILD_NOT_SAVED;
    }
    DicBuildOutcome result;
    if (run.errorCount >= ERROR_LIMIT) {
        strcpy(lineBuffer, errorLimitText);
        plat_files.remove(tempPath);
        result = DIC_BUILD_TOO_MANY_ERRORS;
    } else {
        int n = plat_format(lineBuffer, builtText, run.indexPath);
        if (run.errorCount)
            plat_format(lineBuffer + n, errorCountText, run.errorCount);
        else
            plat_files.remove(run.logPath);
        result = run.errorCount ? DIC_BUILT_WITH_ERRORS : DIC_BUILT;
    }
    engine->buildErrors = run.errorCount;
    show_build_message(engine, build_code(result), "%s", lineBuffer);
    return result;
}

DicLineKind line_headword(int dictType, const char *line, char *headword, int *sortLength)
{
    const unsigned char *p = (const unsigned char *)line;
    const unsigned char *limit = p + strlen(line) + 1;
    const unsigned char *end;
    DicLineKind kind = DIC_LINE_ENTRY;
    *sortLength = 0;
    headword[0] = 0;
    switch (dictType) {
    case 'P':
        end = limit - 1;
        break;
    case 'E':
    case 'F': {
        if (p[0] == 0x81 && p[1] == 0xA1) {
            p += 2;
            if (*p == '-' || is_ascii_digit(*p))
                return DIC_LINE_MARKED;
        } else if (p[0] == '*') {
            return DIC_LINE_MARKED;
        } else {
            kind = DIC_LINE_BAD;
        }
        while (*p == ' ')
            p++;
        const unsigned char *sortEnd = sort_form_end(p, limit);
        const unsigned char *cut;
        const unsigned char *last = headword_end(sortEnd, limit, &cut);
        if (!cut) {
            while (last > p && last[-1] == ' ')
                last--;
            cut = last;
        }
        memcpy(headword, p, (size_t)(cut - p));
        headword[cut - p] = 0;
        *sortLength = (int)(sortEnd - p);
        return kind;
    }
    case 'T':
        while (*p == ' ')
            p++;
        for (end = p; *end >= 0x20; end++) {
        }
        break;
    default:
        while (*p == ' ')
            p++;
        for (end = p; *end && *end != ' '; end++) {
        }
        break;
    }
    memcpy(headword, p, (size_t)(end - p));
    headword[end - p] = 0;
    *sortLength = (int)(end - p);
    return kind;
}

/* Type T accepts byte order too, but its block keys compare with ASCII case
 * ignored: in byte order a key after "Zoo" would begin with "a". */
int compare_sort_forms(int dictType, const char *a, const char *b)
{
    return dictType == 'E' || dictType == 'S' || dictType == 'T' ? sjis_stricmp(a, b) : strcmp(a, b);
}
