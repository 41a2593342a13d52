// The order of the look-ups that lookup_word makes in one dictionary.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine.h"
#include "lookup/lookup_strategy.h"
#include "lookup_strategy_recorder.h"
#include "readdic.h"

namespace {

using recorder::Hit;
using recorder::LookupRecorder;

class LookupStrategy : public ::testing::Test {
protected:
    void SetUp() override
    {
        text_.assign(YRDIC_RESULT_MAX, '\0');
        dic_default_engine()->lookup.resultText = text_.data();
        dic_default_engine()->lookup.maxEntries = 200;
        // Left over from an earlier call: every pass must start afresh.
        dic_default_engine()->lookup.entryCount = 99;
        dic_default_engine()->lookup.redirect = 1;
    }
    void TearDown() override
    {
        dic_default_engine()->lookup.resultText = nullptr;
        dic_default_engine()->lookup.entryCount = 0;
        dic_default_engine()->lookup.redirect = 0;
    }

    // The recorder answers without looking at the image, so a zeroed one with its type set is
    // enough. Each call overwrites the same member.
    const DicIndexImage *image(char dictType)
    {
        std::memset(&image_, 0, sizeof image_);
        image_.header.dictType = dictType;
        return &image_;
    }

    std::vector<char> text_;
    DicIndexImage image_;
};

struct SequenceCase {
    const char *name;
    char dictType;
    // Governs both the inflections and the redirect: with 0, "dogs" does not lead to "dog", nor
    // "went" to "go".
    int inflect;
    // Lets a word that was not found be looked up again in mode 0.
    int prefixFallback;
    const char *word;
    // A definition given here lands in the result text, which is where the redirect finds its
    // word.
    std::vector<Hit> hits;
    const char *expected; // "word/mode" per look-up
};

const std::vector<SequenceCase> sequence_cases = {
    {"dogs misses, dog found by inflection", 'E', 1, 1, "dogs", {{"dog", "\x8C\xA2"}}, "dogs/1 dog/1"}, // "犬"
    {"dogs and dog both headwords", 'E', 1, 1, "dogs", {{"dogs", "\x8C\xA2"}, {"dog", "\x8C\xA2"}}, "dogs/1 dog/1"}, // "犬", "犬"
    {"china and China in F", 'F', 1, 0, "china", {{"china", "\x8E\xA5\x8A\xED"}, {"China", "\x92\x86\x8D\x91"}}, // "磁器", "中国"
     "china/1 China/1"},
    {"china and China in P", 'P', 1, 0, "china", {{"china", "\x8E\xA5\x8A\xED"}, {"China", "\x92\x86\x8D\x91"}}, // "磁器", "中国"
     "china/1 China/1"},
    {"Dogs. loses its period first", 'E', 1, 1, "Dogs.", {}, "Dogs./1 Dogs/1 Dog/1 Dogs/0"},
    {"Dogs. in F: found is set afresh in the next pass", 'F', 1, 1, "Dogs.", {{"dogs.", "\x8C\xA2"}}, // "犬"
     "dogs./1 Dogs./1 dogs/1 dog/1 Dogs/1 Dog/1 Dogs/0 dogs/0"},
    {"wait... runs four passes", 'E', 1, 0, "wait...", {}, "wait.../1 wait../1 wait./1 wait/1"},
    {"a lone period is not shortened", 'F', 1, 1, ".", {}, "./1 ./0"},
    {"don't is cut at the apostrophe", 'F', 1, 1, "don't", {},
     "don't/1 Don't/1 don/1 Don/1 don/0"},
    {"'tis leaves the empty word", 'F', 1, 1, "'tis", {}, "'tis/1 /1 /0"},
    {"Apple in F: lower case first", 'F', 1, 0, "Apple", {{"apple", "\x82\xE8\x82\xF1\x82\xB2"}, {"Apple", "\x8E\xD0\x96\xBC"}}, // "りんご", "社名"
     "apple/1 Apple/1"},
    {"Apples: a hit of the lower-case inflections stops the fallback", 'F', 1, 1, "Apples",
     {{"apple", "\x82\xE8\x82\xF1\x82\xB2"}}, "apples/1 apple/1 appl/1 Apples/1 Apple/1 Appl/1"}, // "りんご"
    {"a in F, hit: A is not tried", 'F', 1, 0, "a", {{"a", "\x88\xEA\x82\xC2\x82\xCC"}}, "a/1"}, // "一つの"
    {"a in F, miss: A is tried", 'F', 1, 0, "a", {}, "a/1 A/1"},
    {"a in P, miss", 'P', 1, 0, "a", {}, "a/1 A/1"},
    {"a in T, miss: no case variants", 'T', 1, 0, "a", {}, "a/1"},
    {"WENT in F redirects through went", 'F', 1, 1, "WENT", {{"went", "go\x82\xCC\x89\xDF\x8B\x8E"}}, // "goの過去"
     "went/1 WENT/1 go/1"},
    {"STOPPED in F: capitalised inflections despite the redirect", 'F', 1, 1, "STOPPED",
     {{"stopped", "stop\x82\xCC\x89\xDF\x8B\x8E"}}, "stopped/1 STOPPED/1 Stop/1 Stopp/1 stop/1"}, // "stopの過去"
    {"DOGS in F, hit: inflections of Dogs", 'F', 1, 0, "DOGS", {{"DOGS", "\x8C\xA2"}}, // "犬"
     "dogs/1 dog/1 DOGS/1 DOG/1 Dog/1"},
    {"DOGS in F, miss: both listings", 'F', 1, 1, "DOGS", {},
     "dogs/1 dog/1 DOGS/1 DOG/1 Dog/1 DOGS/0 dogs/0"},
    {"went in E: go last", 'E', 1, 0, "went", {{"went", "go\x82\xCC\x89\xDF\x8B\x8E"}, {"go", "\x8D\x73\x82\xAD"}}, // "goの過去", "行く"
     "went/1 go/1"},
    {"Japanese word: no inflection, no redirect", 'E', 1, 1, "\x8D\x73\x82\xC1\x82\xBD", {{"\x8D\x73\x82\xC1\x82\xBD", "go\x82\xCC\x89\xDF\x8B\x8E"}}, // "行った", "行った", "goの過去"
     "\x8D\x73\x82\xC1\x82\xBD/1"}, // "行った/1"
    {"Japanese word, miss: fallback", 'E', 1, 1, "\x93\xFA\x96\x7B", {}, "\x93\xFA\x96\x7B/1 \x93\xFA\x96\x7B/0"}, // "日本", "日本/1 日本/0"
    {"inflect stays cleared in later passes", 'F', 1, 1, "dogs'\x93\xFA\x96\x7B", {}, // "dogs'日本"
     "dogs'\x93\xFA\x96\x7B/1 dogs/1 Dogs/1 dogs/0"}, // "dogs'日本/1 dogs/1 Dogs/1 dogs/0"
    {"fallback for Appl and appl", 'F', 1, 1, "Appl", {{"Appl", "", 2, 0}},
     "appl/1 Appl/1 Appl/0 appl/0"},
    {"fallback hit for Appl: no second listing", 'F', 1, 1, "Appl", {{"Appl", "", 1, 0}},
     "appl/1 Appl/1 Appl/0"},
    {"inflect clear: no inflections", 'F', 0, 1, "dogs", {}, "dogs/1 Dogs/1 dogs/0"},
    {"inflect clear: no redirect", 'E', 0, 0, "went", {{"went", "go\x82\xCC\x89\xDF\x8B\x8E"}}, "went/1"}, // "goの過去"
};

TEST_F(LookupStrategy, SequencesOfLookUps)
{
    for (const SequenceCase &c : sequence_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LookupRecorder rec(c.hits);
        lookup_word(&dic_default_engine()->lookup, image(c.dictType), c.inflect, c.word, "", c.prefixFallback);
        EXPECT_EQ(rec.sequence(), c.expected);
    }
}

// Every pass starts counting entries from 0; the limit that the fallback
// sets stays for the rest of the DicStart call.
TEST_F(LookupStrategy, CountersOfAPass)
{
    {
        LookupRecorder rec(std::vector<Hit>{{"dogs.", "\x8C\xA2"}}); // "犬"
        lookup_word(&dic_default_engine()->lookup, image('F'), 1, "Dogs.", "", 0);
        EXPECT_EQ(rec.entryCountSeen, (std::vector<int>{0, 1, 0, 0, 0, 0}));
    }
    {
        LookupRecorder rec;
        lookup_word(&dic_default_engine()->lookup, image('E'), 1, "zzz", "", 1);
        EXPECT_EQ(rec.maxEntriesSeen, (std::vector<int>{200, 50}));
        EXPECT_EQ(dic_default_engine()->lookup.maxEntries, 50);
    }
    {
        dic_default_engine()->lookup.maxEntries = 30;
        LookupRecorder rec;
        lookup_word(&dic_default_engine()->lookup, image('E'), 1, "zzz", "", 1);
        EXPECT_EQ(dic_default_engine()->lookup.maxEntries, 30);
    }
}

TEST_F(LookupStrategy, MissingImageOrResultText)
{
    LookupRecorder rec;
    lookup_word(&dic_default_engine()->lookup, nullptr, 1, "dogs", "", 1);
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 0);
    EXPECT_EQ(dic_default_engine()->lookup.redirect, 0);
    dic_default_engine()->lookup.resultText = nullptr;
    dic_default_engine()->lookup.redirect = 1;
    lookup_word(&dic_default_engine()->lookup, image('E'), 1, "dogs", "", 1);
    EXPECT_EQ(dic_default_engine()->lookup.redirect, 0);
    EXPECT_TRUE(rec.calls.empty());
}

