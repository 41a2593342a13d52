// Building the index file of a dictionary text file, the build's driver: one
// pass over the lines, a sort check of the headwords (sort_check.h, on the
// headwords that headword_scan.h finds), blocks of whole lines of a little
// under 11264 bytes, one index entry per block (index_writer.h) and a log of
// every problem.
//
// The index is written to a temporary file beside it (for a program's build
// one of a name of its own, so that builds at once never share one) and
// moved over the index only when the build succeeds, so that a cancel, the error limit, a
// full disk or a crash never leaves a truncated index that a look-up would
// take for valid, nor destroys the index that was there before.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "dict_binding.h"
#include "engine.h"
#include "headword_scan.h"
#include "index_builder.h"
#include "index_writer.h"
#include "line_reader.h"
#include "readdic.h"
#include "report.h"
#include "sort_check.h"
#include "sort_rules.h"
#include "texts.h"
#include "wfnsplit.h"
#include "wstr.h"

using namespace headword_scan;
using namespace sort_order;

enum {
    ERROR_LIMIT = 100,
    LINE_LIMIT = 4086,
    LINE_BUFFER = DIC_LINE_BUFFER,
    PUMP_INTERVAL = 1000,
    FIXED_AREA = DIC_DATA_OFFSET - 2, /* the 16-bit field at 1022 comes from the block rule */
    BUILD_ATTEMPTS = 3 /* readings of a dictionary that changes while it is read */
};

static const char tempSuffix[] = ".tmp";
static_assert(sizeof tempSuffix == DIC_TEMP_SUFFIX && DIC_TEMP_SUFFIX <= DIC_TEMP_ROOM,
              "the temporary path's room");

static const char sortErrorFormat[] = "%s %ld : SortErr [%s][%s]\n";
static const char keyErrorFormat[] = "%s %ld : IndexErr [%s][%s]\n";
static const char blockKeyErrorFormat[] = "%s %ld : IndexErr1 [%s][%s]\n";

// One reading of the dictionary, within a build that may read it again.
typedef struct BuildReading {
    yrdic_engine *engine;
    DicBuildRun *build; /* the build's buffers and progress */
    const char *dictPath;
    const char *loggedPath; /* the dictionary as the log's lines name it */
    const char *indexPath;
    int dictType;
    const DicBuildWatcher *watcher;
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
} BuildReading;

/* Counts one error and logs it, when there is a log. */
static void log_error(BuildReading *run, const char *format, const char *first, const char *second)
{
    run->errorCount++;
    if (!run->log)
        return;
    char *logLine = run->build->logLine;
    int n = snprintf(logLine, DIC_LOG_LINE, format, run->loggedPath, run->lineNo, first, second);
    if (n < 0)
        return;
    if (n >= DIC_LOG_LINE)
        n = DIC_LOG_LINE - 1;
    write_log_text(run->log, logLine, (size_t)n);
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
    if (!n || n + sizeof tempSuffix > DIC_LINE_BUFFER + DIC_TEMP_ROOM)
        return 0;
    const char *slash = strrchr(indexPath, '/');
    const char *backslash = sjis_strrchr(indexPath, '\\');
    if ((slash && !slash[1]) || (backslash && !backslash[1]))
        return 0;
    memcpy(tempPath, indexPath, n);
    memcpy(tempPath + n, tempSuffix, sizeof tempSuffix);
    return 1;
}

/* Reports message id about path, with the errno behind it, to the build's owner. */
static void show_build_message(yrdic_engine *engine, int code, DicMessageId id, const char *path,
                               int syserr)
{
    dic_report_file(engine, code, DIC_OWNER_BUILD, id, path, syserr, nullptr);
}

static void finish_watch(const BuildReading *run)
{
    if (run->watcher && run->watcher->finish)
        run->watcher->finish(run->watcher->context);
}

/* Refuses what the header or the log path cannot hold, or a type without
 * line rules; the message cuts the path so that it stays one piece. */
static DicBuildOutcome refuse(const BuildReading *run, DicBuildOutcome outcome, DicMessageId id)
{
    finish_watch(run);
    show_build_message(run->engine, build_code(outcome), id, run->dictPath, 0);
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
    case DIC_BUILD_CHANGED:
        return YRDIC_CHANGED;
    default:
        return YRDIC_CANNOT_WRITE;
    }
}

