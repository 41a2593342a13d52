// The index builder on arbitrary dictionary bytes, for each of the five
// types and for type values it must refuse.
//
// Input: one byte that chooses the type, then the dictionary file's bytes.
// A build that leaves its index must leave one that meets every invariant of
// the index format, that loads, and that a look-up can walk.
#include <cstring>

#include "fuzz_support.h"
#include "engine.h"
#include "readdic.h"

namespace {

const char dictPath[] = FUZZ_DIR "d.txt";
const char indexPath[] = FUZZ_DIR "d.YRI";
const char logPath[] = FUZZ_DIR "YMKDIC.LOG";
const char tempPath[] = FUZZ_DIR "d.YRI.tmp";

// Values that hold no type letter: lower case, none, and an int whose low
// byte alone would read as E.
const int strayTypes[] = {'e', 0, 'X', -1, 'E' + 256, 0xC5};

int choose_type(uint8_t selector)
{
    if (selector < 0xF0)
        return "EFPST"[selector % 5];
    return strayTypes[selector % (sizeof strayTypes / sizeof *strayTypes)];
}

bool is_type_letter(int type) { return type && strchr("EFPST", type) && type < 256; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz_setup();
    memfs_clear();
    int dictType = choose_type(data[0]);
    memfs_put(dictPath, data + 1, size - 1);

    fuzz_reset_messages();
    int result = DicMakeIndex(nullptr, dictPath, indexPath, dictType);
    FUZZ_CHECK(memfs_open_files() == 0);
    FUZZ_CHECK(fuzz_messages() == 1);
    FUZZ_CHECK(dic_default_engine()->host.progressDialog == nullptr);
    FUZZ_CHECK(memfs_get(tempPath) == nullptr);

    const std::string *index = memfs_get(indexPath);
    if (!is_type_letter(dictType)) {
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(index == nullptr);
        return 0;
    }
    FUZZ_CHECK(result == 1);
    if (!index) {
        FUZZ_CHECK(memfs_get(logPath) != nullptr);
        return 0;
    }
    check_index_invariants(*index, static_cast<char>(dictType), dictPath, *memfs_get(dictPath));

    // What a build leaves must load without a message and be walked.
    DicSettings settings = {};
    settings.dictPath[0] = dictPath;
    settings.enabled[0] = 1;
    static char text[YRDIC_RESULT_MAX];
    fuzz_reset_messages();
    FUZZ_CHECK(DicStart("", "", 0, 0, 0, 100, text, &settings) == 1);
    FUZZ_CHECK(settings.indexOk == 1);
    FUZZ_CHECK(fuzz_messages() == 0);
    FUZZ_CHECK(memfs_open_files() == 0);
    EndDictionary();
    return 0;
}
