// A program's dictionary bound to its text.
//
// The index format has room for no more than a DOS time of the text, so what
// tells one content of the text from another is held in memory: the stamp
// (size, modification and change times to the nanosecond, device and inode)
// of the open text when its image was bound to it. An index made elsewhere is
// taken for the text only when its header's time is the text's, the text was
// not written after the index file (its modification and change times both
// later than the index file's), its blocks lie within the text and its
// first and last blocks begin with their keys; every block read later is
// checked the same way, so that an index that passed all this for another
// text still gives no answer from it.
//
// The text is read with one positioned read per block, not mapped: a text
// that shrinks under a mapping faults the process, and the check of its
// stamp comes before the reads, not between them.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "cp932_utf8.h"
#include "dict_binding.h"
#include "index_builder.h"
#include "index_loader.h"
#include "lookup/lookup.h"
#include "readdic.h"
#include "report.h"
#include "sort_rules.h"
#include "wfnsplit.h"

enum {
    LINE_LIMIT = 4086,            /* the builder reads longer lines in pieces of this size */
    LOOK_BACK = 4096,             /* bytes read at a time to find where a long line begins */
    LOOK_BACK_LIMIT = 1 << 20,    /* past this a block's start is taken for no line's */
    BIND_ATTEMPTS = 3             /* texts that change between opening and building */
};

/* A message about dict's text; reason: the English one (null: syserr's). */
static void report_text(yrdic_engine *engine, int code, DicMessageId id, const DicEngineDict *dict,
                        int syserr, const char *reason)
{
    dic_report_file(engine, code, DIC_OWNER_LOOKUP, id, dict->dictPath, syserr, reason);
}

int same_stamp(const PlatFileStamp *a, const PlatFileStamp *b)
{
    return a->size == b->size && a->modified == b->modified && a->changed == b->changed &&
           a->device == b->device && a->file == b->file;
}

DicBuildOutcome program_build(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                              int dictType, const DicBuildWatcher *watcher)
{
    engine->build.pumpCounter = 0;
    return build_index(engine, dictPath, indexPath, dictType, watcher);
}

/* The cache folder's index of dictPath: the dictionary's name, and a hash of
 * its full path so that dictionaries of one name in different folders keep
 * different indexes and a dictionary keeps its index through rewrites. 0
 * when there is no cache folder or the name does not fit. */
static int cached_index_path(const char *dictPath, char *out, size_t size, int create)
{
    char full[DIC_LINE_BUFFER];
    if (!plat_search_path(".", dictPath, sizeof full, full)) {
        if (strlen(dictPath) >= sizeof full)
            return 0;
        strcpy(full, dictPath);
    }
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char *p = (const unsigned char *)full; *p; p++)
        hash = (hash ^ *p) * 1099511628211ull;
    char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART];
    char folder[DIC_LINE_BUFFER];
    if (!split_path(dictPath, drive, directory, name, nullptr) || !plat_cache_folder(folder, sizeof folder, create))
        return 0;
    char hex[17];
    for (int i = 0; i < 16; i++)
        hex[i] = "0123456789abcdef"[hash >> (60 - 4 * i) & 15];
    hex[16] = '\0';
    size_t n = strlen(folder) + strlen(name) + 1 + 16 + 4;
    if (n >= size || n >= DIC_PATH_FIELD)
        return 0;
    strcpy(out, folder);
    strcat(out, name);
    strcat(out, "-");
    strcat(out, hex);
    strcat(out, ".YRI");
    return 1;
}

/* 1 unless the index indexPath can be neither replaced nor created in its
 * folder: a file of a name of its own is created there and removed. */
static int writable_beside(const char *indexPath)
{
    char probe[DIC_LINE_BUFFER + 1 + PLAT_UNIQUE_SUFFIX];
    if (strlen(indexPath) + 1 >= DIC_LINE_BUFFER)
        return 1; // the build refuses it with its own message
    if (!plat_files.writable(indexPath))
        return 0;
    strcpy(probe, indexPath);
    strcat(probe, ".");
    FILE *file = plat_files.create_unique(probe);
    if (!file)
        return 0;
    plat_files.close(file);
    plat_files.remove(probe);
    return 1;
}

DicBuildOutcome build_beside_or_cached(yrdic_engine *engine, const char *dictPath, char *indexPath,
                                       size_t size, int dictType, const DicBuildWatcher *watcher)
{
    char cached[DIC_PATH_BUFFER];
    if (!writable_beside(indexPath) && cached_index_path(dictPath, cached, sizeof cached, 1) &&
        strlen(cached) < size)
        strcpy(indexPath, cached);
    return program_build(engine, dictPath, indexPath, dictType, watcher);
}

