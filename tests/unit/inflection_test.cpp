// The suffix rules, the past-tense redirect and the small string helpers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine.h"
#include "lookup/inflection.h"
#include "lookup_strategy_recorder.h"
#include "readdic.h"
#include "wstr.h"

namespace {

using recorder::Hit;
using recorder::LookupRecorder;

// One run of the rules: the recorder answers from hits, and the look-ups it noted, joined in
// order, must equal expected.
struct InflectionCase {
    const char *word;
    std::vector<Hit> hits;
    const char *expected; // the candidates in order; every look-up is in mode 1
    // 1 once a candidate was answered with 1. An answer of 2, as for "go" from "goes", leaves it
    // 0.
    int result;
};

// A hit does not end every rule: for "stopped" a hit on "stop" drops "stopp", while "running"
// still tries "run" after "runn" was found. The order differs too: -ed tries the single consonant
// first, -ing the double one. Added letters are lower case even for a word in capitals, as in
// "LIVe".
const std::vector<InflectionCase> inflection_cases = {
    {"stopped", {}, "stop/1 stopp/1", 0},
    {"stopped", {{"stop"}}, "stop/1", 1},
    {"called", {{"call"}}, "cal/1 call/1", 1},
    {"tallest", {}, "tal/1 tall/1", 0},
    {"biggest", {{"big"}}, "big/1", 1},
    {"bigger", {{"big"}}, "big/1", 1},
    {"happiest", {{"happie"}}, "happie/1 happi/1 happy/1", 1},
    {"lived", {}, "live/1 liv/1", 0},
    {"tried", {}, "trie/1 tri/1 try/1", 0},
    {"seed", {}, "see/1 se/1", 0},
    {"wolves", {}, "wolve/1 wolfe/1 wolf/1", 0},
    {"knives", {{"knife"}}, "knive/1 knife/1 knif/1", 1},
    {"boxes", {}, "boxe/1 box/1", 0},
    {"flies", {}, "flie/1 fli/1 fly/1", 0},
    {"goes", {{"go", "", 2}}, "goe/1 go/1", 0},
    {"dogs", {}, "dog/1", 0},
    {"calling", {}, "call/1 cal/1", 0},
    {"running", {{"runn"}}, "runn/1 run/1", 1},
    {"making", {}, "make/1 mak/1", 0},
    {"studying", {}, "studye/1 study/1 studie/1", 0},
    {"dying", {}, "dye/1 dy/1 die/1", 0},
    {"DOGS", {}, "DOG/1", 0},
    {"STOPPED", {}, "STOP/1 STOPP/1", 0},
    {"LIVED", {}, "LIVe/1 LIV/1", 0},
    {"TRIED", {}, "TRIe/1 TRI/1 TRy/1", 0},
    {"STUDYING", {}, "STUDYe/1 STUDY/1 STUDie/1", 0},
    {"ed", {}, "", 0},
    {"s", {}, "", 0},
    {"ing", {}, "", 0},
    {"went", {}, "", 0},
};

TEST(InflectionRules, SequencesOfLookUps)
{
    DicIndexImage image = {};
    for (const InflectionCase &c : inflection_cases) {
        SCOPED_TRACE(c.word);
        LookupRecorder rec(c.hits);
        EXPECT_EQ(lookup_inflections(&dic_default_engine()->lookup, &image, c.word, ""), c.result);
        EXPECT_EQ(rec.sequence(), c.expected);
    }
}

TEST(InflectionHelpers, EndsWithAndCutEnd)
{
    EXPECT_EQ(ends_with("dogs", "s"), 1);
    EXPECT_EQ(ends_with("DOGS", "s"), 1);
    // The word must be longer than the suffix, which fits the table above, where "s", "ed" and
    // "ing" cause no look-up.
    EXPECT_EQ(ends_with("s", "s"), 0);
    EXPECT_EQ(ends_with("Dogs.", "."), 1);
    EXPECT_EQ(ends_with("dog", "s"), 0);
    EXPECT_EQ(ends_with("", "s"), 0);

    // A cut that would leave nothing is ignored: of three letters, 2 leaves "a", but 3 and 5 leave
    // "abc".
    const struct {
        int n;
        const char *left;
    } cuts[] = {{0, "abc"}, {1, "ab"}, {2, "a"}, {3, "abc"}, {5, "abc"}};
    for (const auto &cut : cuts) {
        char text[] = "abc";
        cut_end(text, cut.n);
        EXPECT_STREQ(text, cut.left) << cut.n;
    }
}

struct RedirectCase {
    const char *name;
    std::string text;
    int result;
    std::string word; // what redirectWord holds afterwards
};

TEST(Redirect, WordInFrontOfTheMarker)
{
    const std::string marker = "\x82\xCC\x89\xDF\x8B\x8E"; // "の過去"
    const std::vector<RedirectCase> cases = {
        {"entry text", "\x81\xA1went \x81\xA8 go\x82\xCC\x89\xDF\x8B\x8E\n", 1, "go"}, // "■went → goの過去\n"
        {"only the first marker counts", "\x81\xA1went \x81\xA8 go\x82\xCC\x89\xDF\x8B\x8E\n\x81\xA1" "did \x81\xA8 do\x82\xCC\x89\xDF\x8B\x8E\n", 1, "go"}, // "■went → goの過去\n■did → doの過去\n"
        {"longer reference", "\x81\xA1was \x81\xA8 be\x82\xCC\x89\xDF\x8B\x8E\x8C\x60\n", 1, "be"}, // "■was → beの過去形\n"
        {"trail byte that looks like a letter", "\x83\x41\x82\xCC\x89\xDF\x8B\x8E", 0, "keep"}, // "アの過去"
        {"trail byte before the word", "\x83\x41go\x82\xCC\x89\xDF\x8B\x8E", 1, "go"}, // "アgoの過去"
        {"digits", "1990\x82\xCC\x89\xDF\x8B\x8E", 0, "keep"}, // "1990の過去"
        // 0x88 0x82 is one character; the marker's bytes match from its second byte.
        {"marker inside a double-byte character", "\x88\x82\xCC\x89\xDF\x8B\x8E", 0, "keep"},
        {"marker at the start", "\x82\xCC\x89\xDF\x8B\x8E\n", 0, "keep"}, // "の過去\n"
        {"no marker", "\x81\xA1go \x81\xA8 \x8D\x73\x82\xAD\n", 0, "keep"}, // "■go → 行く\n"
        {"99 letters", std::string(99, 'a') + marker, 1, std::string(99, 'a')},
        {"100 letters", std::string(100, 'a') + marker, 0, "keep"},
        {"spaces before the marker", "\x81\xA1went \x81\xA8 go \x82\xCC\x89\xDF\x8B\x8E\n", 1, "go"}, // "■went → go の過去\n"
        {"spaces alone", "\x81\xA1went \x81\xA8   \x82\xCC\x89\xDF\x8B\x8E\n", 0, "keep"}, // "■went →   の過去\n"
        {"spaces after a trail byte", "\x83\x41 \x82\xCC\x89\xDF\x8B\x8E", 0, "keep"}, // "ア の過去"
        {"96 letters and 3 spaces", std::string(96, 'a') + "   " + marker, 1, std::string(96, 'a')},
        {"97 letters and 3 spaces", std::string(97, 'a') + "   " + marker, 0, "keep"},
    };
    for (const RedirectCase &c : cases) {
        SCOPED_TRACE(c.name);
        char redirectWord[YRDIC_WORD_MAX + 1] = "keep";
        EXPECT_EQ(extract_redirect(c.text.c_str(), redirectWord), c.result);
        EXPECT_EQ(redirectWord, c.word);
    }
}

TEST(Redirect, BytePart)
{
    const struct {
        const char *text;
        int n;
        // 1 for a single byte or the first of a pair, 2 for the second of a pair.
        int part;
    } cases[] = {
        {"\x83\x41\x41", 0, 1},
        {"\x83\x41\x41", 1, 2},
        {"\x83\x41\x41", 2, 1},
        {"\x80\x41", 1, 1},
        {"\x81\x80\x41", 2, 1},
        {"\xB1\xB1\x41", 1, 1},
        {"\xB1\xB1\x41", 2, 1},
        // 0x9F is a lead byte and a trail byte: only a count tells them apart.
        {"\x88\x9F\x88\x9F\x88\x9F", 3, 2},
        {"\x88\x9F\x88\x9F\x88\x9F", 4, 1},
        {"\x88\x9F\x41\x88\x9F\x88\x9F", 4, 2},
        {"\x88\x9F\x41\x88\x9F\x88\x9F", 5, 1},
        {"\x88\x9F\x41\x88\x9F\x88\x9F", 6, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sjis_byte_part(c.text, c.n), c.part) << "n = " << c.n;
}

// The shortcuts near the position give what a count from the first byte gives.
TEST(Redirect, BytePartAgreesWithACountFromTheStart)
{
    // Each value can be a trail byte, so whatever follows a lead byte completes a pair and the
    // count needs to test for lead bytes alone.
    const unsigned char alphabet[] = {0x41, 0x80, 0x81, 0x9F, 0xA1, 0xB1, 0xE0, 0xFC};
    const int size = sizeof alphabet;
    const int length = 6;
    int combinations = 1;
    for (int i = 0; i < length; i++)
        combinations *= size;
    for (int k = 0; k < combinations; k++) {
        char text[length + 1] = {};
        // Reads k as a base-8 number, lowest digit first: k = 10 has the digits 2 and 1, so the
        // text begins 0x81 0x80 and goes on with 0x41. This reaches all 8^6 = 262144 texts.
        for (int i = 0, rest = k; i < length; i++, rest /= size)
            text[i] = (char)alphabet[rest % size];
        int position = 0;
        for (int n = 0; n < length; n++) {
            // position is kept from one n to the next. It stops at n when a character starts
            // there, or at n + 1 when n is the second byte of a pair.
            while (position < n)
                position += is_sjis_lead((unsigned char)text[position]) ? 2 : 1;
            ASSERT_EQ(sjis_byte_part(text, n), position == n ? 1 : 2) << k << " n = " << n;
        }
    }
}

} // namespace
