// load_index and check_dictionary_time over hand-made index files. The
// messages are caught through the host's callback, so this runs off Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "index/index_loader.h"

namespace {

const std::string unusable = " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"; // " を使用できません"
const std::string damaged = " \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // " が壊れています"
const std::string updated = " \x82\xAA\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"; // " が更新されています\nインデックスを作り直して下さい"

// Stands in as a window handle and is never dereferenced here; only_message compares it to show
// that the owner set in the settings reaches the callback.
DicWindow const fakeOwner = reinterpret_cast<DicWindow>(0x1234);

class IndexLoader : public testing::Test {
protected:
    void SetUp() override
    {
        dic_default_engine()->lookup.activeSettings = {};
        dic_default_engine()->lookup.activeSettings.owner = fakeOwner;
        fixture::write_file(dictPath, "\x81\xA1take : A\r\n\x81\xA1taken : B\r\n"); // "■take : A\r\n■taken : B\r\n"
        dictTime = fixture::file_time(dictPath);
    }

    // The slot owns its image as one malloc block, so a plain free releases it; after a failed
    // load the slot is null and free does nothing.
    void TearDown() override { free(slot); }

    // Reads dictTime at the time of the call, so a test that changes the dictionary must refresh
    // dictTime before it builds a matching index.
    std::string index(const std::vector<fixture::Entry> &entries = twoEntries,
                      uint16_t dataOffset = DIC_DATA_OFFSET)
    {
        return fixture::index_bytes('E', dictTime, dictPath, entries, dataOffset);
    }

    // The one message shown, or a failure when there is not exactly one.
    std::string only_message(const fixture::MessageTap &tap)
    {
        EXPECT_EQ(tap.messages.size(), 1u);
        if (tap.messages.empty())
            return "";
        EXPECT_EQ(tap.messages[0].owner, fakeOwner);
        EXPECT_EQ(tap.messages[0].caption, "\x83\x8B\x83\x4E\x83\x56\x83\x49"); // "ルクシオ"
        return tap.messages[0].text;
    }

    // A slot that holds the image of another index, which a failure must drop.
    void fill_slot()
    {
        // Another path is used so that the image in the slot cannot count as a cached copy of
        // indexPath. Call this before creating the test's own tap, so that the setup load is not
        // part of what that tap records.
        fixture::write_file(otherPath, index());
        fixture::MessageTap quiet;
        ASSERT_EQ(load_index(dic_default_engine(), otherPath.c_str(), &slot), 1);
    }

