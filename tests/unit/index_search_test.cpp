// search_index: where the walk begins, and how far it goes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "lookup/index_search.h"

namespace {

class IndexSearch : public testing::Test {
protected:
    void SetUp() override
    {
        dic_default_engine()->lookup.activeSettings = {};
        dic_default_engine()->lookup.resultText = text.data();
        dic_default_engine()->lookup.maxEntries = 1000;
        dic_default_engine()->lookup.entryCount = 0;
    }

    // Looks word up and gives the blocks scanned, by number.
    std::vector<int> walk(const DicIndexImage &image, const char *word, int mode = 1)
    {
        std::fill(text.begin(), text.end(), '\0');
        dic_default_engine()->lookup.entryCount = 0;
        fixture::FileTap tap;
        int stop = 0;
        result = search_index(&dic_default_engine()->lookup, &image, word, "", mode, &stop);
        std::vector<int> blocks;
        for (long offset : tap.seeks)
            for (uint32_t i = 0; i < image.numEntries; ++i)
                if (image.entries[i].offset == (uint32_t)offset)
                    blocks.push_back((int)i);
        stopFlag = stop;
        return blocks;
    }

    // One block per key, each holding the one line of that headword.
    fixture::ImagePtr keyed(char type, const std::vector<std::string> &keys)
    {
        std::vector<fixture::Block> blocks;
        for (const std::string &key : keys)
            blocks.push_back({key, type == 'P' ? key + "\r\nx\r\n" : "\x81\xA1" + key + " : x\r\n"}); // "■"
        return fixture::dictionary_image(dir, type, blocks);
    }

    fixture::TempDir dir;
    std::vector<char> text = std::vector<char>(YRDIC_RESULT_MAX, '\0');
    // The return value and the stop flag of the latest walk, kept so that a test can check them
    // after comparing the blocks.
    int result = 0;
    int stopFlag = 0;
};

using Blocks = std::vector<int>;

TEST_F(IndexSearch, StartRule)
{
    fixture::ImagePtr one = keyed('E', {"take"});
    fixture::ImagePtr eight = keyed('E', {"apple", "bake", "cake", "dare", "make", "takeover",
                                          "takeovers", "zebra"});
    fixture::ImagePtr mixedE = keyed('E', {"Apple", "apple", "bake", "take", "tale"});
    fixture::ImagePtr mixedF = keyed('F', {"Apple", "apple", "bake", "take", "tale"});
    fixture::ImagePtr japanese = keyed('P', {"\x82\xA0", "\x82\xA2", "\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B\x8C\xEA", "\x96\x7B"}); // "あ", "い", "日本", "日本語", "本"
    fixture::ImagePtr japaneseFirst = keyed('P', {"\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B\x8C\xEA", "\x96\x7B"}); // "日本", "日本語", "本"
    struct {
        const char *what;
        const DicIndexImage *image;
        const char *word;
        int first;
    } cases[] = {
        {"one entry, before", one.get(), "abc", 0},
        {"one entry, equal", one.get(), "take", 0},
        {"one entry, after", one.get(), "zoo", 0},
        {"before every key", eight.get(), "aardvark", 0},
        {"between two keys", eight.get(), "fish", 3},
        {"equal to entries 5 and 6", eight.get(), "takeovers", 4},
        {"after every key", eight.get(), "zzz", 7},
        {"the empty word", eight.get(), "", 0},
        {"E: TAKE equals take", mixedE.get(), "TAKE", 2},
        {"F: TAKE sorts before apple", mixedF.get(), "TAKE", 0},
        {"Japanese: first key with the same character", japanese.get(), "\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", 1}, // "日本語を"
        {"Japanese: that key is the first", japaneseFirst.get(), "\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", 0}, // "日本語を"
        {"Japanese: that key sorts after the word", japaneseFirst.get(), "\x93\xFA", 0}, // "日"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Blocks blocks = walk(*c.image, c.word);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0], c.first);
    }
    EXPECT_EQ(walk(*eight, "zzz"), Blocks({7}));
    EXPECT_EQ(walk(*one, "take"), Blocks({0}));
}

TEST_F(IndexSearch, WalksAtMostTwentyPositions)
{
    std::vector<fixture::Block> blocks(25, {"take", "\x81\xA1take : A\r\n"}); // "■take : A\r\n"
    fixture::ImagePtr matching = fixture::dictionary_image(dir, 'E', blocks);
    // The word's key equals the first key: position -1 counts as one of the 20.
    Blocks walked = walk(*matching, "take");
    EXPECT_EQ(walked.size(), 19u);
    EXPECT_EQ(walked.front(), 0);
    EXPECT_EQ(result, 1);

    blocks.insert(blocks.begin(), {"apple", "\x81\xA1" "apple : A\r\n"}); // "■apple : A\r\n"
    fixture::ImagePtr afterApple = fixture::dictionary_image(dir, 'E', blocks);
    walked = walk(*afterApple, "take");
    EXPECT_EQ(walked.size(), 20u);
    EXPECT_EQ(walked.front(), 0);
    EXPECT_EQ(walked.back(), 19);
}

TEST_F(IndexSearch, MaxEntriesEndsTheWalk)
{
    std::vector<fixture::Block> blocks = {{"apple", "\x81\xA1" "apple : A\r\n"}}; // "■apple : A\r\n"
    for (int i = 0; i < 5; ++i)
        blocks.push_back({"take", "\x81\xA1take : A\r\n\x81\xA1take : B\r\n"}); // "■take : A\r\n■take : B\r\n"
    fixture::ImagePtr image = fixture::dictionary_image(dir, 'E', blocks);
    dic_default_engine()->lookup.maxEntries = 4;
    EXPECT_EQ(walk(*image, "take"), Blocks({0, 1, 2}));
    EXPECT_EQ(stopFlag, 0);
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 4);
}