// ---- The text, kept open

static void close_text(DicEngineDict *dict)
{
    if (dict->text)
        plat_files.close(dict->text);
    dict->text = nullptr;
}

/* Opens dictPath afresh as the dictionary's text; 0 after reporting that it
 * cannot be used (it is missing, or no regular file) with message id (the
 * builder's when a build is to read it). */
static int open_text(yrdic_engine *engine, DicEngineDict *dict, DicMessageId id)
{
    close_text(dict);
    FILE *file = plat_files.open(dict->dictPath, "rb");
    if (!file) {
        report_text(engine, YRDIC_UNUSABLE, id, dict, errno, nullptr);
        return 0;
    }
    PlatFileStamp stamp;
    if (!plat_files.stamp(file, &stamp) || !stamp.regular) {
        const int error = errno;
        plat_files.close(file);
        report_text(engine, YRDIC_UNUSABLE, id, dict, error,
                    stamp.regular ? nullptr : dic_change_reasons[DIC_CHANGE_NOT_FILE]);
        return 0;
    }
    // Blocks are read whole at their offsets: a stream buffer would only
    // split the reads.
    setvbuf(file, nullptr, _IONBF, 0);
    dict->text = file;
    dict->textStamp = stamp;
    dict->checkedAt = plat_clock_ms();
    dict->checked = 1;
    return 1;
}

// ---- Blocks against the index