    static const std::vector<fixture::Entry> twoEntries;
    fixture::TempDir dir;
    std::string dictPath = dir.file("dict.txt");
    std::string indexPath = dir.file("dict.YRI");
    std::string otherPath = dir.file("other.YRI");
    DosFileTime dictTime = 0;
    DicIndexImage *slot = nullptr;
};

// Each entry is offset, key and length. The second block begins where the first ends, at 0 + 12 =
// 12; the lengths fit the two dictionary lines with ■ taken as two bytes: 2 + 8 + 2 = 12, and one
// more for "taken".
const std::vector<fixture::Entry> IndexLoader::twoEntries = {{0, "take", 12}, {12, "taken", 13}};

TEST_F(IndexLoader, LoadsTheImage)
{
    std::string bytes = index();
    fixture::write_file(indexPath, bytes);
    // Moves the index's time away from the dictionary's. Both files were just written and could
    // carry the same time, and then the checks below could not tell which of the two was stored in
    // indexTime.
    fixture::shift_mtime(indexPath, -20);
    fixture::MessageTap tap;
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    EXPECT_TRUE(tap.messages.empty());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(memcmp(&slot->header, bytes.data(), DIC_HEADER_SIZE), 0);
    EXPECT_STREQ(slot->indexPath, indexPath.c_str());
    EXPECT_EQ(uint32_t(slot->indexTime), fixture::file_time(indexPath));
    EXPECT_NE(uint32_t(slot->indexTime), dictTime);
    ASSERT_EQ(uint32_t(slot->numEntries), 2u);
    // Two entries of 12 bytes each are compared with the file's bytes from the data offset on.
    EXPECT_EQ(memcmp(slot->entries, bytes.data() + DIC_DATA_OFFSET, 24), 0);
    EXPECT_EQ(uint32_t(slot->entries[1].offset), 12u);
    EXPECT_EQ(int(slot->entries[1].length), 13);
    // The path field is zero behind its NUL.
    for (size_t i = indexPath.size(); i < DIC_PATH_FIELD; ++i)
        ASSERT_EQ(slot->indexPath[i], '\0');
}

TEST_F(IndexLoader, AcceptedLayouts)
{
    // The number of entries follows from the bytes behind the data offset, divided by 12 and
    // rounded down: 24 + 5 = 29 bytes still give 2. With offset 256 the rest of the header is
    // counted as entries too, which makes 6. Offsets 256 and 4095 are the two ends of the accepted
    // range.
    struct {
        const char *what;
        std::string bytes;
        uint32_t numEntries;
    } cases[] = {
        {"data offset 256, inside the header", index(twoEntries, 256), 6},
        {"data offset 4095", index(twoEntries, 4095), 2},
        {"no entries", index({}), 0},
        {"a remainder of five bytes", index() + "12345", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::write_file(indexPath, c.bytes);
        // The cases share one path and may share one file time, so a kept image could be reused in
        // place of the new bytes. Setting the slot to null also prevents a second free.
        free(slot);
        slot = nullptr;
        fixture::MessageTap tap;
        ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
        EXPECT_TRUE(tap.messages.empty());
        EXPECT_EQ(uint32_t(slot->numEntries), c.numEntries);
        if (c.numEntries) {
            EXPECT_EQ(uint32_t(slot->entries[1].offset), 12u);
        }
    }
}

TEST_F(IndexLoader, EachFailureShowsOneMessage)
{
    std::string good = index();
    // Overwrites bytes in place, so the file keeps its size and a case fails for the changed field
    // alone.
    auto with = [&](size_t at, const std::string &bytes) {
        std::string changed = good;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    std::string gone = dir.file("gone.txt");
    // The data offset is two bytes at 16, low byte first: FF 00 is 255 and 00 10 is 4096, each one
    // step outside the accepted range. Those strings get an explicit length because they contain a
    // NUL. The cases with two faults fix the order of checks: a missing dictionary is reported
    // before a bad type. A time that differs by 1 is already refused.
    struct {
        const char *what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"magic's last byte", with(15, "\x1B"), indexPath + damaged},
        {"shorter than the magic", good.substr(0, 10), indexPath + damaged},
        {"data offset missing", good.substr(0, 17), indexPath + damaged},
        {"data offset 255", with(16, std::string("\xFF\x00", 2)), indexPath + damaged},
        {"data offset 4096", with(16, std::string("\x00\x10", 2)), indexPath + damaged},
        {"shorter than the header", good.substr(0, 300), indexPath + damaged},
        {"dictionary path without NUL", with(59, std::string(DIC_PATH_FIELD, 'a')),
         indexPath + damaged},
        {"dictionary missing", fixture::index_bytes('E', dictTime, gone, twoEntries),
         gone + unusable},
        {"dictionary time differs", fixture::index_bytes('E', dictTime + 1, dictPath, twoEntries),
         dictPath + updated},
        {"lower-case type", with(22, "e"), indexPath + damaged},
        {"ends before the data offset", good.substr(0, 1000), indexPath + damaged},
        {"bad type, dictionary missing", fixture::index_bytes('e', dictTime, gone, twoEntries),
         gone + unusable},
        {"bad magic, bad type", with(22, "e").replace(0, 1, "X"), indexPath + damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, since the previous failure left the slot null and the check for
        // a dropped image would then prove nothing.
        fill_slot();
        fixture::write_file(indexPath, c.bytes);
        fixture::MessageTap tap;
        EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(only_message(tap), c.message);
    }
}

TEST_F(IndexLoader, MissingIndexNamesThePathAsGiven)
{
    // The second name is relative. When the index is not found, the message repeats it unresolved,
    // unlike the messages for an index that was found and then refused.
    for (std::string path : {dir.file("none.YRI"), std::string("none-such-index.YRI")}) {
        SCOPED_TRACE(path);
        fill_slot();
        fixture::MessageTap tap;
        EXPECT_EQ(load_index(dic_default_engine(), path.c_str(), &slot), 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(only_message(tap), path + unusable);
    }
}

TEST_F(IndexLoader, RelativeNameIsResolved)
{
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Taken from current_path after the change and not from dir.path(), as the system may spell
    // the same directory differently, for example when a symbolic link is part of it.
    std::string resolved = (std::filesystem::current_path() / "dict.YRI").string();
    fixture::write_file(indexPath, index());
    EXPECT_EQ(load_index(dic_default_engine(), "dict.YRI", &slot), 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->indexPath, resolved.c_str());

    // Cutting the file to 100 bytes makes it damaged, and the shifted time keeps the image already
    // in the slot from being reused. The message now has to name the resolved path.
    fixture::write_file(indexPath, index().substr(0, 100));
    fixture::shift_mtime(indexPath, 10);
    fixture::MessageTap tap;
    EXPECT_EQ(load_index(dic_default_engine(), "dict.YRI", &slot), 0);
    EXPECT_EQ(only_message(tap), resolved + damaged);
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(previous);
}

TEST_F(IndexLoader, PathsLongerThanTheirFieldsAreRefused)
{
    // Directories that bring the full path of the index to a given length.
    auto long_path = [&](size_t length) {
        std::string path = dir.path() + "/";
        // Each round adds 151 characters while more than 200 are left, so 50 to 200 remain for the
        // file name, which keeps it within the usual limit of 255. With 210 left, one round leaves
        // 59: 54 times n plus the five of "x.YRI". The subtraction is unsigned, so length must
        // exceed the starting path by at least 5.
        while (length - path.size() > 200) {
            path += std::string(150, 'd') + "/";
            std::filesystem::create_directories(path);
        }
        path += std::string(length - path.size() - 5, 'n') + "x.YRI";
        fixture::write_file(path, index());
        return path;
    };
    // A path field holds DIC_PATH_FIELD - 1 characters and a NUL, so one character more is
    // refused. The field named gives how much of the path the message shows: all of it up to
    // DIC_SEARCH_BUFFER - 1 characters, and a cut copy beyond that.
    struct {
        size_t length;
        int loads;
        size_t named;
    } cases[] = {
        {DIC_PATH_FIELD - 1, 1, 0},
        {DIC_PATH_FIELD, 0, DIC_PATH_FIELD},
        {DIC_SEARCH_BUFFER - 1, 0, DIC_SEARCH_BUFFER - 1},
        {DIC_SEARCH_BUFFER + 20, 0, DIC_SEARCH_BUFFER - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        std::string path = long_path(c.length);
        fill_slot();
        fixture::MessageTap tap;
        EXPECT_EQ(load_index(dic_default_engine(), path.c_str(), &slot), c.loads);
        if (c.loads) {
            EXPECT_TRUE(tap.messages.empty());
            EXPECT_STREQ(slot->indexPath, path.c_str());
        } else {
            EXPECT_EQ(slot, nullptr);
            EXPECT_EQ(only_message(tap), path.substr(0, c.named) + unusable);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define YRDIC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test has its own #if because a compiler without __has_feature could not parse the call
// inside a combined condition.
#define YRDIC_ASAN 1
#endif
#endif

TEST_F(IndexLoader, NoMemoryShowsNothing)
{
#ifdef YRDIC_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not return null";
#endif
    fill_slot();
    fixture::write_file(indexPath, index());
    fixture::FileTap files;
    // Reports a size that just fits: adding the slack gives LONG_MAX without overflow, a request
    // malloc cannot meet. The old image must still be dropped.
    plat_files.size = [](FILE *) { return LONG_MAX - DIC_IMAGE_SLACK; };
    fixture::MessageTap tap;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 0);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(tap.messages.empty());
}

TEST_F(IndexLoader, CachedImageIsReused)
{
    fixture::write_file(indexPath, index());
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    // The second load must return this same pointer, which shows that nothing was allocated anew.
    DicIndexImage *first = slot;

    // The taps start after the first load, so they record the second call alone. It still opens
    // the dictionary, whose time is checked even when the image is reused.
    fixture::FileTap files;
    fixture::MessageTap tap;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    EXPECT_EQ(slot, first);
    // The search gives the index's time: only the dictionary is opened.
    EXPECT_EQ(files.bytesRead, 0u);
    EXPECT_EQ(files.opened, (std::vector<std::string>{dictPath}));
    EXPECT_TRUE(tap.messages.empty());
}

TEST_F(IndexLoader, RewrittenIndexIsReloaded)
{
    fixture::write_file(indexPath, index());
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    fixture::write_file(indexPath, index({{0, "take", 25}}));
    // Without a new time the rewritten file could look unchanged, and the old image with two
    // entries would be kept.
    fixture::shift_mtime(indexPath, 10);
    fixture::MessageTap tap;
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    EXPECT_EQ(uint32_t(slot->numEntries), 1u);
    EXPECT_EQ(int(slot->entries[0].length), 25);
    EXPECT_TRUE(tap.messages.empty());
}

TEST_F(IndexLoader, SavedDictionaryIsRefusedUntilTheIndexIsRebuilt)
{
    fixture::write_file(indexPath, index());
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    fixture::shift_mtime(dictPath, 10);
    // The first round starts with a cached image, the second with a null slot and a fresh read of
    // the index. Both must refuse and show the same message.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        fixture::MessageTap tap;
        EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(only_message(tap), dictPath + updated);
    }
    // index() stores dictTime, so the new time has to be read before the index is rebuilt.
    dictTime = fixture::file_time(dictPath);
    fixture::write_file(indexPath, index());
    fixture::MessageTap tap;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    EXPECT_TRUE(tap.messages.empty());
}

TEST_F(IndexLoader, CachedImageWhoseDictionaryIsGone)
{
    fixture::write_file(indexPath, index());
    ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 1);
    // The index is unchanged and its image still cached, so the failure comes from looking at the
    // dictionary again.
    std::filesystem::remove(dictPath);
    fixture::MessageTap tap;
    EXPECT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &slot), 0);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(only_message(tap), dictPath + unusable);
}

TEST_F(IndexLoader, CheckDictionaryTime)
{
    fixture::MessageTap tap;
    EXPECT_EQ(check_dictionary_time(dic_default_engine(), dictPath.c_str(), dictTime), 1);
    EXPECT_TRUE(tap.messages.empty());
    // Flipping one bit gives a different time, which is enough for a refusal. The accepted call
    // before it showed nothing, so the tap holds just the message of this one.
    EXPECT_EQ(check_dictionary_time(dic_default_engine(), dictPath.c_str(), dictTime ^ 2), 0);
    EXPECT_EQ(only_message(tap), dictPath + updated);
}

}  // namespace
#endif
