// Splitting and joining paths that hold Shift-JIS names.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "wfnsplit.h"

namespace {

struct Parts {
    char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART], extension[WFN_PART];
};

Parts split(const std::string &path, int *result = nullptr)
{
    Parts p;
    std::memset(&p, 'x', sizeof p);
    int r = split_path(path.c_str(), p.drive, p.directory, p.name, p.extension);
    if (result)
        *result = r;
    return p;
}

struct SplitCase {
    const char *path, *drive, *directory, *name, *extension;
};

const SplitCase split_cases[] = {
    {"C:\\dic\\eiwa.txt", "C:", "\\dic\\", "eiwa", ".txt"},
    {"eiwa.txt", "", "", "eiwa", ".txt"},
    {"C:eiwa", "C:", "", "eiwa", ""},
    {"D:/dic/sub\\eiwa.dic.txt", "D:", "/dic/sub\\", "eiwa.dic", ".txt"},
    {"C:\\dic\\.eiwa", "C:", "\\dic\\", ".eiwa", ""},
    {"C:\\dic.d\\eiwa", "C:", "\\dic.d\\", "eiwa", ""},
    {"C:\\\x95\x5C\\eiwa.txt", "C:", "\\\x95\x5C\\", "eiwa", ".txt"},   // C:\表\eiwa.txt
    {"C:\\dic\\eiwa.txt   ", "C:", "\\dic\\", "eiwa", ".txt"},
    // 0x5C as a trail byte is no separator.
    {"\\\x95\x5C", "", "\\", "\x95\x5C", ""},                           // \表
    {"\x83\x5C.txt", "", "", "\x83\x5C", ".txt"},                       // ソ.txt
    {"a\\\x81\x5C", "", "a\\", "\x81\x5C", ""},                         // a\＼
    {"\x95\x5C\\\x83\x5C\\x", "", "\x95\x5C\\\x83\x5C\\", "x", ""},     // 表\ソ\x
    // A lead byte right before the terminator stays in the name.
    {"C:\\dic\\x\x81", "C:", "\\dic\\", "x\x81", ""},
    // Slashes only; the later of slash and backslash wins.
    {"/usr/dic/eiwa.txt", "", "/usr/dic/", "eiwa", ".txt"},
    {"a\\b/c", "", "a\\b/", "c", ""},
    {"a/b\\c", "", "a/b\\", "c", ""},
    // A slash is never a trail byte, so it separates even after a lone lead byte.
    {"\x81/x", "", "\x81/", "x", ""},
    // Periods: leading ones belong to the name, the last one begins the extension.
    {"..", "", "", "..", ""},
    {"dic\\..", "", "dic\\", "..", ""},
    {"..eiwa.txt", "", "", "..eiwa", ".txt"},
    {"eiwa.", "", "", "eiwa", "."},
    {"a.b.c", "", "", "a.b", ".c"},
    // Only trailing spaces go; leading spaces and tabs stay.
    {" eiwa.txt\t ", "", "", " eiwa", ".txt\t"},
    {"   ", "", "", "", ""},
    {"", "", "", "", ""},
    // The drive is any first byte before a colon.
    {"C:", "C:", "", "", ""},
    {"1:x", "1:", "", "x", ""},
    {":x", "", "", ":x", ""},
    {"C", "", "", "C", ""},
    {"C:\\", "C:", "\\", "", ""},
};

TEST(WfnsplitSplit, Table)
{
    for (const SplitCase &c : split_cases) {
        SCOPED_TRACE(c.path);
        int result = 0;
        Parts p = split(c.path, &result);
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(p.drive, c.drive);
        EXPECT_STREQ(p.directory, c.directory);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_STREQ(p.extension, c.extension);
    }
}

