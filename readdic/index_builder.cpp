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

#include "index_builder.h"
#include "line_reader.h"
#include "readdic.h"
#include "wfnsplit.h"
#include "wstr.h"

enum {
    ERROR_LIMIT = 100,
    LINE_LIMIT = 4086,
    LINE_BUFFER = 4096,
    PUMP_INTERVAL = 1000,
    HEADWORD_BUFFER = 512,
    WRITE_BUFFER = 32768,
    PROGRESS_TEXT = 100,
    FIXED_AREA = DIC_DATA_OFFSET - 2, /* the 16-bit field at 1022 comes from the block rule */
    SHORT_COPY = 32,
    SJIS_COMPARE_MAX = 255, /* sjis_stricmp compares this many bytes at most */
    LOG_LINE = DIC_PATH_BUFFER + HEADWORD_BUFFER + LINE_BUFFER + 64
};

static const char tempSuffix[] = ".tmp";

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

/* The current line (type P: the pair's first line); the dictionary's full
 * path while the header is made; the report at the end. */
static char lineBuffer[LINE_BUFFER];
static char secondLineBuffer[LINE_BUFFER];
/* The sort form of the latest headword that was checked. */
static char prevHeadword[HEADWORD_BUFFER];

static DicLineReader dictReader;
static char tempPath[LINE_BUFFER + sizeof tempSuffix];
static char logLine[LOG_LINE];

/* The index stream. A failed write is remembered and fails the close. */
static struct {
    FILE *file;
    size_t used;
    int failed;
    unsigned char data[WRITE_BUFFER];
} indexOut;

int buildWithoutDialog;

/* Byte tables of the two scans that run over every headword, filled from
 * the character classes at the start of a build. */
enum { STOP_NONE, STOP_END, STOP_CUT };
static unsigned char headwordStop[256];
enum { SORT_END, SORT_SINGLE, SORT_LEAD };
static unsigned char sortFormByte[256];

static void fill_byte_tables(void)
{
    for (int c = 0; c < 256; c++) {
        headwordStop[c] = c < 0x20 || c == ':' ? STOP_END : c == ';' || c == ',' ? STOP_CUT : STOP_NONE;
        sortFormByte[c] = is_ascii_alnum((unsigned char)c) || c == '[' ? SORT_SINGLE
                          : is_sjis_lead((unsigned char)c)              ? SORT_LEAD
                                                                        : SORT_END;
    }
}

typedef struct BuildRun {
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

static void flush_index(void)
{
    if (indexOut.used && plat_files.write(indexOut.data, indexOut.used, indexOut.file) != indexOut.used)
        indexOut.failed = 1;
    indexOut.used = 0;
}

static void put_byte(unsigned value)
{
    if (indexOut.used == WRITE_BUFFER)
        flush_index();
    indexOut.data[indexOut.used++] = (unsigned char)value;
}

static void put_bytes(const void *bytes, size_t n)
{
    const unsigned char *p = (const unsigned char *)bytes;
    for (size_t i = 0; i < n; i++)
        put_byte(p[i]);
}

static void put_16(unsigned value)
{
    put_byte(value & 0xFF);
    put_byte(value >> 8 & 0xFF);
}

static void put_32(uint32_t value)
{
    put_16(value & 0xFFFF);
    put_16(value >> 16);
}

/* 1 when every byte reached the file and it closed. */
static int close_index(void)
{
    flush_index();
    int closed = plat_files.close(indexOut.file) == 0;
    indexOut.file = nullptr;
    return closed && !indexOut.failed;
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
    int n = snprintf(logLine, sizeof logLine, format, run->dictPath, run->lineNo, first, second);
    if (n < 0)
        return;
    if ((size_t)n >= sizeof logLine)
        n = (int)sizeof logLine - 1;
    write_log_text(run->log, logLine, (size_t)n);
}

static int has_digit(const char *s) { return strpbrk(s, "0123456789") != nullptr; }

/* sjis_stricmp(a, b), found faster: neighbouring headwords share long
 * beginnings, which are passed sixteen bytes at a time when a lies in
 * lineBuffer and b is prevHeadword, so that the bytes read lie inside them. Up to the first byte that differs the
 * folded strings agree; that byte is taken unchanged when it is the second
 * byte of a character (an odd run of lead bytes stands right before it),
 * else folded. When folding makes the two equal, the comparison goes on
 * after them. */
static int headword_compare(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    int i = 0;
#if defined(__SSE2__)
    const uintptr_t from = (uintptr_t)a, line = (uintptr_t)lineBuffer;
    if (b == prevHeadword && from >= line && from + SJIS_COMPARE_MAX + 16 <= line + sizeof lineBuffer) {
        for (; i < SJIS_COMPARE_MAX; i += 16) {
            __m128i x = _mm_loadu_si128((const __m128i *)(p + i));
            __m128i y = _mm_loadu_si128((const __m128i *)(q + i));
            unsigned same = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
            unsigned nul = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()));
            unsigned stop = (~same & 0xFFFF) | nul;
            if (stop) {
                i += __builtin_ctz(stop);
                break;
            }
        }
        if (i >= SJIS_COMPARE_MAX)
            return 0;
    }