static void write_header(BuildReading *run)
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
    const char *fullPath = run->build->lineBuffer;
    memcpy(header.dictPath, fullPath, strlen(fullPath));
    DicIndexWriter *out = &run->build->indexOut;
    put_bytes(out, &header, sizeof header);
    for (int i = (int)sizeof header; i < FIXED_AREA; i++)
        put_byte(out, 0);
}

/* The line that was read. Types E and F find where the headword ends only
 * when it is needed: the sort check takes the sort form, which ends first. */
typedef struct BuildLine {
    SortForm form; /* the sort form where the line's bytes were read; length 0:
                      no sort check (a marked line, or an empty form) */
    int marked;    /* the line can begin no block and has no headword */
    /* S, T, P: the headword in lineBuffer, NUL-terminated. E, F: null until
     * headword_string has found it in the line read at lineStart. */
    char *headword;
    const unsigned char *lineStart;
#if defined(__SSE2__)
    /* E, F: the sort form is short and ASCII (short_sort_form), and here. */
    int isShort;
    __m128i shortForm;
#endif
} BuildLine;

/* The line's headword as a string in lineBuffer. Only a line that begins a
 * block or has an error needs it, so a line read in place is copied here. A
 * headword of type E or F runs from its sort form to its first ':' or byte
 * below 0x20, without the spaces before that, cut at its first ';' or ','
 * (which stands before those spaces). */
DIC_LINE_STEP const char *headword_string(char *lineBuffer, BuildLine *entry)
{
    if (!entry->headword) {
        const unsigned char *first = entry->form.bytes;
        const unsigned char *cut;
        const unsigned char *last = headword_end(first + entry->form.length, entry->form.limit, &cut);
        if (!cut) {
            while (last > first && last[-1] == ' ')
                last--;
            cut = last;
        }
        const size_t copyLength = (size_t)(cut - entry->lineStart);
        if (entry->lineStart != (const unsigned char *)lineBuffer)
            memcpy(lineBuffer, entry->lineStart, copyLength);
        lineBuffer[copyLength] = 0;
        entry->headword = lineBuffer + (first - entry->lineStart);
    }
    return entry->headword;
}

/* Reads the next line (type P: the next pair) and finds its headword, or for
 * types E and F its sort form. 0 at the end of the data. */
DIC_LINE_STEP int read_entry(BuildReading *run, int dictType, BuildLine *entry)
{
    char *const lineBuffer = run->build->lineBuffer;
    DicLineReader &dictReader = run->build->dictReader;
    entry->marked = 0;
    // Types E and F read their line where it lies and copy only the headword.
    run->lineBytes = dictType == 'E' || dictType == 'F' ? read_text_line_in_place(lineBuffer, LINE_LIMIT, &dictReader)
                                                        : read_text_line(lineBuffer, LINE_LIMIT, &dictReader);
    if (!run->lineBytes)
        return 0;
    unsigned char *p = (unsigned char *)lineBuffer;
    unsigned char *end;
    switch (dictType) {
    case 'P': {
        int second = read_text_line(run->build->secondLineBuffer, LINE_LIMIT, &dictReader);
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
        // bytes up to the line end, a CR or LF that ends every scan of the
        // line as the NUL in lineBuffer does.
        const unsigned char *source = dictReader.lineStart;
        entry->lineStart = source;
        entry->headword = nullptr;
        entry->form = {source, 0, dictReader.lineLimit};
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
            if (source != p) {
                memcpy(lineBuffer, source, dictReader.lineLength);
                lineBuffer[dictReader.lineLength] = 0;
            }
            log_error(run, dic_bad_line_format, lineBuffer, nullptr);
        }
        while (*source == ' ')
            source++;
        // The sort form holds none of the bytes that end or cut the headword,
        // nor a space, so it is the headword's beginning.
#if defined(__SSE2__)
        const int length = short_sort_form(source, dictReader.lineLimit, &entry->shortForm);
        entry->isShort = length >= 0;
        if (entry->isShort) {
            entry->form.bytes = source;
            entry->form.length = length;
            return 1;
        }
#endif
        const unsigned char *sortEnd = sort_form_end(source, dictReader.lineLimit);
        entry->form.bytes = source;
        entry->form.length = (int)(sortEnd - source);
        return 1;
    }
    }
    entry->headword = (char *)p;
    entry->lineStart = (const unsigned char *)lineBuffer;
#if defined(__SSE2__)
    entry->isShort = 0;
    entry->shortForm = _mm_setzero_si128();
#endif
    entry->form = {p, (int)(end - p), (const unsigned char *)lineBuffer + LINE_BUFFER};
    return 1;
}

