// The programs' strategy (YRDIC_FULL) with the base forms: English by
// WordNet's morphology, the parts of possessives, contractions and
// hyphenated words, Japanese conjugations undone; and the longest headword
// at the start of a Japanese text (yrdic_longest).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dic_fixture.h"
#include "translit.h"
#include "yrdic_engine.h"

namespace {

// One engine over one dictionary of the given text, its index built, with
// the base forms on.
class Dict {
public:
    Dict(const std::string &text, char type)
    {
        fixture::write_file(dir.file("dict.txt"), text);
        engine = yrdic_open(0);
        EXPECT_EQ(yrdic_add(engine, dir.file("dict.txt").c_str(), type, YRDIC_BUILD | YRDIC_INFLECT), YRDIC_OK)
            << yrdic_message(engine);
    }
    ~Dict() { yrdic_close(engine); }

    // headword/reached/rule of each record of the look-up of word
    std::vector<std::string> full(const std::string &word)
    {
        yrdic_options options = {};
        options.mode = YRDIC_FULL;
        const yrdic_record *records;
        int count;
        yrdic_lookup(engine, word.c_str(), &options, &records, &count);
        return described(records, count);
    }

    static std::vector<std::string> described(const yrdic_record *records, int count)
    {
        static const char *const reach[] = {"word", "case", "base", "redirect", "trim", "prefix", "phrase"};
        std::vector<std::string> out;
        for (int i = 0; i < count; i++)
            out.push_back(std::string(records[i].headword) + "/" + reach[records[i].reached] +
                          (records[i].rule[0] ? std::string("/") + records[i].rule : ""));
        return out;
    }

