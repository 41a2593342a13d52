// One look-up of one word in one dictionary: the first block by key, then a
// walk over the blocks that follow it.
#include <stdint.h>
#include <string.h>

#include "block_scanner.h"
#include "engine.h"
#include "index_search.h"
#include "readdic.h"
#include "wstr.h"

static int folds_case(char dictType) { return dictType == 'E' || dictType == 'S' || dictType == 'T'; }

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
    if (folds_case(dictType)) {
        char key[DIC_KEY_SIZE + 1];
        memcpy(key, entryKey, DIC_KEY_SIZE);
        key[DIC_KEY_SIZE] = '\0';
        return sjis_strnicmp(searchKey, key, DIC_KEY_SIZE);
    }
    return memcmp(searchKey, entryKey, DIC_KEY_SIZE);
}

// The start for the first entry at which the pass over the keys stops, given
// the comparison there (never positive). Headwords that share a key can stand
// at the end of the block before the first entry with that key, so an equal
// key starts one block earlier.
static long start_before(long entry, int value)
{
    if (value == 0)
        return entry - 1;
    return entry == 0 ? 0 : entry - 1;
}

long find_start_linear(const DicIndexImage *image, const char *searchKey, int japanese)
{
    long last = (long)image->numEntries - 1;
    for (long i = 0; i <= last; ++i) {
        int value = compare_key(searchKey, image->entries[i].key, japanese, image->header.dictType);
        if (value <= 0)
            return start_before(i, value);
    }
    return last;
}

// key_number's folding, byte by byte, for keys that hold a NUL or a byte of
// 0x80 or above.
static uint64_t fold_key_bytes(uint64_t bytes)
{
    unsigned char c[sizeof bytes];
    memcpy(c, &bytes, sizeof bytes);
    int trail = 0, ended = 0;
    for (int i = 0; i < DIC_KEY_SIZE; ++i) {
        if (!c[i])
            ended = 1;
        if (ended) {
            c[i] = 0;
        } else if (trail) {
            trail = 0;
        } else {
            trail = is_sjis_lead(c[i]);
            c[i] = ascii_upper(c[i]);
        }
    }
    memcpy(&bytes, c, sizeof bytes);
    return bytes;
}

// A key as one number that orders as compare_key without the Japanese flag
// orders keys of the type: its bytes big-endian, for E, S and T folded as
// sjis_strnicmp folds them (ASCII letters upper-cased, but not the byte after
// a lead byte) and zero from the first NUL on, where that comparison stops.
// It reads eight bytes from key, of which it uses six: an entry's key is
// followed by its length, a search key is copied into eight bytes first (an
// eight-byte load right after smaller stores would stall).
static inline uint64_t key_number(const char *key, int foldsCase)
{
    const uint64_t ones = 0x010101010101ull, highs = ones * 0x80;
    uint64_t bytes; // the key's first byte lowest
    memcpy(&bytes, key, sizeof bytes);
    bytes &= 0xFFFFFFFFFFFFull;
    if (foldsCase) {
        if ((((bytes - ones) & ~bytes) | bytes) & highs) {
            bytes = fold_key_bytes(bytes);
        } else {
            // ASCII without NUL: every small letter loses 0x20 at once.
            uint64_t fromA = (bytes + ones * (0x80 - 'a')) & highs;
            uint64_t pastZ = (bytes + ones * (0x80 - 'z' - 1)) & highs;
            bytes -= (fromA & ~pastZ) >> 2;
        }
    }
    return __builtin_bswap64(bytes) >> 16;
}

// The first two bytes of a key, big-endian. Under the Japanese rule the pass
// stops at the first key whose pair is not below the search key's: a lower
// pair sorts before in byte order and differs in the two bytes, an equal
// pair counts as equal or sorts after, a higher one sorts after.
static unsigned key_pair(const char *key)
{
    return (unsigned)(unsigned char)key[0] << 8 | (unsigned char)key[1];
}