/* Logs the sort error of the line, whose sort form sorts before prevHeadword. */
DIC_LINE_STEP void log_sort_error(BuildReading *run, BuildLine *entry, const char *prevHeadword)
{
    headword_string(run->build->lineBuffer, entry);
    char *end = entry->headword + entry->form.length;
    char saved = *end;
    *end = 0;
    log_error(run, sortErrorFormat, prevHeadword, entry->headword);
    *end = saved;
}

DIC_LINE_STEP void sort_check(BuildReading *run, int dictType, BuildLine *entry)
{
    char *prevHeadword = run->build->prevHeadword;
#if defined(__SSE2__)
    if ((dictType == 'E' || dictType == 'F') && entry->isShort) {
        if (!short_form_follows(dictType, entry->shortForm, entry->form.length, prevHeadword))
            log_sort_error(run, entry, prevHeadword);
        keep_short_form(entry->shortForm, prevHeadword);
        return;
    }
#endif
    if (!sort_follows(dictType, &entry->form, prevHeadword))
        log_sort_error(run, entry, prevHeadword);
    keep_sort_form(&entry->form, prevHeadword);
}

static void update_progress(BuildReading *run)
{
    if (!run->fileSize)
        return;
    int percent = (int)(run->bytesRead * 100 / run->fileSize);
    if (percent == run->build->lastPercent)
        return;
    if (run->watcher && run->watcher->progress)
        run->watcher->progress(run->watcher->context, percent, run->errorCount);
    run->build->lastPercent = percent;
}

/* Writes the offset and key of a block that begins at this line, and checks
 * its key against the key of the block before. */
static void begin_block(BuildReading *run, const char *headword, const char *errorFormat)
{
    char key[DIC_KEY_SIZE + 1];
    int i = 0;
    for (; i < DIC_KEY_SIZE && headword[i]; i++)
        key[i] = headword[i];
    for (; i < DIC_KEY_SIZE; i++)
        key[i] = ' ';
    key[DIC_KEY_SIZE] = 0;
    put_32(&run->build->indexOut, (uint32_t)(run->bytesRead - run->lineBytes));
    put_bytes(&run->build->indexOut, key, DIC_KEY_SIZE);
    if (!check_key_order(run->dictType, run->prevKey, key))
        log_error(run, errorFormat, run->prevKey, headword);
    memcpy(run->prevKey, key, sizeof key);
}

DIC_LINE_STEP void block_rule(BuildReading *run, BuildLine *entry)
{
    const int marked = entry->marked;
    if (run->pending && !marked) {
        begin_block(run, headword_string(run->build->lineBuffer, entry), keyErrorFormat);
        run->pending = 0;
        run->blockBytes = run->lineBytes;
        return;
    }
    if (run->lineNo != 1 && run->blockBytes < DIC_BLOCK_THRESHOLD)
        return;
    if (marked && run->pending)
        return;
    put_16(&run->build->indexOut, (unsigned)(run->blockBytes - run->lineBytes));
    if (marked)
        run->pending = 1;
    else
        begin_block(run, headword_string(run->build->lineBuffer, entry), blockKeyErrorFormat);
    run->blockBytes = run->lineBytes;
    update_progress(run);
}

/* Asks the watcher after every PUMP_INTERVAL lines. 0 when it cancels the
 * build; the count then stays where it is. */
static int pump_watcher(BuildReading *run);

DIC_LINE_STEP int pump(BuildReading *run)
{
    return ++run->build->pumpCounter <= PUMP_INTERVAL || pump_watcher(run);
}

static int pump_watcher(BuildReading *run)
{
    const DicBuildWatcher *watcher = run->watcher;
    if (watcher && watcher->pump) {
        int percent = run->fileSize ? (int)(run->bytesRead * 100 / run->fileSize) : -1;
        if (!watcher->pump(watcher->context, percent, run->errorCount))
            return 0;
    }
    run->build->pumpCounter = 0;
    return 1;
}

enum { LINES_ENDED, LINES_CANCELLED, LINES_ERROR_LIMIT };

/* Builds from every line of the dictionary, to its end, a cancel or the
 * error limit. */