    fixture::TempDir dir;
    yrdic_engine *engine;
};

std::string type_e(const std::vector<std::string> &headwords)
{
    std::string text;
    for (const std::string &h : headwords)
        text += "\x81\xA1" + h + " : " + (h == "went" ? "go\x82\xCC\x89\xDF\x8B\x8E" : "x") + "\r\n";
    return text;
}

using Records = std::vector<std::string>;

TEST(BaseFormLookup, EnglishWordsReachTheirBaseFormsAndNeverAWrongOneFirst)
{
    // The stems DicStart's rules guess (bet, compute, new, i, bu, ha) are
    // headwords here, as in the dictionaries people use.
    Dict d(type_e({"bad", "be", "bet", "bu", "bus", "child", "compute", "computer", "do", "dog", "foot", "go",
                   "good", "goose", "ha", "have", "i", "is", "know", "mouse", "new", "news", "not", "run",
                   "species", "think", "well", "went"}),
           'E');
    const struct {
        const char *word;
        Records records;
    } cases[] = {
        {"children", {"child/base/noun.exc"}},
        {"mice", {"mouse/base/noun.exc"}},
        {"geese", {"goose/base/noun.exc"}},
        {"feet", {"foot/base/noun.exc"}},
        {"better", {"good/base/adj.exc", "well/base/adj.exc"}},
        {"worse", {"bad/base/adj.exc"}},
        {"ran", {"run/base/verb.exc"}},
        {"thought", {"think/base/verb.exc"}},
        {"Children", {"child/base/noun.exc"}},
        // the dictionary's own reference, as DicStart follows it
        {"went", {"went/word", "go/redirect"}},
        // the word's own entry first, and none of the wrong guesses
        {"is", {"is/word", "be/base/verb.exc"}},
        // ha, a lemma WordNet never saw in use, only when nothing else is found
        {"has", {"have/base/verb.exc"}},
        {"news", {"news/word"}},
        {"computer", {"computer/word"}},
        {"bus", {"bus/word"}},
        {"species", {"species/word"}},
        {"dogs", {"dog/base/-s"}},
        {"does", {"do/base/-es"}},
        // possessives, contractions and hyphenated words: their parts
        {"children's", {"child/base/noun.exc"}},
        {"dogs'", {"dog/base/-s"}},
        {"don't", {"do/trim/n't", "not/trim/n't"}},
        {"isn't", {"is/trim/n't", "be/base/verb.exc", "not/trim/n't"}},
        {"well-known", {"well/trim/-", "know/base/verb.exc"}},
        {"dogs.", {"dog/base/-s"}},
        // typeset with a right single quotation mark (0x81 0x66)
        {"children\x81\x66s", {"child/base/noun.exc"}},
        {"don\x81\x66t", {"do/trim/n't", "not/trim/n't"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.full(c.word), c.records) << c.word;
}

TEST(BaseFormLookup, CaseCountsInTypeF)
{
    // a capitalised word's base is tried capitalised first, then as WordNet writes it
    Dict d(type_e({"China", "Indian", "child", "china", "go"}), 'F');
    const struct {
        const char *word;
        Records records;
    } cases[] = {
        {"Indians", {"Indian/base/-s"}},
        {"Children", {"child/base/noun.exc"}},
        {"WENT", {"go/base/verb.exc"}},
        {"china", {"china/word", "China/case"}},
        {"chinas", {"china/base/-s"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.full(c.word), c.records) << c.word;
}

// An entry longer than a line, as the converter writes it (full lines of the
// same headword), comes back whole however it was reached, with its rule:
// the rule is kept where joining the definition's lines cannot write over it.
TEST(BaseFormLookup, LongEntriesReachedThroughABaseFormComeBackWhole)
{
    std::string definition;
    while (definition.size() < 9000)
        definition += std::to_string(definition.size()) + ",";
    const std::string head = "\x81\xA1" "run : ";
    std::string text;
    for (size_t at = 0; at < definition.size(); at += 4085 - head.size())
        text += head + definition.substr(at, 4085 - head.size()) + "\r\n";
    Dict d(text + "\x81\xA1" "zebra : z\r\n", 'E');
    for (const char *word : {"run", "ran", "runs"}) {
        SCOPED_TRACE(word);
        yrdic_options options = {};
        options.mode = YRDIC_FULL;
        const yrdic_record *records;
        int count;
        yrdic_lookup(d.engine, word, &options, &records, &count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(records[0].definition, definition);
        EXPECT_STREQ(records[0].rule, std::string(word) == "run" ? "" : std::string(word) == "ran" ? "verb.exc" : "-s");
        EXPECT_EQ(records[0].cut, 0u);
    }
}

TEST(BaseFormLookup, StemsWordNetDoesNotListAreTriedOnlyWhenNothingElseIsFound)
{
    // blog is WordNet's; frobnicate is not, so only the dictionary can tell.
    Dict d(type_e({"frobnicate", "frobnicated", "frobnicates", "specie"}), 'E');
    EXPECT_EQ(d.full("frobnicating"), (Records{"frobnicate/base/-ing+e"}));
    // nor is a lemma WordNet never saw in use, when nothing better is found
    EXPECT_EQ(d.full("species"), (Records{"specie/base/-s"}));
    // a word found as it stands takes none of them
    EXPECT_EQ(d.full("frobnicated"), (Records{"frobnicated/word"}));
}

std::string type_p(std::vector<std::string> headwords)
{
    std::sort(headwords.begin(), headwords.end());
    std::string text;
    for (const std::string &h : headwords)
        text += h + "\r\nx\r\n";
    return text;
}

// 食べ and 高 stand for the shorter headwords that a conjugated word begins with.
const std::vector<std::string> japanese = {"\x82\xB7\x82\xE9", "\x95\xD7\x8B\xAD", "\x8D\x73\x82\xA4", "\x8D\x73\x82\xAD", "\x97\x88\x82\xE9", "\x90\x48\x82\xD7", "\x90\x48\x82\xD7\x82\xE9", "\x8D\x82", "\x8D\x82\x82\xA2"}; // "する", "勉強", "行う", "行く", "来る", "食べ", "食べる", "高", "高い"

TEST(BaseFormLookup, JapaneseConjugationsReachTheirDictionaryForms)
{
    Dict d(type_p(japanese), 'P');
    const struct {
        const char *word;
        Records records;
    } cases[] = {
        {"\x90\x48\x82\xD7\x82\xBD", {"\x90\x48\x82\xD7\x82\xE9/base/\x82\xBD"}}, // "食べた", "食べる/base/た"
        {"\x90\x48\x82\xD7\x82\xE7\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD", {"\x90\x48\x82\xD7\x82\xE9/base/\x82\xE7\x82\xEA\x82\xE9+\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}}, // "食べられなかった", "食べる/base/られる+ない+かった"
        {"\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xDC\x82\xB7", {"\x90\x48\x82\xD7\x82\xE9/base/\x82\xC4+\x82\xC4\x82\xA2\x82\xE9+\x82\xDC\x82\xB7"}}, // "食べています", "食べる/base/て+ている+ます"
        {"\x8D\x73\x82\xAB\x82\xDC\x82\xB5\x82\xBD", {"\x8D\x73\x82\xAD/base/\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD"}}, // "行きました", "行く/base/ます+ました"
        {"\x8D\x73\x82\xC1\x82\xBD", {"\x8D\x73\x82\xAD/base/\x82\xBD", "\x8D\x73\x82\xA4/base/\x82\xBD"}}, // "行った", "行く/base/た", "行う/base/た"
        {"\x8D\x82\x82\xA9\x82\xC1\x82\xBD", {"\x8D\x82\x82\xA2/base/\x82\xA9\x82\xC1\x82\xBD"}}, // "高かった", "高い/base/かった"
        {"\x8D\x82\x82\xAD\x82\xC8\x82\xA2", {"\x8D\x82\x82\xA2/base/\x82\xAD\x82\xC8\x82\xA2"}}, // "高くない", "高い/base/くない"
        {"\x97\x88\x82\xBD", {"\x97\x88\x82\xE9/base/\x82\xBD"}}, // "来た", "来る/base/た"
        {"\x97\x88\x82\xC8\x82\xA9\x82\xC1\x82\xBD", {"\x97\x88\x82\xE9/base/\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}}, // "来なかった", "来る/base/ない+かった"
        {"\x82\xB5\x82\xBD", {"\x82\xB7\x82\xE9/base/\x82\xBD"}}, // "した", "する/base/た"
        {"\x95\xD7\x8B\xAD\x82\xB5\x82\xDC\x82\xB5\x82\xBD", {"\x95\xD7\x8B\xAD/base/\x82\xB7\x82\xE9+\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD"}}, // "勉強しました", "勉強/base/する+ます+ました"
        {"\x90\x48\x82\xD7\x82\xE9", {"\x90\x48\x82\xD7\x82\xE9/word"}}, // "食べる", "食べる/word"
        // no conjugation: the headwords the text begins with, as before
        {"\x90\x48\x82\xD7\x95\xA8", {"\x90\x48\x82\xD7/word"}}, // "食べ物", "食べ/word"
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.full(c.word), c.records) << c.word;
}

TEST(BaseFormLookup, TheLongestStartOfAJapaneseTextIsItsLongestWordOrForm)
{
    Dict d(type_p(japanese), 'P');
    const struct {
        const char *text;
        size_t matched;
        Records records;
    } cases[] = {
        {"\x90\x48\x82\xD7\x82\xE7\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5", 16, {"\x90\x48\x82\xD7\x82\xE9/base/\x82\xE7\x82\xEA\x82\xE9+\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}}, // "食べられなかったので", "食べる/base/られる+ない+かった"
        {"\x8D\x73\x82\xAB\x82\xDC\x82\xB5\x82\xBD\x82\xAA", 10, {"\x8D\x73\x82\xAD/base/\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD"}}, // "行きましたが", "行く/base/ます+ました"
        {"\x8D\x82\x82\xA9\x82\xC1\x82\xBD\x81\x42", 8, {"\x8D\x82\x82\xA2/base/\x82\xA9\x82\xC1\x82\xBD"}}, // "高かった。", "高い/base/かった"
        {"\x90\x48\x82\xD7\x95\xA8", 4, {"\x90\x48\x82\xD7/word"}}, // "食べ物", "食べ/word"
        {"\x95\xD7\x8B\xAD\x82\xB7\x82\xE9", 8, {"\x95\xD7\x8B\xAD/base/\x82\xB7\x82\xE9"}}, // "勉強する", "勉強/base/する"
        {"\x96\x7B", 0, {}}, // "本"
        {"", 0, {}},
    };
    for (const auto &c : cases) {
        const yrdic_record *records;
        int count;
        size_t matched;
        int code = yrdic_longest(d.engine, c.text, nullptr, &records, &count, &matched);
        EXPECT_EQ(code, c.records.empty() ? YRDIC_NOT_FOUND : YRDIC_OK) << c.text;
        EXPECT_EQ(matched, c.matched) << c.text;
        EXPECT_EQ(Dict::described(records, count), c.records) << c.text;
    }
}

TEST(BaseFormLookup, TheLongestStartIsMeasuredInTheEnginesEncoding)
{
    fixture::TempDir dir;
    fixture::write_file(dir.file("dict.txt"), type_p(japanese));
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8);
    ASSERT_EQ(yrdic_add(engine, dir.file("dict.txt").c_str(), 'P', YRDIC_BUILD | YRDIC_INFLECT), YRDIC_OK);
    const yrdic_record *records;
    int count;
    size_t matched;
    // 食べた in UTF-8: three characters of three bytes each
    ASSERT_EQ(yrdic_longest(engine, "\xE9\xA3\x9F\xE3\x81\xB9\xE3\x81\x9F\xE3\x81\xAE", nullptr, &records,
                            &count, &matched),
              YRDIC_OK);
    EXPECT_EQ(matched, 9u);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(records[0].headword, "\xE9\xA3\x9F\xE3\x81\xB9\xE3\x82\x8B"); // 食べる
    EXPECT_STREQ(records[0].rule, "\xE3\x81\x9F");                             // た
    yrdic_close(engine);
}

TEST(BaseFormLookup, TheLongestStartIsWholeCharactersOfTheText)
{
    fixture::TempDir dir;
    fixture::write_file(dir.file("dict.txt"), "\x81\xA1stras : -\r\n\x81\xA1strasse : street\r\n"); // ■
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8);
    ASSERT_EQ(yrdic_add(engine, dir.file("dict.txt").c_str(), 'E', YRDIC_BUILD), YRDIC_OK);
    const yrdic_record *records;
    int count;
    size_t matched;
    // Straße ist, ß transliterated as ss where the build has the rules: the
    // start is Straße (7 bytes), never Stras inside its ß nor "Straße " past it
    int code = yrdic_longest(engine, "Stra\xC3\x9F" "e ist", nullptr, &records, &count, &matched);
    if (translit_available()) {
        ASSERT_EQ(code, YRDIC_OK);
        EXPECT_EQ(matched, 7u);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(records[0].headword, "strasse");
    } else {
        EXPECT_EQ(code, YRDIC_NOT_FOUND);
        EXPECT_EQ(matched, 0u);
    }
    yrdic_close(engine);
}

} // namespace
