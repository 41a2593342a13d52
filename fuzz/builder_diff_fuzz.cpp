// The index builder against its plain steps: for arbitrary dictionary bytes
// and each of the five types, the index, the log, the report and the
// progress texts of a build must equal those of the reference, byte for byte.
//
// Input: one byte that chooses the type, then the dictionary file's bytes.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "engine.h"
#include "readdic.h"
#include "reference_builder.h"

namespace {

const char dictPath[] = FUZZ_DIR "d.txt";
const char indexPath[] = FUZZ_DIR "d.YRI";
const char logPath[] = FUZZ_DIR "YMKDIC.LOG";

std::vector<std::string> messages;
std::vector<std::string> progress;

void record_message(void *, DicWindow, const char *text, const char *) { messages.push_back(text); }

void record_dialog_text(void *, int control, const char *text)
{
    if (control == 100)
        progress.push_back(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz_setup();
    DicHost host = {};
    host.message = record_message;
    host.dialog_text = record_dialog_text;
    DicSetHost(&host);
    memfs_clear();
    messages.clear();
    progress.clear();

    const int dictType = "EFPST"[data[0] % 5];
    const std::string dictionary(reinterpret_cast<const char *>(data + 1), size - 1);
    memfs_put(dictPath, dictionary);
    const int lastPercent = dic_default_engine()->build.lastPercent;
    ReferenceBuild expected = reference_build_index(dictionary, dictType, dictPath, dictPath,
                                                    fuzz_file_time, indexPath, lastPercent);

    FUZZ_CHECK(DicMakeIndex(nullptr, dictPath, indexPath, dictType) == 1);
    FUZZ_CHECK(memfs_open_files() == 0);
    FUZZ_CHECK(messages.size() == 1);
    FUZZ_CHECK(messages[0] == expected.message);
    FUZZ_CHECK(progress == expected.progress);
    FUZZ_CHECK(dic_default_engine()->build.lastPercent == expected.lastPercent);

    const std::string *index = memfs_get(indexPath);
    FUZZ_CHECK((index != nullptr) == expected.indexKept);
    if (index)
        FUZZ_CHECK(*index == expected.index);
    const std::string *log = memfs_get(logPath);
    FUZZ_CHECK((log != nullptr) == expected.logKept);
    if (log)
        FUZZ_CHECK(*log == expected.log);
    return 0;
}
