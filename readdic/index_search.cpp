// One look-up of one word in one dictionary: the first block by key, then a
// walk over the blocks that follow it.
#include <string.h>

#include "readdic.h"
#include "wstr.h"

// Compares the word's key with an entry's key: negative, 0 or positive as
// the word's key sorts before, equal to or after it.
static int compare_key(const char *searchKey, const char *entryKey, int japanese, char dictType)
{
    if (japanese) {
        int value = memcmp(searchKey, entryKey, DIC_KEY_SIZE);
        // Every headword that begins with the word's first character can be a
        // beginning of the word, so those keys count as equal.
        if (value > 0 && memcmp(searchKey, entryKey, 2) == 0)
            value = 0;
        return value;
    }
    if (dictType == 'E' || dictType == 'S' || dictType == 'T') {
        char key[DIC_KEY_SIZE + 1];
        memcpy(key, entryKey, DIC_KEY_SIZE);
        key[DIC_KEY_SIZE] = '\0';
        return sjis_strnicmp(searchKey, key, DIC_KEY_SIZE);
    }
    return memcmp(searchKey, entryKey, DIC_KEY_SIZE);
}

// The entry whose block the walk begins with: -1 before the first entry.
// Headwords that share a key can stand at the end of the block before the
// first entry with that key, so an equal key starts one block earlier.
static long find_start_entry(const DicIndexImage *image, const char *searchKey, int japanese)
{
    long last = (long)image->numEntries - 1;
    for (long i = 0; i <= last; ++i) {
        int value = compare_key(searchKey, image->entries[i].key, japanese, image->header.dictType);
        if (value == 0)
            return i - 1;
        if (value < 0)
            return i == 0 ? 0 : i - 1;
    }
    return last;
}

int search_index(const DicIndexImage *image, const char *word, const char *following, int mode,
                 int *stop)
{
    int japanese = has_japanese(word);

    char searchKey[DIC_KEY_SIZE + 1];
    size_t wordLength = strlen(word);
    if (wordLength > DIC_KEY_SIZE)
        wordLength = DIC_KEY_SIZE;
    memset(searchKey, ' ', DIC_KEY_SIZE);
    memcpy(searchKey, word, wordLength);
    searchKey[DIC_KEY_SIZE] = '\0';

    if (image->numEntries == 0)
        return 0;

    long start = find_start_entry(image, searchKey, japanese);
    int previousResult = 0;
    int result = 0;
    for (int step = 0; step < DIC_MAX_WALK; ++step) {
        long position = start + step;
        if (position < 0)
            continue;
        if (position >= (long)image->numEntries)
            break;
        const DicIndexEntry *entry = &image->entries[position];
        previousResult = scan_block(image, word, following, entry->offset, entry->length,
                                    previousResult, mode, stop);
        if (previousResult != 0)
            result = previousResult;
        if (*stop == 1)
            break;
        if (DicState.entryCount >= DicState.maxEntries)
            break;
    }
    return result;
}