#endif
    for (;; i++) {
        while (i < SJIS_COMPARE_MAX && p[i] == q[i] && p[i])
            i++;
        if (i == SJIS_COMPARE_MAX || p[i] == q[i])
            return 0;
        int leads = 0;
        while (leads < i && is_sjis_lead(p[i - 1 - leads]))
            leads++;
        if (leads & 1)
            return (int)p[i] - (int)q[i];
        unsigned char x = ascii_upper(p[i]), y = ascii_upper(q[i]);
        if (x != y)
            return (int)x - (int)y;
    }
}

int check_sort_order(int dictType, const char *headword, const char *previous)
{
    switch (dictType) {
    case 'E':
        return headword_compare(headword, previous) >= 0 || has_digit(headword);
    case 'F':
        return strcmp(headword, previous) >= 0 || has_digit(headword);
    case 'P':
        return strcmp(headword, previous) >= 0;
    case 'S':
        return headword_compare(headword, previous) >= 0;
    case 'T':
        return strcmp(headword, previous) >= 0 || headword_compare(headword, previous) >= 0;
    default:
        return 1;
    }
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
static int make_temp_path(const char *indexPath)
{
    size_t n = strlen(indexPath);
    if (!n || n + sizeof tempSuffix > sizeof tempPath)
        return 0;
    const char *slash = strrchr(indexPath, '/');
    const char *backslash = sjis_strrchr(indexPath, '\\');
    if ((slash && !slash[1]) || (backslash && !backslash[1]))
        return 0;
    memcpy(tempPath, indexPath, n);
    memcpy(tempPath + n, tempSuffix, sizeof tempSuffix);
    return 1;
}

static int refuse(const char *format, const char *dictPath)
{
    close_progress_dialog();
    show_build_message(format, dictPath);
    return 0;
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
    memcpy(header.dictPath, lineBuffer, strlen(lineBuffer));
    put_bytes(&header, sizeof header);
    for (int i = (int)sizeof header; i < FIXED_AREA; i++)
        put_byte(0);
}

#if defined(__SSE2__)
/* Scans of ASCII text go sixteen bytes at a time while those lie inside
 * lineBuffer; a byte that needs a closer look leaves the rest to the byte
 * by byte scan. */
static int whole_piece(const unsigned char *p)
{
    return p + 16 <= (const unsigned char *)lineBuffer + sizeof lineBuffer;
}

static __m128i bytes_below(__m128i v, unsigned char bound)
{
    const __m128i bias = _mm_set1_epi8((char)0x80);
    return _mm_cmplt_epi8(_mm_xor_si128(v, bias), _mm_set1_epi8((char)(bound ^ 0x80)));
}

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
static unsigned char *sort_form_end(unsigned char *p)
{
#if defined(__SSE2__)
    while (whole_piece(p)) {
        unsigned run = sort_form_bytes(_mm_loadu_si128((const __m128i *)p));
        if (run != 0xFFFF) {
            p += __builtin_ctz(~run);
            break;
        }
        p += 16;
    }
#endif
    for (;;) {
        unsigned char kind = sortFormByte[*p];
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
static unsigned char *headword_end(unsigned char *p, unsigned char **cut)
{
    *cut = nullptr;
#if defined(__SSE2__)
    for (; whole_piece(p); p += 16) {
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
        unsigned char kind = headwordStop[*p];
        if (kind == STOP_END)
            return p;
        if (kind == STOP_CUT && !*cut)
            *cut = p;
    }
}

/* The line that was read, cut into its headword. */
typedef struct BuildLine {
    char *headword;
    char *sortEnd; /* the end of the headword's sort form */
    int marked;    /* the line can begin no block; headword and sortEnd are not set */
} BuildLine;

/* Reads the next line (type P: the next pair) and cuts its headword in
 * place. 0 at the end of the data. */
static int read_entry(BuildRun *run, BuildLine *entry)
{
    entry->headword = entry->sortEnd = nullptr;
    entry->marked = 0;
    run->lineBytes = read_text_line(lineBuffer, LINE_LIMIT, &dictReader);
    if (!run->lineBytes)
        return 0;
    unsigned char *p = (unsigned char *)lineBuffer;
    unsigned char *end;
    switch (run->dictType) {
    case 'P': {
        int second = read_text_line(secondLineBuffer, LINE_LIMIT, &dictReader);
        if (!second)
            return 0;
        run->lineBytes += second;
        entry->headword = lineBuffer;
        entry->sortEnd = lineBuffer + strlen(lineBuffer);
        return 1;
    }
    case 'S':
        while (*p == ' ')
            p++;
        for (end = p; *end && *end != ' '; end++) {
        }
        *end = 0;
        entry->headword = (char *)p;
        entry->sortEnd = (char *)end;
        return 1;
    case 'T':
        while (*p == ' ')
            p++;
        for (end = p; *end >= 0x20; end++) {
        }
        *end = 0;
        entry->headword = (char *)p;
        entry->sortEnd = (char *)end;
        return 1;
    }

    if (p[0] == 0x81 && p[1] == 0xA1) {
        p += 2;
        if (*p == '-' || is_ascii_digit(*p)) {
            entry->marked = 1;
            return 1;
        }
    } else if (p[0] == '*') {
        entry->marked = 1;
        return 1;
    } else {
        log_error(run, badLineFormat, lineBuffer, nullptr);
    }
    while (*p == ' ')
        p++;
    // The sort form holds none of the bytes that end or cut the headword, nor
    // a space, so the headword's end is looked for after it. The first ';'
    // or ',' stands before the spaces that the end loses, so cutting there
    // leaves the same headword.
    unsigned char *sortEnd = sort_form_end(p);
    unsigned char *cut;
    end = headword_end(sortEnd, &cut);
    if (!cut) {
        while (end > p && end[-1] == ' ')
            end--;
        cut = end;
    }
    *cut = 0;
    entry->headword = (char *)p;
    entry->sortEnd = (char *)sortEnd;
    return 1;
}

static void sort_check(BuildRun *run, const BuildLine *entry)
{
    char *headword = entry->headword, *end = entry->sortEnd;
    if (end == headword)
        return;
    char saved = *end;
    *end = 0;
    if (!check_sort_order(run->dictType, headword, prevHeadword))
        log_error(run, sortErrorFormat, prevHeadword, headword);
    size_t n = (size_t)(end - headword);
    if (n < SHORT_COPY && headword + SHORT_COPY <= lineBuffer + sizeof lineBuffer) {
        memcpy(prevHeadword, headword, SHORT_COPY); // one fixed-size move instead of a sized one
    } else {
        if (n > HEADWORD_BUFFER - 1)
            n = HEADWORD_BUFFER - 1;
        memcpy(prevHeadword, headword, n);
    }
    prevHeadword[n] = 0;
    *end = saved;
}

static void update_progress(BuildRun *run)
{
    if (!run->fileSize)
        return;
    long percent = (long)(run->bytesRead * 100 / run->fileSize);
    if (percent == DicState.lastPercent)
        return;
    char text[PROGRESS_TEXT];
    plat_format(text, progressText, percent, run->errorCount);
    if (DicState.progressDialog)
        plat_set_dialog_text(DicState.progressDialog, 100, text);
    DicState.lastPercent = (int)percent;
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
    put_32((uint32_t)(run->bytesRead - run->lineBytes));
    put_bytes(key, DIC_KEY_SIZE);
    if (!check_key_order(run->dictType, run->prevKey, key))
        log_error(run, errorFormat, run->prevKey, headword);
    memcpy(run->prevKey, key, sizeof key);
}

static void block_rule(BuildRun *run, const char *headword, int marked)
{
    if (run->pending && !marked) {
        begin_block(run, headword, keyErrorFormat);
        run->pending = 0;
        run->blockBytes = run->lineBytes;
        return;
    }
    if (run->lineNo != 1 && run->blockBytes < DIC_BLOCK_THRESHOLD)
        return;
    if (marked && run->pending)
        return;
    put_16((unsigned)(run->blockBytes - run->lineBytes));
    if (marked)
        run->pending = 1;
    else
        begin_block(run, headword, blockKeyErrorFormat);
    run->blockBytes = run->lineBytes;
    update_progress(run);
}

/* Pumps the thread's messages after every PUMP_INTERVAL lines. 0 when the
 * dialog has gone, which cancels the build. */
static int pump(void)
{
    if (++DicState.pumpCounter <= PUMP_INTERVAL)
        return 1;
    for (;;) {
        if (!buildWithoutDialog &&
            (!DicState.progressDialog || !plat_is_window(DicState.progressDialog)))
            return 0;
        if (!plat_pump_message(DicState.progressDialog)) {
            DicState.pumpCounter = 0;
            return 1;
        }
    }
}

int build_index(const char *dictPath, const char *indexPath, int dictType)
{
    BuildRun run;
    memset(&run, 0, sizeof run);
    run.dictPath = dictPath;
    run.dictType = dictType;
    prevHeadword[0] = 0;
    fill_byte_tables();
    if (!make_log_path(dictPath, run.logPath))
        return refuse(pathTooLongText, dictPath);
    if (!known_type(dictType))
        return refuse(badTypeText, dictPath);
    memset(run.prevKey, ' ', DIC_KEY_SIZE);

    run.dict = plat_files.open(dictPath, "rb");
    if (!run.dict) {
        close_progress_dialog();
        show_build_message(cannotOpenText, dictPath);
        return 0;
    }
    long size = plat_files.size(run.dict);
    run.fileSize = size > 0 ? size : 0;
    line_reader_start(&dictReader, run.dict);
    if (!plat_search_path(".", dictPath, LINE_BUFFER, lineBuffer)) {
        strncpy(lineBuffer, dictPath, LINE_BUFFER - 1);
        lineBuffer[LINE_BUFFER - 1] = 0;
    }
    if (strlen(lineBuffer) >= DIC_PATH_FIELD) {
        plat_files.close(run.dict);
        return refuse(pathTooLongText, dictPath);
    }

    run.indexPath = indexPath ? indexPath : "YDIC.YRI";
    indexOut.file = make_temp_path(run.indexPath) ? plat_files.open(tempPath, "wb") : nullptr;
    if (!indexOut.file) {
        close_progress_dialog();
        show_build_message(cannotCreateText, run.indexPath);
        plat_files.close(run.dict);
        return 0;
    }
    indexOut.used = 0;
    indexOut.failed = 0;
    write_header(&run);
    run.log = plat_files.open(run.logPath, "wb");
    run.lineNo = 1;

    int endOfData = 0;
    while (run.errorCount < ERROR_LIMIT) {
        if (!pump()) {
            plat_files.close(run.dict);
            close_index();
            plat_files.remove(tempPath);
            if (run.log)
                plat_files.close(run.log);
            return 1;
        }
        BuildLine entry;
        if (!read_entry(&run, &entry)) {
            endOfData = 1;
            break;
        }
        run.blockBytes += run.lineBytes;
        run.bytesRead += run.lineBytes;
        if (!entry.marked)
            sort_check(&run, &entry);
        block_rule(&run, entry.headword, entry.marked);
        run.lineNo += run.dictType == 'P' ? 2 : 1;
    }
    if (endOfData && !run.pending)
        put_16((unsigned)run.blockBytes);

    close_progress_dialog();
    if (run.log)
        plat_files.close(run.log);
    plat_files.close(run.dict);
    if (!close_index() ||
        (run.errorCount < ERROR_LIMIT && plat_files.replace(tempPath, run.indexPath) != 0)) {
        show_build_message(cannotCloseText, run.indexPath);
        plat_files.remove(tempPath);
        plat_files.remove(run.logPath);
        return 1;
    }
    if (run.errorCount >= ERROR_LIMIT) {
        strcpy(lineBuffer, errorLimitText);
        plat_files.remove(tempPath);
    } else {
        int n = plat_format(lineBuffer, builtText, run.indexPath);
        if (run.errorCount)
            plat_format(lineBuffer + n, errorCountText, run.errorCount);
        else
            plat_files.remove(run.logPath);
    }
    show_build_message("%s", lineBuffer);
    return 1;
}