TEST_F(IndexSearch, TextLimitEndsTheWalkUnlessMaxEntriesIsHigher)
{
    std::vector<fixture::Block> blocks(5, {"take", "\x81\xA1take : A\r\n\x81\xA1take : B\r\n"}); // "■take : A\r\n■take : B\r\n"
    fixture::ImagePtr image = fixture::dictionary_image(dir, 'E', blocks);
    std::string filler(DIC_TEXT_LIMIT - 5, 'x');
    struct {
        int maxEntries;
        size_t blocks;
    } cases[] = {{1000, 1}, {2000, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxEntries);
        dic_default_engine()->lookup.maxEntries = c.maxEntries;
        fixture::FileTap tap;
        std::fill(text.begin(), text.end(), '\0');
        memcpy(text.data(), filler.data(), filler.size());
        dic_default_engine()->lookup.entryCount = 0;
        int stop = 0;
        EXPECT_EQ(search_index(&dic_default_engine()->lookup, image.get(), "take", "", 1, &stop), 1);
        EXPECT_EQ(tap.seeks.size(), c.blocks);
        EXPECT_EQ(std::string(text.data() + filler.size()), [&] {
            std::string entries;
            for (size_t i = 0; i < c.blocks; ++i)
                entries += "\x81\xA1take \x81\xA8 A\n"; // "■take → A\n"
            return entries;
        }());
    }
}

TEST_F(IndexSearch, UnreadableFirstBlock)
{
    fixture::ImagePtr image = fixture::make_image(
        'E', dir.file("missing.txt"), {{0, "take", 10}, {10, "taken", 10}});
    fixture::FileTap tap;
    int stop = 0;
    EXPECT_EQ(search_index(&dic_default_engine()->lookup, image.get(), "taken", "", 1, &stop), 0);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(tap.opened.size(), 1u);
    EXPECT_STREQ(text.data(), "");
}

TEST_F(IndexSearch, ResultAndPrefixListingAcrossBlocks)
{
    fixture::ImagePtr image = fixture::dictionary_image(
        dir, 'E', {{"take", "\x81\xA1take : A\r\n"}, {"taken", "\x81\xA1taken : C\r\n"}, {"tale", "\x81\xA1tale : D\r\n"}}); // "■take : A\r\n", "■taken : C\r\n", "■tale : D\r\n"
    // A match in block 0: block 1 lists nothing and ends the walk.
    EXPECT_EQ(walk(*image, "take", 0), Blocks({0, 1}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stopFlag, 1);
    EXPECT_STREQ(text.data(), "\x81\xA1take \x81\xA8 A\n"); // "■take → A\n"

    // Listing goes on from block to block until a headword does not begin with the word.
    EXPECT_EQ(walk(*image, "tak", 0), Blocks({0, 1, 2}));
    EXPECT_EQ(result, 2);
    EXPECT_STREQ(text.data(), "\x81\xA0take  \x81\xA8 A\n\x81\xA0taken  \x81\xA8 C\n"); // "□take  → A\n□taken  → C\n"
}

TEST_F(IndexSearch, NoEntriesReadsNothing)
{
    fixture::ImagePtr image = fixture::make_image('E', dir.file("dict.txt"), {});
    fixture::FileTap tap;
    int stop = 42;
    EXPECT_EQ(search_index(&dic_default_engine()->lookup, image.get(), "take", "", 1, &stop), 0);
    EXPECT_EQ(stop, 42);
    EXPECT_TRUE(tap.opened.empty());
}

}  // namespace
