// The strategies that search every headword, over a small table: what each
// finds for a word, and the POSIX patterns as RE2 is given them.
#include <gtest/gtest.h>

#include "posix_regex.h"
#include "strategies.h"

namespace {

using namespace yrserve;

Headwords table(bool fold)
{
    Headwords t;
    for (const char *h : {"Abbey", "abbey", "ice", "ice cream", "ice-cream", "iced tea", "nice", "receive", "recipe",
                          "robert", "rupert", "rubin", "sour cream", "the", "then", "a.b", "a+b", "x]y", "日本",
                          "日本語", "語学", "C++", "tab\there"})
        t.add(h);
    t.finish(fold);
    return t;
}

std::vector<std::string> run(const Headwords &t, const char *strategy, const std::string &word)
{
    std::vector<std::uint32_t> ids;
    std::string error;
    EXPECT_TRUE(match_table(t, *find_strategy(strategy), word, 100, ids, error)) << strategy << " " << word << ": " << error;
    std::vector<std::string> out;
    for (std::uint32_t i : ids)
        out.emplace_back(t.at(i));
    return out;
}

using Words = std::vector<std::string>;

TEST(Strategies, EachFindsWhatItsNameSays)
{
    struct {
        const char *strategy;
        std::string word;
        Words folded, exact_case; // in a dictionary that ignores ASCII case, and in one where it counts
    } cases[] = {
        {"substring", "ice", {"ice", "ice cream", "ice-cream", "iced tea", "nice"}, {"ice", "ice cream", "ice-cream", "iced tea", "nice"}},
        {"substring", "BB", {"Abbey", "abbey"}, {}},
        {"substring", "本", {"日本", "日本語"}, {"日本", "日本語"}},
        {"substring", "m\ni", {}, {}}, // never across two headwords
        {"suffix", "cream", {"ice cream", "ice-cream", "sour cream"}, {"ice cream", "ice-cream", "sour cream"}},
        {"suffix", "語", {"日本語"}, {"日本語"}},
        {"word", "cream", {"ice cream", "sour cream"}, {"ice cream", "sour cream"}},
        {"word", "ice", {"ice", "ice cream"}, {"ice", "ice cream"}},
        {"first", "ice", {"ice", "ice cream"}, {"ice", "ice cream"}},
        {"first", "cream", {}, {}},
        {"last", "cream", {"ice cream", "sour cream"}, {"ice cream", "sour cream"}},
        {"last", "tea", {"iced tea"}, {"iced tea"}},
        {"soundex", "Robert", {"robert", "rupert"}, {"robert", "rupert"}},
        {"soundex", "rubin", {"rubin"}, {"rubin"}},
        {"lev", "recieve", {"receive"}, {"receive"}},       // a swap counts one edit
        {"lev", "teh", {"the"}, {"the"}},
        {"lev", "ABBEY", {"Abbey", "abbey"}, {}},
        {"lev", "ica", {"ice"}, {"ice"}},
        {"lev", "本日語", {"日本語"}, {"日本語"}},
        {"lev", "x", {}, {}},
        {"re", "^ice.c", {"ice cream", "ice-cream"}, {"ice cream", "ice-cream"}},
        {"re", "(^| )cream$", {"ice cream", "sour cream"}, {"ice cream", "sour cream"}},
        {"re", "^a\\.b$", {"a.b"}, {"a.b"}},
        {"re", "^icex*", {"ice", "ice cream", "ice-cream", "iced tea"}, {"ice", "ice cream", "ice-cream", "iced tea"}},
        {"re", "^ices?", {"ice", "ice cream", "ice-cream", "iced tea"}, {"ice", "ice cream", "ice-cream", "iced tea"}},
        {"re", "^ic|^th", {"ice", "ice cream", "ice-cream", "iced tea", "the", "then"},
         {"ice", "ice cream", "ice-cream", "iced tea", "the", "then"}},
        {"re", "^日本語?$", {"日本", "日本語"}, {"日本", "日本語"}},
        {"re", "^*", {}, {}},
        {"regexp", "^icex\\{0,1\\}", {"ice", "ice cream", "ice-cream", "iced tea"},
         {"ice", "ice cream", "ice-cream", "iced tea"}},
        {"re", "^a+b", {"Abbey", "abbey"}, {"abbey"}}, // + repeats
        {"re", "[[:space:]]", {"ice cream", "iced tea", "sour cream", "tab\there"},
         {"ice cream", "iced tea", "sour cream", "tab\there"}},
        {"re", "^R[UO]", {"robert", "rupert", "rubin"}, {}},
        {"re", "[]]", {"x]y"}, {"x]y"}},
        {"re", "^.{2}$", {"日本", "語学"}, {"日本", "語学"}}, // characters, not bytes
        {"re", "*ce$", {}, {}},                            // a leading * is literal
        {"re", "^ab**e", {"Abbey", "abbey"}, {"abbey"}}, // a repetition of a repetition is one
        {"re", "\\<cream", {"ice cream", "ice-cream", "sour cream"}, {"ice cream", "ice-cream", "sour cream"}},
        {"regexp", "^a+b", {"a+b"}, {"a+b"}},              // + is literal
        {"regexp", "^r\\(u\\|o\\)b", {"robert", "rubin"}, {"robert", "rubin"}},
        {"regexp", "^ic\\{1,\\}e$", {"ice"}, {"ice"}},
        {"regexp", "*", {}, {}},
        {"regexp", "C++", {"C++"}, {"C++"}},
        {"regexp", "^ni\\+c", {"nice"}, {"nice"}},           // GNU's \+ repeats
    };
    Headwords folded = table(true), exact_case = table(false);
    for (const auto &c : cases) {
        EXPECT_EQ(run(folded, c.strategy, c.word), c.folded) << c.strategy << " " << c.word;
        EXPECT_EQ(run(exact_case, c.strategy, c.word), c.exact_case) << c.strategy << " " << c.word << " (case counts)";
    }
}

TEST(Strategies, AnswersStopAtTheRoomGiven)
{
    Headwords t = table(true);
    std::vector<std::uint32_t> ids;
    std::string error;
    ASSERT_TRUE(match_table(t, *find_strategy("re"), "e", 2, ids, error));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1}));
}