// Bisection needs the point where the pass stops to be the first of a run
// that lasts to the end. That holds for every word when the numbers of the
// type never fall. For the Japanese rule it fails only for pairs at or below
// the highest pair that some later key falls below: an E dictionary's keys
// fall in byte order wherever a capital follows a small letter, yet a word
// that begins with a double-byte character still bisects.
void note_key_order(DicIndexImage *image)
{
    const DicIndexEntry *entries = image->entries;
    int foldsCase = folds_case(image->header.dictType);
    uint64_t previous = 0;
    unsigned highestPair = 0, bound = 0;
    int typeOrder = 1;
    for (uint32_t i = 0, count = image->numEntries; i < count; ++i) {
        uint64_t number = key_number(entries[i].key, foldsCase);
        typeOrder &= number >= previous;
        previous = number;
        unsigned pair = key_pair(entries[i].key);
        bound = pair < highestPair ? highestPair : bound;
        highestPair = pair > highestPair ? pair : highestPair;
    }
    image->keyOrder.typeOrder = (uint8_t)typeOrder;
    image->keyOrder.japaneseBound = (uint16_t)bound;
    image->keyOrder.noted = 1;
}

long find_start(const DicIndexImage *image, const char *searchKey, int japanese)
{
    const DicKeyOrder &order = image->keyOrder;
    char dictType = image->header.dictType;
    uint64_t number = 0;
    unsigned pair = 0;
    // The first search of an image notes its key order, a pass over all its
    // keys that would cost a fresh load as much again as reading the file.
    if (!order.noted)
        note_key_order((DicIndexImage *)image);
    if (japanese) {
        pair = key_pair(searchKey);
        if (pair <= order.japaneseBound)
            return find_start_linear(image, searchKey, japanese);
    } else {
        if (!order.typeOrder)
            return find_start_linear(image, searchKey, japanese);
        char padded[8] = {0};
        memcpy(padded, searchKey, DIC_KEY_SIZE);
        number = key_number(padded, folds_case(dictType));
    }
    // The first entry at which the linear pass would stop.
    long low = 0, high = (long)image->numEntries;
    while (low < high) {
        long middle = low + (high - low) / 2;
        const char *key = image->entries[middle].key;
        int passes = japanese ? key_pair(key) < pair : key_number(key, folds_case(dictType)) < number;
        if (passes)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == (long)image->numEntries)
        return low - 1;
    return start_before(low, compare_key(searchKey, image->entries[low].key, japanese, dictType));
}

int search_index(DicLookupCall *call, const DicIndexImage *image, const char *word, const char *following, int mode,
                 int *stop)
{
    yrdic_engine *engine = call->engine;
    int japanese = has_japanese(word);

    char searchKey[DIC_KEY_SIZE + 1];
    size_t wordLength = strlen(word);
    if (wordLength > DIC_KEY_SIZE)
        wordLength = DIC_KEY_SIZE;
    memset(searchKey, ' ', DIC_KEY_SIZE);
    memcpy(searchKey, word, wordLength);
    searchKey[DIC_KEY_SIZE] = '\0';

    if (image->numEntries == 0)
        return DIC_FOUND_NOTHING;

    long start = find_start(image, searchKey, japanese);
    int previousResult = DIC_FOUND_NOTHING;
    int result = DIC_FOUND_NOTHING;
    // The modes of programs walk on to the end: only the scans stop them.
    const int walkAll = engine->mode != YRDIC_CLASSIC;
    for (int step = 0;; ++step) {
        long position = start + step;
        if (position >= (long)image->numEntries)
            break;
        if (step == DIC_MAX_WALK && !walkAll) {
            engine->cuts |= YRDIC_CUT_WALK;
            break;
        }
        if (position < 0)
            continue;
        const DicIndexEntry *entry = &image->entries[position];
        previousResult = scan_block(engine, image, word, following, entry->offset, entry->length,
                                    previousResult, mode, stop);
        if (previousResult != DIC_FOUND_NOTHING)
            result = previousResult;
        if (*stop == 1)
            break;
        if (call->entryCount >= call->maxEntries && !engine->recordOpen)
            break;
    }
    return result;
}
