// The first block of a walk, chosen by bisection where the image's keys are
// in order, against the linear pass over the keys, on arbitrary keys.
//
// Input: a type byte ("EFPST"[b % 5]), a count k, k search keys of six bytes
// (a NUL ends the word, and the key is filled with spaces from there, as a
// look-up makes it), then the entries of the image, twelve bytes each.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "lookup/index_search.h"
#include "readdic.h"
#include "wstr.h"

namespace {

// A search key as search_index makes it from a word.
void make_key(const uint8_t *bytes, char key[DIC_KEY_SIZE + 1])
{
    memset(key, ' ', DIC_KEY_SIZE);
    for (int i = 0; i < DIC_KEY_SIZE && bytes[i]; ++i)
        key[i] = static_cast<char>(bytes[i]);
    key[DIC_KEY_SIZE] = '\0';
}

void check(const DicIndexImage *image, const char *key)
{
    // A word whose Japanese text begins after its sixth byte gives a key
    // without any under the Japanese rule.
    for (int japanese = has_japanese(key); japanese <= 1; ++japanese)
        FUZZ_CHECK(find_start(image, key, japanese) == find_start_linear(image, key, japanese));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    char type = "EFPST"[data[0] % 5];
    size_t keys = data[1];
    const uint8_t *p = data + 2, *end = data + size;
    if (static_cast<size_t>(end - p) < keys * DIC_KEY_SIZE)
        return 0;
    const uint8_t *searchKeys = p;
    p += keys * DIC_KEY_SIZE;
    size_t entryBytes = static_cast<size_t>(end - p);

    // As the loader makes it: zero-filled, the entries after the header.
    DicIndexImage *image =
        static_cast<DicIndexImage *>(calloc(DIC_DATA_OFFSET + entryBytes + DIC_IMAGE_SLACK, 1));
    image->header.dictType = type;
    memcpy(image->entries, p, entryBytes);
    image->numEntries = static_cast<uint32_t>(entryBytes / DIC_ENTRY_SIZE);

    char key[DIC_KEY_SIZE + 1];
    for (size_t i = 0; i < keys; ++i) {
        make_key(searchKeys + i * DIC_KEY_SIZE, key);
        check(image, key);
    }
    // The entries' own keys, and the keys just below and above them.
    for (uint32_t i = 0; i < image->numEntries && i < 64; ++i) {
        uint8_t bytes[DIC_KEY_SIZE];
        memcpy(bytes, image->entries[i].key, DIC_KEY_SIZE);
        make_key(bytes, key);
        check(image, key);
        for (int delta : {-1, 1}) {
            uint8_t changed[DIC_KEY_SIZE];
            memcpy(changed, bytes, DIC_KEY_SIZE);
            changed[5] = static_cast<uint8_t>(changed[5] + delta);
            make_key(changed, key);
            check(image, key);
        }
    }
    free(image);
    return 0;
}
