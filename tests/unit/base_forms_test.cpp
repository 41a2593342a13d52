// The base-form modules on their own: WordNet's exception lists and
// detachment rules, and the Japanese conjugation rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "english_lemma.h"
#include "japanese_deinflect.h"

namespace {

std::vector<std::string> english(const char *word)
{
    DicBaseForm forms[DIC_BASE_FORMS_MAX];
    int count = english_base_forms(word, forms, DIC_BASE_FORMS_MAX);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back(std::string(forms[i].form) + (forms[i].listed == DIC_LEMMA_TAGGED ? "" : forms[i].listed ? "~" : "?") +
                      "/" + forms[i].rule);
    return out;
}

using Forms = std::vector<std::string>;

TEST(EnglishBaseForms, IrregularFormsComeFromTheExceptionLists)
{
    const struct {
        const char *word;
        Forms forms;
    } cases[] = {
        {"children", {"child/noun.exc"}},
        {"mice", {"mouse/noun.exc"}},
        {"geese", {"goose/noun.exc"}},
        {"feet", {"foot/noun.exc"}},
        {"better", {"good/adj.exc", "well/adj.exc"}},
        {"worse", {"bad/adj.exc"}},
        {"went", {"go/verb.exc"}},
        {"ran", {"run/verb.exc"}},
        {"thought", {"think/verb.exc"}},
        {"Children", {"child/noun.exc"}},
        {"WENT", {"go/verb.exc"}},
        // an exception list stops that part's rules only: "leave" comes from the verb rule too
        {"leaves", {"leaf/noun.exc", "leave/noun.exc", "leav?/-es"}},
        {"axes", {"ax/noun.exc", "axis/noun.exc", "axe~/-s"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(english(c.word), c.forms) << c.word;
}

// "~": a lemma WordNet lists but never tagged in its concordance; "?": a stem it does not list.
TEST(EnglishBaseForms, RuleStemsThatWordNetListsComeBeforeTheOthers)
{
    const struct {
        const char *word;
        Forms forms;
    } cases[] = {
        {"dogs", {"dog/-s"}},
        {"boxes", {"box/-es", "boxe?/-s"}},
        {"glasses", {"glass/-ses+s", "glasse?/-s"}},
        // the verbs' rules come first, and doe was never tagged: does is do before doe
        {"does", {"do/-es", "doe~/-s"}},
        {"making", {"make/-ing+e", "mak?/-ing"}},
        {"blogged", {"blog~/-ed (doubled)", "blogge?/-ed+e", "blogg?/-ed"}},
        {"calling", {"call/-ing", "calle?/-ing+e"}},
        // noun.exc maps "is" to itself so that the noun rule gives no "i"
        {"is", {"be/verb.exc"}},
        {"has", {"have/verb.exc", "ha~/-s"}},
        {"halves", {"half/noun.exc", "halve~/-s", "halv?/-es"}},
        // no wrong stem is listed for these words, which are lemmas themselves
        {"news", {"new?/-s"}},
        {"computer", {"comput?/-er", "compute?/-er+e"}},
        {"bus", {"bu?/-s"}},
        {"species", {"specie~/-s", "specy?/-ies+y", "speci?/-es"}},
        // nouns in "ss" take no noun rule
        {"glass", {"glas?/-s"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(english(c.word), c.forms) << c.word;
}

TEST(EnglishBaseForms, OnlyAsciiWordsWithALetterHaveBaseForms)
{
    EXPECT_EQ(english(""), Forms{});
    EXPECT_EQ(english("1990"), Forms{});
    EXPECT_EQ(english("\x93\xFA\x96\x7B"), Forms{}); // 日本
    EXPECT_EQ(english(std::string(YRDIC_WORD_MAX + 1, 's').c_str()), Forms{});
    DicBaseForm one[1];
    EXPECT_EQ(english_base_forms("better", one, 1), 1);
    EXPECT_STREQ(one[0].form, "good");
}

std::vector<std::string> japanese(const char *text)
{
    DicDictionaryForm forms[DIC_DICTIONARY_FORMS_MAX];
    int count = japanese_dictionary_forms(text, forms, DIC_DICTIONARY_FORMS_MAX);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back(std::string(forms[i].form) + "/" + forms[i].rules);
    return out;
}

bool has(const std::vector<std::string> &forms, const std::string &form)
{
    for (const auto &f : forms)
        if (f == form)
            return true;
    return false;
}

TEST(JapaneseDictionaryForms, ChainsOfConjugationsAreUndone)
{
    const struct {
        const char *text;
        const char *form; // form and the chain of rules undone, the innermost first
    } cases[] = {
        {"\x90\x48\x82\xD7\x82\xBD", "\x90\x48\x82\xD7\x82\xE9/\x82\xBD"}, // "食べた", "食べる/た"
        {"\x90\x48\x82\xD7\x82\xC4", "\x90\x48\x82\xD7\x82\xE9/\x82\xC4"}, // "食べて", "食べる/て"
        {"\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xE9", "\x90\x48\x82\xD7\x82\xE9/\x82\xC4+\x82\xC4\x82\xA2\x82\xE9"}, // "食べている", "食べる/て+ている"
        {"\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xDC\x82\xB5\x82\xBD", "\x90\x48\x82\xD7\x82\xE9/\x82\xC4+\x82\xC4\x82\xA2\x82\xE9+\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD"}, // "食べていました", "食べる/て+ている+ます+ました"
        {"\x90\x48\x82\xD7\x82\xE7\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD", "\x90\x48\x82\xD7\x82\xE9/\x82\xE7\x82\xEA\x82\xE9+\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}, // "食べられなかった", "食べる/られる+ない+かった"
        {"\x90\x48\x82\xD7\x82\xB3\x82\xB9\x82\xE7\x82\xEA\x82\xBD", "\x90\x48\x82\xD7\x82\xE9/\x82\xB3\x82\xB9\x82\xE9+\x82\xE7\x82\xEA\x82\xE9+\x82\xBD"}, // "食べさせられた", "食べる/させる+られる+た"
        {"\x90\x48\x82\xD7\x82\xBD\x82\xA9\x82\xC1\x82\xBD", "\x90\x48\x82\xD7\x82\xE9/\x82\xBD\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}, // "食べたかった", "食べる/たい+かった"
        {"\x90\x48\x82\xD7\x82\xC8\x82\xAD\x82\xC4", "\x90\x48\x82\xD7\x82\xE9/\x82\xC8\x82\xA2+\x82\xAD\x82\xC4"}, // "食べなくて", "食べる/ない+くて"
        {"\x90\x48\x82\xD7\x82\xEA\x82\xCE", "\x90\x48\x82\xD7\x82\xE9/\x82\xCE"}, // "食べれば", "食べる/ば"
        {"\x8D\x73\x82\xAB\x82\xDC\x82\xB5\x82\xBD", "\x8D\x73\x82\xAD/\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD"}, // "行きました", "行く/ます+ました"
        {"\x8D\x73\x82\xC1\x82\xBD", "\x8D\x73\x82\xAD/\x82\xBD"}, // "行った", "行く/た"
        {"\x93\xC7\x82\xF1\x82\xBE", "\x93\xC7\x82\xDE/\x82\xBD"}, // "読んだ", "読む/た"
        {"\x89\x6A\x82\xA2\x82\xC5", "\x89\x6A\x82\xAE/\x82\xC4"}, // "泳いで", "泳ぐ/て"
        {"\x8F\x91\x82\xA9\x82\xEA\x82\xBD", "\x8F\x91\x82\xAD/\x82\xEA\x82\xE9+\x82\xBD"}, // "書かれた", "書く/れる+た"
        {"\x98\x62\x82\xB9\x82\xC8\x82\xA2", "\x98\x62\x82\xB7/\x89\xC2\x94\x5C+\x82\xC8\x82\xA2"}, // "話せない", "話す/可能+ない"
        {"\x94\x83\x82\xED\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xE7", "\x94\x83\x82\xA4/\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD+\x82\xBD\x82\xE7"}, // "買わなかったら", "買う/ない+かった+たら"
        {"\x91\xD2\x82\xC1\x82\xBF\x82\xE1\x82\xC1\x82\xBD", "\x91\xD2\x82\xC2/\x82\xC4+\x82\xBF\x82\xE1\x82\xA4+\x82\xBD"}, // "待っちゃった", "待つ/て+ちゃう+た"
        {"\x8E\x9D\x82\xC1\x82\xC4\x82\xA2\x82\xE9", "\x8E\x9D\x82\xC2/\x82\xC4+\x82\xC4\x82\xA2\x82\xE9"}, // "持っている", "持つ/て+ている"
        {"\x8D\x82\x82\xA9\x82\xC1\x82\xBD", "\x8D\x82\x82\xA2/\x82\xA9\x82\xC1\x82\xBD"}, // "高かった", "高い/かった"
        {"\x8D\x82\x82\xAD\x82\xC8\x82\xA2", "\x8D\x82\x82\xA2/\x82\xAD\x82\xC8\x82\xA2"}, // "高くない", "高い/くない"
        {"\x8D\x82\x82\xAD\x82\xC8\x82\xA9\x82\xC1\x82\xBD", "\x8D\x82\x82\xA2/\x82\xAD\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}, // "高くなかった", "高い/くない+かった"
        {"\x8D\x82\x82\xAD\x82\xC4", "\x8D\x82\x82\xA2/\x82\xAD\x82\xC4"}, // "高くて", "高い/くて"
        {"\x97\x88\x82\xBD", "\x97\x88\x82\xE9/\x82\xBD"}, // "来た", "来る/た"
        {"\x97\x88\x82\xC8\x82\xA9\x82\xC1\x82\xBD", "\x97\x88\x82\xE9/\x82\xC8\x82\xA2+\x82\xA9\x82\xC1\x82\xBD"}, // "来なかった", "来る/ない+かった"
        {"\x82\xAB\x82\xDC\x82\xB7", "\x82\xAD\x82\xE9/\x82\xDC\x82\xB7"}, // "きます", "くる/ます"
        {"\x82\xB5\x82\xBD", "\x82\xB7\x82\xE9/\x82\xBD"}, // "した", "する/た"
        {"\x82\xB5\x82\xDC\x82\xB9\x82\xF1", "\x82\xB7\x82\xE9/\x82\xDC\x82\xB7+\x82\xDC\x82\xB9\x82\xF1"}, // "しません", "する/ます+ません"
        {"\x95\xD7\x8B\xAD\x82\xB5\x82\xBD", "\x95\xD7\x8B\xAD/\x82\xB7\x82\xE9+\x82\xBD"}, // "勉強した", "勉強/する+た"
        {"\x95\xD7\x8B\xAD\x82\xB3\x82\xB9\x82\xE7\x82\xEA\x82\xE9", "\x95\xD7\x8B\xAD/\x82\xB7\x82\xE9+\x82\xB9\x82\xE9+\x82\xE7\x82\xEA\x82\xE9"}, // "勉強させられる", "勉強/する+せる+られる"
    };
    for (const auto &c : cases)
        EXPECT_TRUE(has(japanese(c.text), c.form)) << c.text << " -> " << c.form;
}

TEST(JapaneseDictionaryForms, FewerRulesComeFirstAndOnlyDictionaryClassesAreGiven)
{
    // 行った is 行く before 行う, the table's order
    auto went = japanese("\x8D\x73\x82\xC1\x82\xBD"); // "行った"
    ASSERT_GE(went.size(), 2u);
    EXPECT_EQ(went[0], "\x8D\x73\x82\xAD/\x82\xBD"); // "行く/た"
    EXPECT_TRUE(has(went, "\x8D\x73\x82\xA4/\x82\xBD")); // "行う/た"
    // no verb ends in っ and a kana: the ichidan past rule gives no 行っる
    EXPECT_FALSE(has(went, "\x8D\x73\x82\xC1\x82\xE9/\x82\xBD")); // "行っる/た"
    // the て form and the ます form on the way are not dictionary forms
    auto eating = japanese("\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xDC\x82\xB5\x82\xBD"); // "食べていました"
    EXPECT_FALSE(has(eating, "\x90\x48\x82\xD7\x82\xC4/\x82\xC4\x82\xA2\x82\xE9+\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD")); // "食べて/ている+ます+ました"
    EXPECT_FALSE(has(eating, "\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xDC\x82\xB7/\x82\xDC\x82\xB5\x82\xBD")); // "食べています/ました"
    EXPECT_TRUE(has(eating, "\x90\x48\x82\xD7\x82\xC4\x82\xA2\x82\xE9/\x82\xDC\x82\xB7+\x82\xDC\x82\xB5\x82\xBD")); // "食べている/ます+ました"
    // a rule ends on a character boundary: ア is 0x83 0x41, and no rule sees a trail byte
    EXPECT_EQ(japanese("\x83\x41"), std::vector<std::string>{});
    EXPECT_EQ(japanese(""), std::vector<std::string>{});
    EXPECT_EQ(japanese("dog"), std::vector<std::string>{});
}

} // namespace
