// Inputs at and past the library's limits, end to end through DicMakeIndex
// and DicStart, where no test of a single part shows them (docs/limits.md
// names the test of every limit).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dic_fixture.h"
#include "readdic.h"

namespace {

using namespace std::string_literals;

// "　〓〓〓 1 〓〓〓\n"
const std::string separator1 = "\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 \x81\xAC\x81\xAC\x81\xAC\n";

class Limits : public ::testing::Test {
protected:
    fixture::TempDir dir;
    fixture::MessageTap tap;
    std::string dictPath = dir.file("d.txt");
    std::string text = std::string(YRDIC_RESULT_MAX, '\x55');
    DicSettings settings = {};

    void TearDown() override { EndDictionary(); }

    void build(const std::string &dictionary, char type)
    {
        fixture::write_file(dictPath, dictionary);
        ASSERT_EQ(DicMakeIndex(nullptr, dictPath.c_str(), dir.file("d.YRI").c_str(), type), 1);
        tap.messages.clear();
    }

    std::string look_up(const char *word, int maxEntries = 100, int prefixFallback = 0)
    {
        settings.dictPath[0] = dictPath.c_str();
        settings.enabled[0] = 1;
        settings.prefixFallback = prefixFallback;
        EXPECT_EQ(DicStart(word, "", 0, 0, 0, maxEntries, &text[0], &settings), 1);
        EXPECT_TRUE(tap.messages.empty());
        return text.c_str();
    }

    // The index entries as (offset, key, length).
    std::vector<std::tuple<uint32_t, std::string, uint16_t>> entries()
    {
        std::string index = fixture::read_file(dir.file("d.YRI"));
        std::vector<std::tuple<uint32_t, std::string, uint16_t>> out;
        for (size_t at = DIC_DATA_OFFSET; at + DIC_ENTRY_SIZE <= index.size(); at += DIC_ENTRY_SIZE) {
            DicIndexEntry e;
            memcpy(&e, index.data() + at, sizeof e);
            out.emplace_back(e.offset, std::string(e.key, DIC_KEY_SIZE), e.length);
        }
        return out;
    }
};

// maxEntries is tested only after an entry has been appended, so a limit of
// 0 or less still lets each look-up append its first entry.
TEST_F(Limits, MaxEntriesOfZeroOrLessKeepsOneEntryPerLookUp)
{
    build("\x81\xA1take : A\r\n\x81\xA1take : B\r\n\x81\xA1taken : C\r\n", 'E'); // "■take : A\r\n■take : B\r\n■taken : C\r\n"
    for (int maxEntries : {0, -1, INT_MIN}) {
        SCOPED_TRACE(maxEntries);
        EXPECT_EQ(look_up("take", maxEntries), "\x81\xA1take \x81\xA8 A\n" + separator1); // "■take → A\n"
        EXPECT_EQ(look_up("tak", maxEntries, 1), "\x81\xA0take  \x81\xA8 A\n" + separator1); // "□take  → A\n"
    }
}

// A NUL ends the text of its line for the builder (the key stops there) but
// is counted like any byte; the scanner ends the line at it and goes on.
TEST_F(Limits, NulInADictionaryLine)
{
    const std::string first = "\x81\xA1" "ab\0cd : x\r\n"s; // "■ab\0cd : x\r\n"
    build(first + "\x81\xA1" "b : y\r\n", 'E'); // "■b : y\r\n"
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0], std::make_tuple(0u, "ab    "s, uint16_t(first.size() + 9)));
    EXPECT_EQ(look_up("ab"), "");
    EXPECT_EQ(look_up("cd"), "");
    EXPECT_EQ(look_up("b"), "\x81\xA1" "b \x81\xA8 y\n" + separator1); // "■b → y\n"
}

// The builder reads a line of 4086 bytes or more in pieces, and a block can
// begin at a piece; the scanner reads lines whole, so such a block begins in
// the middle of a line, and that rest reads as an entry of its own.
TEST_F(Limits, RestOfALongLineCanBeginABlock)
{
    std::string dictionary;
    for (int i = 0; i < 797; i++) // 7173 bytes: with the long line's first piece just below 11264
        dictionary += "a" + std::to_string(1000 + i) + " x\r\n";
    const std::string longLine = "b " + std::string(4084, 'x') + "zz y\r\n";
    build(dictionary + longLine + "zzz w\r\n", 'S');
    auto e = entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(std::get<0>(e[1]), dictionary.size() + 4086);
    EXPECT_EQ(std::get<1>(e[1]), "zz    ");
    EXPECT_EQ(look_up("zz"), "\x81\xA1zz \x81\xA8 y\n" + separator1); // "■zz → y\n"
}

// A last line ended by a lone CR: the builder counts the byte that it asked
// for after the CR, so the last block ends one byte past the file. Its
// entries must still be found.
TEST_F(Limits, DictionaryEndingInALoneCrKeepsItsLastBlock)
{
    const std::string dictionary = "\x81\xA1" "a : x\r\n\x81\xA1" "b : y\r"; // "■a : x\r\n■b : y\r"
    build(dictionary, 'E');
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(std::get<2>(entries()[0]), dictionary.size() + 1);
    EXPECT_EQ(look_up("a"), "\x81\xA1" "a \x81\xA8 x\n" + separator1); // "■a → x\n"
    EXPECT_EQ(look_up("b"), "\x81\xA1" "b \x81\xA8 y\n" + separator1); // "■b → y\n"
}

// An index path that names no file is refused before the dictionary is read.
TEST_F(Limits, IndexPathsThatNameNoFile)
{
    fixture::write_file(dictPath, "\x81\xA1" "a : x\r\n"); // "■a : x\r\n"
    for (const std::string &indexPath : {""s, dir.path() + "/", dir.path() + "/none/d.YRI"}) {
        SCOPED_TRACE(indexPath);
        tap.messages.clear();
        EXPECT_EQ(DicMakeIndex(nullptr, dictPath.c_str(), indexPath.c_str(), 'E'), 0);
        ASSERT_EQ(tap.messages.size(), 1u);
        EXPECT_EQ(tap.messages[0].text, indexPath + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n"); // " に書き込めません\n"
    }
}

} // namespace
#endif
