/*
 * Runs each build test in a temporary directory of its own and records what the library reports.
 * SetUp resets the engine values that outlive a build and installs the recording, through host
 * callbacks or, on Windows, a hook on message boxes. A call of build then writes a dictionary and
 * runs DicMakeIndex on it, and TearDown removes the recording and the directory. The free
 * functions compose the bytes an index should hold and read back what was written.
 */
#include "index_builder_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace builder_test {

#ifdef _WIN32
// The message boxes of the library, caught on this thread and closed with OK.
static BuildTest *current;
static HHOOK boxHook;

static LRESULT CALLBACK catch_box(int code, WPARAM wParam, LPARAM lParam)
{
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[16] = "";
    // The class #32770 fits dialogs in general; the text control with id 0xFFFF tells a message
    // box from the others.
    if (code == HCBT_ACTIVATE && current && GetClassNameA(box, className, sizeof className) &&
        !strcmp(className, "#32770") && GetDlgItem(box, 0xFFFF)) {
        char text[4096] = "", caption[256] = "";
        GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
        GetWindowTextA(box, caption, sizeof caption);
        current->messages.emplace_back(text, caption);
        // Posted, not sent, so that the box finishes activating before OK closes it.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}
#endif

static void put_le(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The header is 16 + 2 + 4 + 1 + 4 + 32 = 59 bytes and the path, filled with NULs to 1024. An
// entry's key goes in as it stands, so callers pass it already filled with spaces to six bytes.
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
    // Uses the default table, so faults that a test puts into plat_files do not reach it. A file
    // that does not open gives 0.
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
    static std::mt19937 random(std::random_device{}());
    std::filesystem::path path;
    do
        path = std::filesystem::temp_directory_path() / ("yrdic-build-" + std::to_string(random()));
    while (!std::filesystem::create_directory(path));
    dir = path.string();
    // Both values carry over from build to build, so a test would otherwise depend on the one
    // before it. No percentage equals -1, so the first one counts as a change.
    dic_default_engine()->pumpCounter = 0;
    dic_default_engine()->lastPercent = -1;
#ifdef _WIN32
    current = this;
    boxHook = SetWindowsHookExA(WH_CBT, catch_box, nullptr, GetCurrentThreadId());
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
        // With cancelAt 0 the answer stays 0; otherwise call number cancelAt and those after it
        // ask to cancel.
        return test->cancelAt && test->cancelCalls >= test->cancelAt ? 1 : 0;
    };
    DicSetHost(&host);
#endif
}

void BuildTest::TearDown()
{
#ifdef _WIN32
    UnhookWindowsHookEx(boxHook);
    current = nullptr;
#else
    // The host's context points to this object, so the host goes before the object does.
    DicSetHost(nullptr);
#endif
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
    // Directory order is unspecified. By bytes, capitals come first: YMKDIC.LOG, d.YRI, d.txt.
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