TEST(Strategies, PatternsThatCannotBeUsedSayWhy)
{
    Headwords t = table(true);
    struct {
        const char *strategy;
        std::string pattern;
        const char *reason; // a part of the error
    } cases[] = {
        {"re", "a(", "missing )"},
        {"re", "[abc", "unmatched ["},
        {"re", "a\\", "trailing backslash"},
        {"re", "(a)\\1", "back-references"},
        {"regexp", "\\(a\\)\\1", "back-references"},
        {"regexp", "a\\)", "unmatched \\)"},
        {"regexp", "a\\{1", "interval"},
        {"re", "[[:nosuch:]]", "unknown character class"},
        {"re", "[[.ab.]]", "collating elements"},
        {"re", "x{1001}", "repetition"},
        {"re", "((((((((((a{1000}){1000}){1000}){1000}))))))))", "repetition"},
        {"re", std::string(10000, 'a'), "longer than"},
        {"re", std::string(1000, '('), "missing )"},
    };
    for (const auto &c : cases) {
        std::vector<std::uint32_t> ids;
        std::string error;
        EXPECT_FALSE(match_table(t, *find_strategy(c.strategy), c.pattern, 10, ids, error)) << c.pattern;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.pattern.substr(0, 40) << ": " << error;
    }
}

TEST(Strategies, PosixSyntaxAsRe2Reads)
{
    struct {
        const char *pattern;
        bool extended;
        const char *re2;
    } cases[] = {
        {"a{2,3}b", true, "a{2,3}b"},      {"a{x", true, "a\\{x"},         {"{2}a", true, "\\{2}a"},
        {"a**", true, "(?:a*)*"},          {"(ab)+?", true, "(?:(ab)+)?"}, {"[]a\\]", true, "[\\]a\\\\]"},
        {"[^]a]", true, "[^\\]a]"},        {"[[:alpha:]-]", true, "[[:alpha:]-]"},
        {"[[=e=][.-.]]", true, "[e\\-]"},  {"\\`a\\'", true, "^a$"},       {"\\<w\\>", true, "\\bw\\b"},
        {"a|*b", true, "a|\\*b"},          {"^*a", true, "^\\*a"},
        {"a+?(|)", false, "a\\+\\?\\(\\|\\)"}, {"\\(a\\)*", false, "(a)*"}, {"*a", false, "\\*a"},
        {"\\(*a\\)", false, "(\\*a)"},     {"a^b$c$", false, "a\\^b\\$c$"}, {"^a\\|^b", false, "^a|^b"},
        {"a\\{2\\}", false, "a{2}"},       {"a\\+", false, "a+"},          {"\\.\\*", false, "\\.\\*"},
    };
    for (const auto &c : cases) {
        std::string out, error;
        EXPECT_TRUE(posix_to_re2(c.pattern, c.extended, false, out, error)) << c.pattern << ": " << error;
        EXPECT_EQ(out, c.re2) << c.pattern << (c.extended ? " (extended)" : " (basic)");
    }
    // For a text whose ASCII letters are lowered, the pattern's literal letters are too, and no escape's.
    for (auto [pattern, re2] : std::vector<std::pair<const char *, const char *>>{
             {"AbC\\W[A-Z[:upper:][=Q=]]\\S\\B", "abc\\W[a-z[:alpha:]q]\\S\\B"}, {"\\A\\.X{2}", "a\\.x{2}"}}) {
        std::string out, error;
        EXPECT_TRUE(posix_to_re2(pattern, true, true, out, error)) << pattern << ": " << error;
        EXPECT_EQ(out, re2) << pattern;
    }
}

TEST(Strategies, Soundex)
{
    for (auto [word, code] : std::vector<std::pair<const char *, const char *>>{
             {"Robert", "R163"}, {"Rupert", "R163"}, {"Rubin", "R150"}, {"Tymczak", "T522"}, {"Pfister", "P236"},
             {"river red gum", "R163"}, {"Lee", "L000"}, {"42", ""}, {"日本a", "A000"}})
        EXPECT_EQ(soundex(word), code) << word;
}

} // namespace
