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
        out.push_back(std::string(forms[i].form) + (forms[i].listed ? "" : "?") + "/" + forms[i].rule);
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
        {"axes", {"ax/noun.exc", "axis/noun.exc", "axe/-s"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(english(c.word), c.forms) << c.word;
}

TEST(EnglishBaseForms, RuleStemsThatWordNetListsComeBeforeTheOthers)
{
    const struct {
        const char *word;
        Forms forms;
    } cases[] = {
        {"dogs", {"dog/-s"}},
        {"boxes", {"box/-es", "boxe?/-s"}},
        {"glasses", {"glass/-es", "glasse?/-s"}},
        // the verbs' rules come first: does is do before it is doe
        {"does", {"do/-es", "doe/-s"}},
        {"making", {"make/-ing+e", "mak?/-ing"}},
        {"blogged", {"blog/-ed (doubled)", "blogge?/-ed+e", "blogg?/-ed"}},
        {"calling", {"call/-ing", "calle?/-ing+e"}},
        // noun.exc maps "is" to itself so that the noun rule gives no "i"
        {"is", {"be/verb.exc"}},
        // no wrong stem is listed for these words, which are lemmas themselves
        {"news", {"new?/-s"}},
        {"computer", {"comput?/-er", "compute?/-er+e"}},
        {"bus", {"bu?/-s"}},
        {"species", {"specie/-s", "specy?/-ies+y", "speci?/-es"}},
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
        {"食べた", "食べる/た"},
        {"食べて", "食べる/て"},
        {"食べている", "食べる/て+ている"},
        {"食べていました", "食べる/て+ている+ます+ました"},
        {"食べられなかった", "食べる/られる+ない+かった"},
        {"食べさせられた", "食べる/させる+られる+た"},
        {"食べたかった", "食べる/たい+かった"},
        {"食べなくて", "食べる/ない+くて"},
        {"食べれば", "食べる/ば"},
        {"行きました", "行く/ます+ました"},
        {"行った", "行く/た"},
        {"読んだ", "読む/た"},
        {"泳いで", "泳ぐ/て"},
        {"書かれた", "書く/れる+た"},
        {"話せない", "話す/可能+ない"},
        {"買わなかったら", "買う/ない+かった+たら"},
        {"待っちゃった", "待つ/て+ちゃう+た"},
        {"高かった", "高い/かった"},
        {"高くない", "高い/くない"},
        {"高くなかった", "高い/くない+かった"},
        {"高くて", "高い/くて"},
        {"来た", "来る/た"},
        {"来なかった", "来る/ない+かった"},
        {"きます", "くる/ます"},
        {"した", "する/た"},
        {"しません", "する/ます+ません"},
        {"勉強した", "勉強/する+た"},
        {"勉強させられる", "勉強/する+せる+られる"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(has(japanese(c.text), c.form)) << c.text << " -> " << c.form;
}

TEST(JapaneseDictionaryForms, FewerRulesComeFirstAndOnlyDictionaryClassesAreGiven)
{
    // 行った is 行く before 行う, the table's order
    auto went = japanese("行った");
    ASSERT_GE(went.size(), 2u);
    EXPECT_EQ(went[0], "行く/た");
    EXPECT_TRUE(has(went, "行う/た"));
    // the て form and the ます form on the way are not dictionary forms
    auto eating = japanese("食べていました");
    EXPECT_FALSE(has(eating, "食べて/ている+ます+ました"));
    EXPECT_FALSE(has(eating, "食べています/ました"));
    EXPECT_TRUE(has(eating, "食べている/ます+ました"));
    // a rule ends on a character boundary: ア is 0x83 0x41, and no rule sees a trail byte
    EXPECT_EQ(japanese("\x83\x41"), std::vector<std::string>{});
    EXPECT_EQ(japanese(""), std::vector<std::string>{});
    EXPECT_EQ(japanese("dog"), std::vector<std::string>{});
}

} // namespace
