// The load failures of an index as the user meets them: real message boxes
// with the library's caption and the failure's text, owned by the last
// active popup of the host's owner window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine.h"
#include "index/index_loader.h"
#include "message_catcher.h"
#include "readdic.h"

namespace {

HINSTANCE self() { return GetModuleHandleA(nullptr); }

// Owns one visible popup window for the length of a scope. A copy would destroy the handle twice,
// so pass it by handle. Windows declared later go first, which destroys an owned popup before its
// owner.
struct Window {
    HWND handle;
    explicit Window(HWND owner = nullptr)
        : handle(CreateWindowExA(0, "static", "window", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                 owner, nullptr, self(), nullptr))
    {
    }
    ~Window() { DestroyWindow(handle); }
};

// Resolves the name against the current directory without asking whether the file exists, so it
// must be called after the scratch directory has been made current.
std::string full_path(const char *name)
{
    char path[MAX_PATH];
    DWORD n = GetFullPathNameA(name, sizeof path, path, nullptr);
    return std::string(path, n);
}

// A failed ASSERT leaves only this helper; the calling test goes on, with the failure recorded.
void write_file(const std::string &path, const std::string &bytes)
{
    FILE *file = plat_files.open(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(plat_files.write(bytes.data(), bytes.size(), file), bytes.size());
    EXPECT_EQ(plat_files.close(file), 0);
}

// Gives 0 when the file cannot be opened.
DosFileTime file_time(const std::string &path)
{
    FILE *file = plat_files.open(path.c_str(), "rb");
    DosFileTime time = 0;
    if (file) {
        plat_files.file_time(file, &time);
        plat_files.close(file);
    }
    return time;
}

// An index of one block over dictPath, as the builder lays it out.
std::string index_bytes(const std::string &dictPath, DosFileTime dictTime)
{
    DicIndexHeader header;
    // Zeroing the header first also supplies the NUL after the path, which is copied without one.
    memset(&header, 0, sizeof header);
    memcpy(header.magic, dic_magic, DIC_MAGIC_SIZE);
    header.dataOffset = DIC_DATA_OFFSET;
    header.blockThreshold = DIC_BLOCK_THRESHOLD;
    header.dictType = 'E';
    header.dictTime = dictTime;
    memcpy(header.dictPath, dictPath.data(), dictPath.size());
    std::string bytes(reinterpret_cast<const char *>(&header), sizeof header);
    // Pads the header with zeros up to the place that dataOffset names, so the entry appended next
    // starts exactly there.
    bytes.resize(DIC_DATA_OFFSET, '\0');
    // The key is six characters filled up with spaces and has no terminator.
    DicIndexEntry entry = {0, {'t', 'a', 'k', 'e', ' ', ' '}, 12};
    bytes.append(reinterpret_cast<const char *>(&entry), sizeof entry);
    return bytes;
}

// A scratch directory made current for the test; the host's own folder is
// searched first, so every index is named by its full path but one.
class IndexLoaderHost : public testing::Test {
protected:
    void SetUp() override
    {
        GetCurrentDirectoryA(sizeof previous, previous);
        CreateDirectoryA("index_loader_host.tmp", nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA("index_loader_host.tmp"));
        dictPath = full_path("dict.txt");
        indexPath = full_path("dict.YRI");
        write_file(dictPath, "\x81\xA1take : A\r\n"); // "■take : A\r\n"
        dictTime = file_time(dictPath);
    }

    // The directory can be removed only when it is empty and no longer current, so the files go
    // first and the old directory comes back before the removal.
    void TearDown() override
    {
        // A loaded index is released with free; after a failed load slot is null, which free
        // accepts.
        free(slot);
        slot = nullptr;
        DeleteFileA(dictPath.c_str());
        DeleteFileA(indexPath.c_str());
        SetCurrentDirectoryA(previous);
        RemoveDirectoryA("index_loader_host.tmp");
    }

    char previous[MAX_PATH];
    std::string dictPath, indexPath;
    DosFileTime dictTime = 0;
    DicIndexImage *slot = nullptr;
};

const std::string unusable = " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"; // " を使用できません"
const std::string damaged = " \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // " が壊れています"
const std::string updated = " \x82\xAA\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"; // " が更新されています\nインデックスを作り直して下さい"

TEST_F(IndexLoaderHost, FailuresReachTheUserAsMessageBoxes)
{
    Window host;
    Window popup(host.handle);
    SetActiveWindow(popup.handle);
    ASSERT_EQ(GetLastActivePopup(host.handle), popup.handle);
    dic_default_engine()->lookup.activeSettings = {};
    dic_default_engine()->lookup.activeSettings.owner = host.handle;

    std::string good = index_bytes(dictPath, dictTime);
    std::string badMagic = good;
    badMagic[15] = 0x1B;
    struct {
        const char *what;
        const char *name;  // null: the full index path
        std::string bytes;
        std::string text;
    } cases[] = {
        {"index missing", "none-such.YRI", "", "none-such.YRI" + unusable},
        {"index damaged", nullptr, badMagic, indexPath + damaged},
        {"dictionary saved again", nullptr, index_bytes(dictPath, dictTime ^ 2),
         dictPath + updated},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.name)
            write_file(indexPath, c.bytes);
        MessageCatcher catcher;
        EXPECT_EQ(load_index(dic_default_engine(), c.name ? c.name : indexPath.c_str(), &slot), 0);
        EXPECT_EQ(slot, nullptr);
        ASSERT_EQ(catcher.messages().size(), 1u);
        EXPECT_EQ(catcher.messages()[0].text, c.text);
        EXPECT_EQ(catcher.messages()[0].caption, "\x83\x8B\x83\x4E\x83\x56\x83\x49"); // "ルクシオ"
        EXPECT_EQ(catcher.messages()[0].owner, popup.handle);
    }

    // A sound index loads without a word to the user.
    write_file(indexPath, good);
    MessageCatcher catcher;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    EXPECT_TRUE(catcher.messages().empty());
}

TEST_F(IndexLoaderHost, OwnerWithoutPopupsOwnsTheBox)
{
    Window host;
    dic_default_engine()->lookup.activeSettings = {};
    dic_default_engine()->lookup.activeSettings.owner = host.handle;
    MessageCatcher catcher;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 0);
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(catcher.messages()[0].text, indexPath + unusable);
    EXPECT_EQ(catcher.messages()[0].owner, host.handle);
}

}  // namespace
