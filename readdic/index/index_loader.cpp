// Loading a slot's index file into a DicIndexImage, with the cache rule and
// the check that the dictionary has not been written since it was indexed.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "engine.h"
#include "index_loader.h"
#include "lookup/lookup.h"
#include "readdic.h"
#include "report.h"

// Every path handed in here fits the search buffer, so the text stays far
// below the formatter's 1024 bytes.
static void show_load_message(yrdic_engine *engine, int code, DicMessageId id, const char *path,
                              int syserr)
{
    dic_report_file(engine, code, DIC_OWNER_LOOKUP, id, path, syserr, nullptr);
}

static void show_damage(yrdic_engine *engine, const char *path, DicDamage damage)
{
    dic_report_file(engine, YRDIC_INDEX_DAMAGED, DIC_OWNER_LOOKUP, DIC_MSG_INDEX_DAMAGED, path, 0,
                    dic_damage_reasons[damage]);
}

static void drop_slot(DicIndexImage **slot)
{
    free(*slot);
    *slot = nullptr;
}

int check_dictionary_time(yrdic_engine *engine, const char *dictPath, DosFileTime dictTime)
{
    FILE *file = scan_open_dictionary(engine, dictPath);
    if (!file) {
        show_load_message(engine, YRDIC_UNUSABLE, DIC_MSG_DICT_UNUSABLE, dictPath, errno);
        return 0;
    }
    // A time that cannot be given reads as 0, as the builder records it.
    DosFileTime time = 0;
    plat_files.file_time(file, &time);
    scan_close_dictionary(engine, file);
    if (time == dictTime)
        return 1;
    show_load_message(engine, YRDIC_INDEX_STALE, DIC_MSG_INDEX_STALE, dictPath, 0);
    return 0;
}

static int is_dictionary_type(char type)
{
    return type == 'E' || type == 'F' || type == 'P' || type == 'S' || type == 'T';
}

/* The text an engine's dictionary answers from, open; null for the file
 * that the index's header names. */
typedef struct BoundText {
    FILE *file;
    const char *path;
} BoundText;

static int check_bound_time(yrdic_engine *engine, const BoundText *text, DosFileTime dictTime)
{
    DosFileTime time = 0;
    plat_files.file_time(text->file, &time);
    if (time == dictTime)
        return 1;
    show_load_message(engine, YRDIC_INDEX_STALE, DIC_MSG_INDEX_STALE, text->path, 0);
    return 0;
}

// The checks of a fresh load, in the order in which they run; a failure
// shows its own message (or none, when the dictionary check has shown one).
static int read_image(yrdic_engine *engine, FILE *file, long size, DicIndexImage *image, const char *resolved,
                      const BoundText *text)
{
    for (int i = 0; i < DIC_MAGIC_SIZE; ++i) {
        unsigned char byte;
        if (plat_files.read(&byte, 1, file) != 1 || byte != (unsigned char)dic_magic[i]) {
            show_damage(engine, resolved, DIC_DAMAGE_NOT_INDEX);
            return 0;
        }
    }
    unsigned char low, high;
    if (plat_files.read(&low, 1, file) != 1 || plat_files.read(&high, 1, file) != 1) {
        show_damage(engine, resolved, DIC_DAMAGE_SHORT);
        return 0;
    }
    long dataOffset = low | (high << 8);
    if (dataOffset < DIC_MIN_DATA_OFFSET || dataOffset > DIC_MAX_DATA_OFFSET) {
        show_damage(engine, resolved, DIC_DAMAGE_HEADER);
        return 0;
    }
    if (plat_files.seek(file, 0) != 0 ||
        plat_files.read(&image->header, DIC_HEADER_SIZE, file) != DIC_HEADER_SIZE) {
        show_damage(engine, resolved, DIC_DAMAGE_SHORT);
        return 0;
    }
    // An unterminated path would run on into the fields behind it.
    if (!memchr(image->header.dictPath, '\0', DIC_PATH_FIELD)) {
        show_damage(engine, resolved, DIC_DAMAGE_HEADER);
        return 0;
    }
    if (text ? !check_bound_time(engine, text, image->header.dictTime)
             : !check_dictionary_time(engine, image->header.dictPath, image->header.dictTime))
        return 0;
    if (!is_dictionary_type(image->header.dictType)) {
        show_damage(engine, resolved, DIC_DAMAGE_HEADER);
        return 0;
    }
    if (size < dataOffset || plat_files.seek(file, dataOffset) != 0) {
        show_damage(engine, resolved, DIC_DAMAGE_SHORT);
        return 0;
    }
    size_t entryBytes = (size_t)(size - dataOffset);
    if (plat_files.read(image->entries, entryBytes, file) != entryBytes) {
        show_damage(engine, resolved, DIC_DAMAGE_SHORT);
        return 0;
    }
    image->numEntries = (uint32_t)(entryBytes / DIC_ENTRY_SIZE);
    return 1;
}

