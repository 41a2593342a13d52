// The index loader and look-ups on arbitrary index bytes, beside valid
// dictionaries.
//
// Input: the bytes of the index file. The sample dictionaries and the test
// fixtures stand in FUZZ_DIR under their own names, with the time that every
// in-memory file has, so an index whose header names one of them reaches the
// block walk and the scanner with whatever entries it holds.
#include <cstring>
#include <dirent.h>

#include "fuzz_support.h"
#include "readdic.h"

namespace {

const char slotPath[] = FUZZ_DIR "x.txt";
const char indexPath[] = FUZZ_DIR "x.YRI";

// Puts every file of directory (up to 1 MiB each) into FUZZ_DIR.
void load_directory(const char *directory)
{
    DIR *dir = opendir(directory);
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string content = read_real_file(std::string(directory) + "/" + entry->d_name);
        if (!content.empty() && content.size() <= (1 << 20))
            memfs_put(std::string(FUZZ_DIR) + entry->d_name, content);
    }
    closedir(dir);
}

struct LookUp {
    const char *word;
    const char *following;
    int inflect, matchPhrases, prefixFallback, maxEntries;
};

const LookUp lookUps[] = {
    {"take", "off", 1, 0, 1, 100},
    {"\x93\xfa\x96\x7b\x8c\xea\x82\xf0", "", 0, 1, 0, 100}, // 日本語を
    {"", "", 0, 0, 1, 1000},
};

// One look-up in slot 0; the index loads or fails with exactly one message.
void look_up(const LookUp &l)
{
    static char text[YRDIC_RESULT_MAX];
    DicSettings settings = {};
    settings.dictPath[0] = slotPath;
    settings.enabled[0] = 1;
    settings.inflect[0] = l.inflect;
    settings.matchPhrases = l.matchPhrases;
    settings.prefixFallback = l.prefixFallback;
    fuzz_reset_messages();
    int result = DicStart(l.word, l.following, 0, 0, 0, l.maxEntries, text, &settings);
    FUZZ_CHECK(memfs_open_files() == 0);
    FUZZ_CHECK(result == settings.indexOk);
    FUZZ_CHECK(fuzz_messages() == (settings.indexOk ? 0 : 1));
    FUZZ_CHECK(strlen(text) < YRDIC_RESULT_MAX);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_setup();
    load_directory(YRDIC_SAMPLES);
    load_directory(YRDIC_FIXTURES);
    for (char type : std::string("EFPST"))
        memfs_put(std::string(FUZZ_DIR "big-") + type + ".txt", synthetic_dictionary(type));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memfs_put(indexPath, data, size);

    // The second and third look-ups meet the image in the cache.
    for (const LookUp &l : lookUps)
        look_up(l);
    EndDictionary();
    return 0;
}