// The text that the redirect is read from is only what the current pass added.
TEST_F(LookupStrategy, RedirectReadsOnlyThisPass)
{
    std::strcpy(dic_default_engine()->lookup.resultText, "\x81\xA1went \x81\xA8 go\x82\xCC\x89\xDF\x8B\x8E\n"); // "■went → goの過去\n"
    LookupRecorder rec(std::vector<Hit>{{"gone", "\x8D\x73\x82\xC1\x82\xBD"}}); // "行った"
    lookup_word(&dic_default_engine()->lookup, image('E'), 1, "gone", "", 0);
    EXPECT_EQ(rec.sequence(), "gone/1");
}

struct LongWordCase {
    const char *name;
    std::string word;
    std::string looked_up;
};

TEST_F(LookupStrategy, LongWordIsCutToWholeCharacters)
{
    const std::string x125(125, 'x'), x126(126, 'x'), x127(127, 'x');
    const std::vector<LongWordCase> cases = {
        {"127 bytes stay whole", x127, x127},
        {"200 bytes keep 127", std::string(200, 'x'), x127},
        {"a double-byte character ending at byte 127 stays", x125 + "\x93\xFA" + "\x96\x7B", x125 + "\x93\xFA"}, // "日", "本", "日"
        {"a double-byte character across the limit goes", x126 + "\x93\xFA\x96\x7B", x126}, // "日本"
        {"a half-width katakana byte at the limit stays", x126 + "\xB1\xB2", x126 + "\xB1"}, // "ｱｲ", "ｱ"
    };
    for (const LongWordCase &c : cases) {
        SCOPED_TRACE(c.name);
        LookupRecorder rec;
        lookup_word(&dic_default_engine()->lookup, image('E'), 0, c.word.c_str(), "", 0);
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls[0], c.looked_up + "/1");
    }
}

} // namespace
