#include "index_builder_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace builder_test {

static void put_le(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string index_bytes(char type, DosFileTime time, const std::string &path,
                        const std::vector<Entry> &entries)
{
    std::string out("YR DicIndex    \x1A", 16);
    put_le(out, 1024, 2);
    put_le(out, 11264, 4);
    out += type;
    put_le(out, time, 4);
    out.append(32, '\0');
    out += path;
    out.resize(1024, '\0');
    for (const Entry &entry : entries) {
        put_le(out, entry.offset, 4);
        out += entry.key;
        put_le(out, entry.length, 2);
    }
    return out;
}

std::optional<std::string> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

DosFileTime file_time(const std::string &path)
{
    FILE *f = plat_default_files.open(path.c_str(), "rb");
    DosFileTime time = 0;
    if (f) {
        plat_default_files.file_time(f, &time);
        plat_default_files.close(f);
    }
    return time;
}

void BuildTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "yrdic-build-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    DicState.pumpCounter = 0;
    DicState.lastPercent = -1;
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
}

void BuildTest::TearDown()
{
    DicSetHost(nullptr);
    plat_files = plat_default_files;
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
