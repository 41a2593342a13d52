// lookup_word over a real type E dictionary: built by DicMakeIndex, loaded,
// searched and scanned; the result text is checked byte for byte.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dic_fixture.h"
#include "engine.h"
#include "index/index_loader.h"
#include "lookup/lookup_strategy.h"
#include "readdic.h"

namespace {

const std::string mark = "\x81\xA1";                 // ■
const std::string arrow = " \x81\xA8 ";              // " → "
const std::string past = "\x82\xCC\x89\xDF\x8B\x8E"; // の過去

// The form of an entry in the result text: the dictionary's " : " has become the arrow, and its CR
// LF a single LF.
std::string entry(const std::string &headword, const std::string &definition)
{
    return mark + headword + arrow + definition + "\n";
}

TEST(LookupStrategyEndToEnd, ResultTextOfATypeEDictionary)
{
    fixture::TempDir dir;
    const std::string dictPath = dir.file("eng.txt");
    const std::string indexPath = dir.file("eng.YRI");
    fixture::write_file(dictPath, "\x81\xA1" "dog : \x8C\xA2\r\n" // "■dog : 犬\r\n"
                                  "\x81\xA1" "dogma : \x8B\xB3\x8B\x60\r\n" // "■dogma : 教義\r\n"
                                  "\x81\xA1go : \x8D\x73\x82\xAD\r\n" // "■go : 行く\r\n"
                                  "\x81\xA1stop : \x8E\x7E\x82\xDF\x82\xE9\r\n" // "■stop : 止める\r\n"
                                  "\x81\xA1study : \x95\xD7\x8B\xAD\x82\xB7\x82\xE9\r\n" // "■study : 勉強する\r\n"
                                  "\x81\xA1Tokyo : \x93\x8C\x8B\x9E\r\n" // "■Tokyo : 東京\r\n"
                                  "\x81\xA1went : go" + past + "\r\n"); // "■went : go"

    dic_default_engine()->build.pumpCounter = 0;
    dic_default_engine()->build.lastPercent = -1;
    DicIndexImage *image = nullptr;
    {
        fixture::MessageTap reportBox; // the build's report is shown, not asserted here
        ASSERT_EQ(DicMakeIndex(nullptr, dictPath.c_str(), indexPath.c_str(), 'E'), 1);
        ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &image), 1);
    }

    const struct {
        const char *word;
        std::string text;
    } cases[] = {
        {"went", entry("went", "go" + past) + entry("go", "\x8D\x73\x82\xAD")}, // "行く"
        {"dogs", entry("dog", "\x8C\xA2")}, // "犬"
        {"stopped", entry("stop", "\x8E\x7E\x82\xDF\x82\xE9")}, // "止める"
        {"studying", entry("study", "\x95\xD7\x8B\xAD\x82\xB7\x82\xE9")}, // "勉強する"
        {"Tokyo.", entry("Tokyo", "\x93\x8C\x8B\x9E")}, // "東京"
        {"tokyo", entry("Tokyo", "\x93\x8C\x8B\x9E")}, // "東京"
    };
    std::string text;
    dic_default_engine()->lookup.activeSettings.matchPhrases = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        text.assign(YRDIC_RESULT_MAX, '\0');
        dic_default_engine()->lookup.resultText = text.data();
        dic_default_engine()->lookup.maxEntries = 200;
        lookup_word(&dic_default_engine()->lookup, image, 1, c.word, "", 0);
        EXPECT_EQ(std::string(text.c_str()), c.text);
    }
    dic_default_engine()->lookup.resultText = nullptr;
    free(image);
}

} // namespace