DIC_LINE_STEP int build_lines(BuildReading *run, int dictType)
{
    while (run->errorCount < ERROR_LIMIT) {
        if (!pump(run))
            return LINES_CANCELLED;
        BuildLine entry;
        if (!read_entry(run, dictType, &entry))
            return LINES_ENDED;
        run->blockBytes += run->lineBytes;
        run->bytesRead += run->lineBytes;
        if (entry.form.length)
            sort_check(run, dictType, &entry);
        block_rule(run, &entry);
        run->lineNo += dictType == 'P' ? 2 : 1;
    }
    return LINES_ERROR_LIMIT;
}

/* The stamps of the text before and after it was read tell the same file
 * with the same content: its open file unchanged, and still the file that
 * its path names. */
static int unchanged_while_read(const BuildReading *run, const PlatFileStamp *before)
{
    PlatFileStamp after, named;
    return plat_files.stamp(run->dict, &after) && same_stamp(before, &after) &&
           plat_path_stamp(run->dictPath, &named) && same_stamp(before, &named);
}

/* A program's build creates its index under a name of its own; the
 * exports keep the one temporary name beside the index. */
static FILE *create_temp(BuildReading *run, char *tempPath)
{
    if (run->engine->windowed)
        return make_temp_path(tempPath, run->indexPath) ? plat_files.open(tempPath, "wb") : nullptr;
    size_t n = strlen(run->indexPath);
    if (!make_temp_path(tempPath, run->indexPath) || n + 1 + PLAT_UNIQUE_SUFFIX > DIC_LINE_BUFFER + DIC_TEMP_ROOM)
        return nullptr;
    tempPath[n] = '.';
    tempPath[n + 1] = '\0';
    return plat_files.create_unique(tempPath);
}

/* path, the full path of a text, with its name and extension replaced by
 * those of recorded: the text's path once it is renamed within its folder.
 * 0 when a part does not fit. */
static int record_as(char *path, const char *recorded)
{
    char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART], extension[WFN_PART], joined[WFN_PATH];
    if (!split_path(path, drive, directory, nullptr, nullptr) || !split_path(recorded, nullptr, nullptr, name, extension) ||
        !join_path(joined, drive, directory, name, extension))
        return 0;
    strcpy(path, joined);
    return 1;
}

/* One reading of the dictionary. A program's build whose text changed while
 * it was read ends with DIC_BUILD_CHANGED, reported only when report is set.
 * recordedPath (null: dictPath) names the text in the index's header. */
