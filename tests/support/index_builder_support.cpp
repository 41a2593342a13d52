#include "index_builder_support.h"

#include "dic_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>

#include "message_catcher.h"
#endif

namespace builder_test {

std::string index_bytes(char type, DosFileTime time, const std::string &path,
                        const std::vector<Entry> &entries)
{
    // The two Entry structs are distinct types with the same fields, so the entries are copied one
    // by one. The data offset stays at the fixture's default.
    std::vector<fixture::Entry> records;
    for (const Entry &entry : entries)
        records.push_back({entry.offset, entry.key, entry.length});
    return fixture::index_bytes(type, time, path, records);
}

std::optional<std::string> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty file gives an empty string.
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string &path, const std::string &bytes) { fixture::write_file(path, bytes); }

DosFileTime file_time(const std::string &path) { return fixture::file_time(path); }

void BuildTest::SetUp()
{
    static std::mt19937 random(std::random_device{}());
    std::filesystem::path path;
    do
        path = std::filesystem::temp_directory_path() / ("yrdic-build-" + std::to_string(random()));
    while (!std::filesystem::create_directory(path));
    dir = path.string();
    dic_default_engine()->build.pumpCounter = 0;
    dic_default_engine()->build.lastPercent = -1;
#ifdef _WIN32
    catcher = new MessageCatcher([this](const CaughtMessage &m) { messages.emplace_back(m.text, m.caption); });
#else
    DicHost host = {};
    host.context = this;
    host.message = [](void *context, DicWindow, const char *text, const char *caption) {
        static_cast<BuildTest *>(context)->messages.emplace_back(text, caption);
    };
    host.dialog_text = [](void *context, int control, const char *text) {
        static_cast<BuildTest *>(context)->dialogTexts.emplace_back(control, text);
    };
    host.cancel_requested = [](void *context) {
        BuildTest *test = static_cast<BuildTest *>(context);
        ++test->cancelCalls;
        return test->cancelAt && test->cancelCalls >= test->cancelAt ? 1 : 0;
    };
    DicSetHost(&host);
#endif
}

void BuildTest::TearDown()
{
#ifdef _WIN32
    delete catcher;
    catcher = nullptr;
#else
    DicSetHost(nullptr);
#endif
    plat_files = plat_default_files;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

int BuildTest::build(const std::string &text, int type, const std::string &indexName,
                     const std::string &dictName)
{
    write_file(file(dictName), text);
    return DicMakeIndex(nullptr, file(dictName).c_str(), file(indexName).c_str(), type);
}

std::vector<std::string> BuildTest::files() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives names in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> BuildTest::progress() const
{
    std::vector<std::string> texts;
    for (const auto &[control, text] : dialogTexts)
        if (control == 100)
            texts.push_back(text);
    return texts;
}

} // namespace builder_test