TEST(WfnsplitSplit, OnlyRequestedPartsAreWritten)
{
    char drive[WFN_DRIVE], directory[WFN_PART] = "old";
    EXPECT_EQ(split_path("C:\\dic\\eiwa.txt", drive, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(drive, "C:");
    EXPECT_EQ(split_path("eiwa", nullptr, directory, nullptr, nullptr), 1);
    EXPECT_STREQ(directory, "");
}

// The longest input is 271 bytes; each part is cut to 255 bytes and no output
// is written beyond its buffer.
TEST(WfnsplitSplit, LongInputs)
{
    const std::string dir260 = "\\" + std::string(258, 'd') + "\\";
    struct {
        std::string path;
        int result;
        std::string directory, name, extension;
    } cases[] = {
        {std::string(271, 'n'), 1, "", std::string(255, 'n'), ""},
        {dir260 + "e.txt", 1, dir260.substr(0, 255), "e", ".txt"},
        {"a." + std::string(269, 'x'), 1, "", "a", "." + std::string(254, 'x')},
        // Trailing spaces count towards the limit before they are dropped.
        {std::string(270, 'n') + "  ", 0, "", "", ""},
        {std::string(272, 'n'), 0, "", "", ""},
        {"C:\\" + std::string(5000, 'n'), 0, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.size());
        struct {
            char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART], extension[WFN_PART];
            char guard[16];
        } out;
        std::memset(&out, 'x', sizeof out);
        EXPECT_EQ(split_path(c.path.c_str(), out.drive, out.directory, out.name, out.extension),
                  c.result);
        EXPECT_STREQ(out.directory, c.directory.c_str());
        EXPECT_STREQ(out.name, c.name.c_str());
        EXPECT_STREQ(out.extension, c.extension.c_str());
        EXPECT_EQ(std::string(out.guard, sizeof out.guard), std::string(16, 'x'));
    }
}

struct JoinCase {
    const char *drive, *directory, *name, *extension, *out;
};

const JoinCase join_cases[] = {
    {"C:", "\\dic\\", "eiwa", ".YRI", "C:\\dic\\eiwa.YRI"},
    {"C", "\\dic", "eiwa", "YRI", "C:\\dic\\eiwa.YRI"},
    {"c:whatever", "", "eiwa", "", "c:eiwa"},
    {nullptr, nullptr, nullptr, nullptr, ""},
    {"", "", "", "", ""},
    {nullptr, "dic", nullptr, nullptr, "dic\\"},
    {nullptr, nullptr, nullptr, ".LOG", ".LOG"},
    {nullptr, "/dic/", "eiwa", ".txt", "/dic/eiwa.txt"},
    // A trail byte 0x5C ends no directory: 表 (0x95 0x5C), ＼ (0x81 0x5C).
    {nullptr, "\\\x95\x5C", "eiwa", nullptr, "\\\x95\x5C\\eiwa"},
    {nullptr, "\x81\x5C", "eiwa", nullptr, "\x81\x5C\\eiwa"},
    {nullptr, "\x95\x5C\\", "eiwa", nullptr, "\x95\x5C\\eiwa"},
    // After a single-byte katakana the backslash is a separator.
    {nullptr, "\xB1\\", "eiwa", nullptr, "\xB1\\eiwa"},
    // A lead byte at the directory's end is kept and followed by a backslash.
    {nullptr, "dic\x81", "eiwa", nullptr, "dic\x81\\eiwa"},
};

TEST(WfnsplitJoin, Table)
{
    for (const JoinCase &c : join_cases) {
        SCOPED_TRACE(c.out);
        char out[WFN_PATH];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(join_path(out, c.drive, c.directory, c.name, c.extension), 1);
        EXPECT_STREQ(out, c.out);
    }
}

// The index path and the log path as the look-up and the builder derive them.
TEST(WfnsplitJoin, IndexAndLogPaths)
{
    const struct {
        const char *dictionary, *index, *log;
    } cases[] = {
        {"C:\\dic\\eiwa.txt", "C:\\dic\\eiwa.YRI", "C:\\dic\\YMKDIC.LOG"},
        {"eiwa.txt", "eiwa.YRI", "YMKDIC.LOG"},
        {"C:eiwa", "C:eiwa.YRI", "C:YMKDIC.LOG"},
        {"D:/dic/sub\\eiwa.dic.txt", "D:/dic/sub\\eiwa.dic.YRI", "D:/dic/sub\\YMKDIC.LOG"},
        {"C:\\dic\\.eiwa", "C:\\dic\\.eiwa.YRI", "C:\\dic\\YMKDIC.LOG"},
        {"C:\\dic.d\\eiwa", "C:\\dic.d\\eiwa.YRI", "C:\\dic.d\\YMKDIC.LOG"},
        {"C:\\\x95\x5C\\eiwa.txt", "C:\\\x95\x5C\\eiwa.YRI", "C:\\\x95\x5C\\YMKDIC.LOG"},
        {"C:\\dic\\eiwa.txt   ", "C:\\dic\\eiwa.YRI", "C:\\dic\\YMKDIC.LOG"},
        {"C:\\DIC\\EIWA.yri", "C:\\DIC\\EIWA.YRI", "C:\\DIC\\YMKDIC.LOG"},
        {"/home/u/dic/eiwa", "/home/u/dic/eiwa.YRI", "/home/u/dic/YMKDIC.LOG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dictionary);
        char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART], path[WFN_PATH];
        ASSERT_EQ(split_path(c.dictionary, drive, directory, name, nullptr), 1);
        ASSERT_EQ(join_path(path, drive, directory, name, ".YRI"), 1);
        EXPECT_STREQ(path, c.index);
        ASSERT_EQ(split_path(c.dictionary, drive, directory, nullptr, nullptr), 1);
        ASSERT_EQ(join_path(path, drive, directory, "YMKDIC", ".LOG"), 1);
        EXPECT_STREQ(path, c.log);
    }
}

// A joined path of up to 271 bytes fits; a longer one leaves out empty.
TEST(WfnsplitJoin, LongJoinsAreRefused)
{
    const std::string dir = std::string(200, 'd') + "\\";
    struct {
        const char *drive;
        std::string name;
        const char *extension;
        int result;
    } cases[] = {
        {"C:", std::string(265, 'n'), ".YRI", 1},     // 2 + 265 + 4 = 271
        {"C:", std::string(266, 'n'), ".YRI", 0},
        {"C:", std::string(266, 'n'), "YRI", 0},      // the added period counts
        {nullptr, std::string(271, 'n'), nullptr, 1},
        {nullptr, std::string(272, 'n'), nullptr, 0},
        {"C:", std::string(60, 'n'), ".YRI", 1},      // with dir: 2 + 201 + 60 + 4 = 267
        {"C:", std::string(65, 'n'), ".YRI", 0},      // 272
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        const bool withDirectory = c.name.size() < 100;
        struct {
            char path[WFN_PATH];
            char guard[16];
        } out;
        std::memset(&out, 'x', sizeof out);
        EXPECT_EQ(join_path(out.path, c.drive, withDirectory ? dir.c_str() : nullptr,
                            c.name.c_str(), c.extension),
                  c.result);
        if (!c.result) {
            EXPECT_STREQ(out.path, "");
        }
        EXPECT_EQ(std::string(out.guard, sizeof out.guard), std::string(16, 'x'));
    }
    // A directory that needs its backslash added: 255 + 1 + 15 = 271 fits, one more does not.
    char path[WFN_PATH];
    const std::string dir255(255, 'd');
    EXPECT_EQ(join_path(path, nullptr, dir255.c_str(), std::string(15, 'n').c_str(), nullptr), 1);
    EXPECT_EQ(path[255], '\\');
    EXPECT_EQ(join_path(path, nullptr, dir255.c_str(), std::string(16, 'n').c_str(), nullptr), 0);
}

} // namespace