/* Reads the open index file of size bytes at path into a new image stored in *slot (empty),
 * checked as read_image checks it (against bound when given), and closes the file. 1 when
 * loaded; 0 when not, with the message shown (a lack of memory only set as the code). */
static int read_new_image(yrdic_engine *engine, FILE *file, long size, const char *path, DosFileTime indexTime,
                          const BoundText *bound, DicIndexImage **slot)
{
    DicIndexImage *image = (DicIndexImage *)calloc((size_t)size + DIC_IMAGE_SLACK, 1);
    if (!image) {
        // Nothing to show, as before; a program still learns why.
        plat_files.close(file);
        engine->errcode = YRDIC_NO_MEMORY;
        return 0;
    }
    strcpy(image->indexPath, path);
    image->indexTime = indexTime; // the image's field is not aligned: assigned from a local
    int loaded = read_image(engine, file, size, image, path, bound);
    plat_files.close(file);
    if (!loaded) {
        free(image);
        return 0;
    }
    *slot = image;
    return 1;
}

// A cached image is kept while its dictionary is unchanged, else dropped.
static int check_cached_dictionary(yrdic_engine *engine, DicIndexImage **slot)
{
    int valid = check_dictionary_time(engine, (*slot)->header.dictPath, (*slot)->header.dictTime);
    if (!valid)
        drop_slot(slot);
    return valid;
}

int load_index(yrdic_engine *engine, const char *indexPath, DicIndexImage **slot)
{
    char resolved[DIC_SEARCH_BUFFER];
    int fits = 1;
    DosFileTime foundTime = 0;
    const int found = plat_find_file(indexPath, DIC_SEARCH_BUFFER, resolved, &foundTime) != 0;
    if (!found) {
        // A name too long for the buffer is refused below under its first bytes.
        fits = strlen(indexPath) < DIC_SEARCH_BUFFER;
        strncpy(resolved, indexPath, DIC_SEARCH_BUFFER - 1);
        resolved[DIC_SEARCH_BUFFER - 1] = '\0';
    }
    // The image keeps the path in a field of DIC_PATH_FIELD bytes; a longer
    // one could never be stored, nor match a cached image.
    if (!fits || strlen(resolved) >= DIC_PATH_FIELD) {
        drop_slot(slot);
        show_load_message(engine, YRDIC_PATH_TOO_LONG, DIC_MSG_INDEX_PATH_TOO_LONG, resolved, 0);
        return 0;
    }

    // The cache rule, on the time that the search gave: the index file
    // need not be opened to find that it is the image's.
    DicIndexImage *cached = *slot;
    if (found && cached && strcmp(cached->indexPath, resolved) == 0 && cached->indexTime == foundTime)
        return check_cached_dictionary(engine, slot);

    FILE *file = plat_files.open(resolved, "rb");
    if (!file) {
        const int error = errno;
        drop_slot(slot);
        show_load_message(engine, YRDIC_INDEX_MISSING, DIC_MSG_INDEX_MISSING, resolved, error);
        return 0;
    }
    DosFileTime indexTime = 0;
    plat_files.file_time(file, &indexTime);

    if (cached && strcmp(cached->indexPath, resolved) == 0 && cached->indexTime == indexTime) {
        plat_files.close(file);
        return check_cached_dictionary(engine, slot);
    }

    drop_slot(slot);
    long size = plat_files.size(file);
    if (size < 0) {
        const int error = errno;
        plat_files.close(file);
        show_load_message(engine, YRDIC_INDEX_MISSING, DIC_MSG_INDEX_MISSING, resolved, error);
        return 0;
    }
    return read_new_image(engine, file, size, resolved, indexTime, nullptr, slot);
}

int load_bound_index(yrdic_engine *engine, const char *indexPath, DicIndexImage **slot, FILE *text,
                     const char *textPath, PlatFileStamp *indexStamp)
{
    drop_slot(slot);
    if (strlen(indexPath) >= DIC_PATH_FIELD) {
        show_load_message(engine, YRDIC_PATH_TOO_LONG, DIC_MSG_INDEX_PATH_TOO_LONG, indexPath, 0);
        return 0;
    }
    FILE *file = plat_files.open(indexPath, "rb");
    if (!file) {
        show_load_message(engine, YRDIC_INDEX_MISSING, DIC_MSG_INDEX_MISSING, indexPath, errno);
        return 0;
    }
    long size = plat_files.size(file);
    if (size < 0 || !plat_files.stamp(file, indexStamp)) {
        const int error = errno;
        plat_files.close(file);
        show_load_message(engine, YRDIC_INDEX_MISSING, DIC_MSG_INDEX_MISSING, indexPath, error);
        return 0;
    }
    DosFileTime indexTime = 0;
    plat_files.file_time(file, &indexTime);
    const BoundText bound = {text, textPath};
    return read_new_image(engine, file, size, indexPath, indexTime, &bound, slot);
}