/* The entry of image that begins at offset; null when none does. */
static const DicIndexEntry *entry_at(const DicIndexImage *image, uint32_t offset)
{
    uint32_t low = 0, high = image->numEntries;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (image->entries[middle].offset < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low < image->numEntries && image->entries[low].offset == offset ? &image->entries[low] : nullptr;
}

static int is_line_end(char c) { return c == '\n' || c == '\r'; }

/* 1 when offset is where the builder began a line: the file's start, after a
 * line end (not between the CR and LF of one), or a multiple of LINE_LIMIT
 * bytes into a line longer than that. */
static int begins_line(FILE *text, uint32_t offset, char first, int known)
{
    if (offset == 0)
        return 1;
    char before = (char)known;
    if (known < 0 && plat_files.read_at(text, (long)offset - 1, &before, 1) != 1)
        return 0;
    if (before == '\n' || (before == '\r' && first != '\n'))
        return 1;
    char chunk[LOOK_BACK];
    uint32_t end = offset - 1; // bytes [0, end) are still to look at
    while (end > 0 && offset - end < LOOK_BACK_LIMIT) {
        uint32_t start = end > LOOK_BACK ? end - LOOK_BACK : 0;
        size_t n = end - start;
        if (plat_files.read_at(text, (long)start, chunk, n) != n)
            return 0;
        for (size_t i = n; i-- > 0;) {
            if (is_line_end(chunk[i]))
                return (offset - (start + (uint32_t)i + 1)) % LINE_LIMIT == 0;
        }
        end = start;
    }
    return end == 0 && offset % LINE_LIMIT == 0;
}

int block_fits_index(const DicIndexImage *image, FILE *text, uint32_t offset, uint16_t length,
                     const char *bytes, int before)
{
    const DicIndexEntry *entry = entry_at(image, offset);
    if (!entry || entry->length != length || !length || !begins_line(text, offset, bytes[0], before))
        return 0;
    // The first line, as far as the builder reads a line at once.
    char line[LINE_LIMIT + 1], headword[LINE_LIMIT + 1];
    size_t n = 0;
    while (n < length && n < LINE_LIMIT && !is_line_end(bytes[n]))
        n++;
    memcpy(line, bytes, n);
    line[n] = '\0';
    int sortLength;
    if (line_headword(image->header.dictType, line, headword, &sortLength) == DIC_LINE_MARKED)
        return 0;
    char key[DIC_KEY_SIZE];
    size_t i = 0;
    for (; i < DIC_KEY_SIZE && headword[i]; i++)
        key[i] = headword[i];
    for (; i < DIC_KEY_SIZE; i++)
        key[i] = ' ';
    if (memcmp(key, entry->key, DIC_KEY_SIZE) != 0)
        return 0;
    // The end: a line end, the zero that stands for the byte the builder
    // counted after a last lone CR, or the end of a piece of a long line.
    const char last = bytes[length - 1];
    if (is_line_end(last) || (last == '\0' && length > 1 && bytes[length - 2] == '\r'))
        return 1;
    size_t lineStart = length;
    while (lineStart > 0 && !is_line_end(bytes[lineStart - 1]))
        lineStart--;
    return (length - lineStart) % LINE_LIMIT == 0;
}

/* Reads the block of entry from text and checks it. */
static int entry_fits(const DicIndexImage *image, FILE *text, const DicIndexEntry *entry)
{
    char bytes[DIC_BLOCK_LIMIT + 1];
    if (entry->length > DIC_BLOCK_LIMIT)
        return 0;
    size_t got = plat_files.read_at(text, (long)entry->offset, bytes, entry->length);
    if (got + 1 == entry->length && got > 0 && bytes[got - 1] == '\r')
        bytes[got++] = '\0';
    return got == entry->length && block_fits_index(image, text, entry->offset, entry->length, bytes, -1);
}

// ---- Binding an index to the text

/* Makes the index indexPath dict's image when it fits the text that dict
 * holds open (and is not the index file refused, the one that answered for
 * an earlier text). 0 after reporting why not. */
static int take_index(yrdic_engine *engine, DicEngineDict *dict, const char *indexPath,
                      const PlatFileStamp *refused)
{
    PlatFileStamp indexStamp;
    DicIndexImage *image = nullptr;
    if (!load_bound_index(engine, indexPath, &image, dict->text, dict->dictPath, &indexStamp))
        return 0;
    // A text written after its index has both times later than the index
    // file's; either alone may be later for an index that fits it (a text
    // dated ahead when it was indexed, a copy that kept the files' times).
    const int writtenAfter = dict->textStamp.modified > indexStamp.modified &&
                             dict->textStamp.changed > indexStamp.modified;
    DicChange change = DIC_CHANGE_COUNT;
    if (refused && same_stamp(refused, &indexStamp))
        change = DIC_CHANGE_SAME_INDEX;
    else if (writtenAfter)
        change = DIC_CHANGE_WRITTEN_AFTER;
    else if (image->numEntries) {
        const DicIndexEntry &last = image->entries[image->numEntries - 1];
        if ((int64_t)last.offset + last.length > dict->textStamp.size + 1 ||
            !entry_fits(image, dict->text, &image->entries[0]) || !entry_fits(image, dict->text, &last))
            change = DIC_CHANGE_BLOCK;
    }
    if (change != DIC_CHANGE_COUNT) {
        free(image);
        report_text(engine, YRDIC_INDEX_STALE, DIC_MSG_TEXT_CHANGED, dict, 0, dic_change_reasons[change]);
        return 0;
    }
    if (!dict->dictType)
        dict->dictType = image->header.dictType;
    free(dict->image);
    dict->image = image;
    dict->indexStamp = indexStamp;
    if (indexPath != dict->indexPath)
        strcpy(dict->indexPath, indexPath);
    if (engine->flags & YRDIC_UTF8)
        cp932_to_utf8(dict->indexPath, strlen(dict->indexPath), dict->givenIndexPath, sizeof dict->givenIndexPath,
                      nullptr);
    else
        strcpy(dict->givenIndexPath, dict->indexPath);
    return 1;
}

/* Binds an index to dict's text (opened afresh unless it is open; again
 * after a build that read another text): the index beside it or the cache
 * folder's, when one fits (and is not refused), else (build, or always with
 * force) a new one. 0 after reporting why none could be bound; a muted
 * engine's probes stay muted. */
static int bind(yrdic_engine *engine, DicEngineDict *dict, int build, int force,
                const PlatFileStamp *refused)
{
    char beside[DIC_PATH_BUFFER], cached[DIC_PATH_BUFFER];
    if (!index_path_of(dict->dictPath, beside)) {
        report_text(engine, YRDIC_PATH_TOO_LONG, DIC_MSG_DICT_PATH_TOO_LONG, dict, 0, nullptr);
        return 0;
    }
    PlatFileStamp cachedStamp;
    const int haveCached = cached_index_path(dict->dictPath, cached, sizeof cached, 0) &&
                           plat_path_stamp(cached, &cachedStamp);
    // Without a build, an index that is nowhere is what the program learns
    // first, as that is what it can do something about.
    PlatFileStamp besideStamp;
    if (!build && !force && !haveCached && !dict->text && !plat_path_stamp(beside, &besideStamp)) {
        dic_report_file(engine, YRDIC_INDEX_MISSING, DIC_OWNER_LOOKUP, DIC_MSG_INDEX_MISSING, beside, errno,
                        nullptr);
        return 0;
    }
    const DicMessageId cannotOpen = build || force ? DIC_MSG_BUILD_CANNOT_OPEN : DIC_MSG_DICT_UNUSABLE;
    const int quiet = engine->muted;
    for (int attempt = 1;; attempt++) {
        if ((attempt > 1 || !dict->text) && !open_text(engine, dict, cannotOpen))
            return 0;
        if (!force) {
            engine->muted = quiet || build || haveCached;
            int taken = take_index(engine, dict, beside, refused);
            engine->muted = quiet || build;
            if (!taken && haveCached)
                taken = take_index(engine, dict, cached, refused);
            engine->muted = quiet;
            if (taken)
                return 1;
            if (!build) {
                close_text(dict);
                return 0;
            }
            dic_clear_message(engine);
        }
        char index[DIC_PATH_BUFFER];
        strcpy(index, beside);
        DicBuildOutcome outcome =
            build_beside_or_cached(engine, dict->dictPath, index, sizeof index, dict->dictType, nullptr);
        if (outcome != DIC_BUILT && outcome != DIC_BUILT_WITH_ERRORS)
            break;
        // The build read what the path names now; the open text must be that.
        if (!same_stamp(&engine->buildStamp, &dict->textStamp)) {
            if (attempt == BIND_ATTEMPTS) {
                dic_report_file(engine, YRDIC_CHANGED, DIC_OWNER_BUILD, DIC_MSG_BUILD_CHANGED, dict->dictPath,
                                0, nullptr);
                break;
            }
            force = 1;
            continue;
        }
        if (take_index(engine, dict, index, nullptr))
            return 1;
        break;
    }
    close_text(dict);
    return 0;
}

int bind_dictionary(yrdic_engine *engine, DicEngineDict *dict, unsigned flags)
{
    int bound = bind(engine, dict, (flags & (YRDIC_BUILD | YRDIC_AUTOBUILD)) != 0,
                     (flags & YRDIC_REBUILD) != 0, nullptr);
    if (!bound) {
        free(dict->image);
        dict->image = nullptr;
        return engine->errcode != YRDIC_OK ? engine->errcode : YRDIC_UNUSABLE;
    }
    dict->stale = 0;
    return YRDIC_OK;
}

/* Binds a stale dictionary again: its path opened afresh, an index made
 * since for the text it names now, else (autobuild) a new one, quietly
 * until the outcome is known. */
static int bind_again(yrdic_engine *engine, DicEngineDict *dict)
{
    const PlatFileStamp refused = dict->indexStamp;
    const int hadImage = dict->image != nullptr;
    if (!open_text(engine, dict, DIC_MSG_DICT_UNUSABLE))
        return 0;
    engine->muted = dict->autobuild;
    int bound = bind(engine, dict, 0, 0, hadImage ? &refused : nullptr);
    engine->muted = 0;
    if (!bound && dict->autobuild) {
        dic_clear_message(engine);
        bound = bind(engine, dict, 1, 1, nullptr);
        if (bound)
            report_text(engine, YRDIC_REBUILT, DIC_MSG_INDEX_REBUILT, dict, 0, dict->indexPath);
    }
    if (bound)
        dict->stale = 0;
    return bound;
}

int dict_begin_scan(yrdic_engine *engine, DicEngineDict *dict)
{
    if (!dict->stale && dict->text && dict->image) {
        const int64_t now = plat_clock_ms();
        if (!(engine->checkInterval && dict->checked && now - dict->checkedAt < engine->checkInterval)) {
            PlatFileStamp stamp;
            if (plat_files.stamp(dict->text, &stamp) && same_stamp(&stamp, &dict->textStamp) && stamp.links)
                dict->checkedAt = now;
            else
                dict->stale = 1;
        }
    } else {
        dict->stale = 1;
    }
    if (dict->stale && !bind_again(engine, dict))
        return 0;
    scan_lend_text(engine, dict->text);
    return 1;
}

int dict_end_scan(yrdic_engine *engine, DicEngineDict *dict)
{
    if (!scan_take_back_text(engine))
        return 1;
    dict->stale = 1;
    return 0;
}

void release_dictionary(DicEngineDict *dict)
{
    close_text(dict);
    free(dict->image);
    dict->image = nullptr;
}