static DicBuildOutcome build_once(yrdic_engine *engine, const char *dictPath, const char *recordedPath,
                                  const char *indexPath, int dictType, const DicBuildWatcher *watcher,
                                  int report)
{
    BuildReading run;
    memset(&run, 0, sizeof run);
    run.engine = engine;
    run.build = &engine->build;
    run.dictPath = dictPath;
    run.loggedPath = recordedPath ? recordedPath : dictPath;
    run.dictType = dictType;
    run.watcher = watcher;
    char *lineBuffer = run.build->lineBuffer;
    char *tempPath = run.build->tempPath;
    DicIndexWriter *indexOut = &run.build->indexOut;
    run.build->prevHeadword[0] = 0;
    if (!make_log_path(dictPath, run.logPath))
        return refuse(&run, DIC_BUILD_PATH_TOO_LONG, DIC_MSG_BUILD_PATH_TOO_LONG);
    if (!known_type(dictType))
        return refuse(&run, DIC_BUILD_BAD_TYPE, DIC_MSG_BAD_TYPE);
    memset(run.prevKey, ' ', DIC_KEY_SIZE);

    run.dict = plat_files.open(dictPath, "rb");
    if (!run.dict) {
        const int error = errno;
        finish_watch(&run);
        show_build_message(engine, YRDIC_UNUSABLE, DIC_MSG_BUILD_CANNOT_OPEN, dictPath, error);
        return DIC_BUILD_CANNOT_OPEN;
    }
    long size = plat_files.size(run.dict);
    run.fileSize = size > 0 ? size : 0;
    PlatFileStamp before;
    const int checked = !engine->windowed;
    if (checked && !plat_files.stamp(run.dict, &before))
        memset(&before, 0, sizeof before);
    line_reader_start(&run.build->dictReader, run.dict);
    if (!plat_search_path(".", dictPath, LINE_BUFFER, lineBuffer)) {
        strncpy(lineBuffer, dictPath, LINE_BUFFER - 1);
        lineBuffer[LINE_BUFFER - 1] = 0;
    }
    if ((recordedPath && !record_as(lineBuffer, recordedPath)) || strlen(lineBuffer) >= DIC_PATH_FIELD) {
        plat_files.close(run.dict);
        return refuse(&run, DIC_BUILD_PATH_TOO_LONG, DIC_MSG_BUILD_PATH_TOO_LONG);
    }

    run.indexPath = indexPath ? indexPath : "YDIC.YRI";
    // The index is written beside the old one and moved over it at the end:
    // an old one that cannot be written is refused now, as creating it would be.
    indexOut->file = plat_files.writable(run.indexPath) ? create_temp(&run, tempPath) : nullptr;
    if (!indexOut->file) {
        const int error = errno;
        finish_watch(&run);
        show_build_message(engine, YRDIC_CANNOT_WRITE, DIC_MSG_BUILD_CANNOT_CREATE, run.indexPath,
                           error);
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
        dic_report_file(engine, YRDIC_CANCELLED, DIC_OWNER_NONE, DIC_MSG_BUILD_CANCELLED,
                        run.indexPath, 0, nullptr);
        return DIC_BUILD_CANCELLED;
    }
    if (outcome == LINES_ENDED && !run.pending)
        put_16(indexOut, (unsigned)run.blockBytes);
    if (checked && outcome == LINES_ENDED && !unchanged_while_read(&run, &before)) {
        plat_files.close(run.dict);
        close_index(indexOut);
        plat_files.remove(tempPath);
        if (run.log)
            plat_files.close(run.log);
        plat_files.remove(run.logPath);
        if (report) {
            finish_watch(&run);
            show_build_message(engine, YRDIC_CHANGED, DIC_MSG_BUILD_CHANGED, dictPath, 0);
        }
        else
            engine->errcode = YRDIC_CHANGED;
        return DIC_BUILD_CHANGED;
    }
    if (checked)
        engine->buildStamp = before;

    finish_watch(&run);
    if (run.log)
        plat_files.close(run.log);
    plat_files.close(run.dict);
    errno = 0;
    if (!close_index(indexOut) ||
        (run.errorCount < ERROR_LIMIT && plat_files.replace(tempPath, run.indexPath) != 0)) {
        // A write that failed before the close may have left no errno.
        const int error = errno ? errno : EIO;
        show_build_message(engine, YRDIC_CANNOT_WRITE, DIC_MSG_BUILD_NOT_SAVED, run.indexPath, error);
        plat_files.remove(tempPath);
        plat_files.remove(run.logPath);
        return DIC_BUILD_NOT_SAVED;
    }
    DicBuildOutcome result;
    char english[1024];
    if (run.errorCount >= ERROR_LIMIT) {
        strcpy(lineBuffer, dic_messages[DIC_MSG_BUILD_ERROR_LIMIT].japanese);
        plat_format(english, dic_messages[DIC_MSG_BUILD_ERROR_LIMIT].english, dictPath, run.logPath);
        plat_files.remove(tempPath);
        result = DIC_BUILD_TOO_MANY_ERRORS;
    } else {
        int n = plat_format(lineBuffer, dic_messages[DIC_MSG_BUILT].japanese, run.indexPath);
        if (run.errorCount) {
            plat_format(lineBuffer + n, dic_messages[DIC_MSG_BUILT_WITH_ERRORS].japanese, run.errorCount);
            plat_format(english, dic_messages[DIC_MSG_BUILT_WITH_ERRORS].english, run.indexPath,
                        run.errorCount, run.logPath);
        } else {
            plat_format(english, dic_messages[DIC_MSG_BUILT].english, run.indexPath);
            plat_files.remove(run.logPath);
        }
        result = run.errorCount ? DIC_BUILT_WITH_ERRORS : DIC_BUILT;
    }
    engine->buildErrors = run.errorCount;
    dic_report(engine, build_code(result), DIC_OWNER_BUILD, lineBuffer, english, 0);
    return result;
}

DicBuildOutcome build_index_as(yrdic_engine *engine, const char *textPath, const char *recordedPath,
                               const char *indexPath, int dictType, const DicBuildWatcher *watcher)
{
    DicBuildOutcome outcome = DIC_BUILD_CHANGED;
    for (int attempt = 1; attempt <= BUILD_ATTEMPTS && outcome == DIC_BUILD_CHANGED; attempt++)
        outcome = build_once(engine, textPath, recordedPath, indexPath, dictType, watcher,
                             attempt == BUILD_ATTEMPTS);
    return outcome;
}

DicBuildOutcome build_index(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                            int dictType, const DicBuildWatcher *watcher)
{
    return build_index_as(engine, dictPath, nullptr, indexPath, dictType, watcher);
}
