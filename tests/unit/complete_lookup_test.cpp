// The complete modes of yrdic_lookup: exact headwords over the whole index,
// prefix listings that page, the strategy without its walk limit, whole
// entries joined from their continuation lines, the cut flags, and words
// that Shift-JIS cannot write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cp932_utf8.h"
#include "dic_fixture.h"
#include "index/sort_rules.h"
#include "translit.h"
#include "wstr.h"

namespace {

struct Looked {
    int code;
    std::vector<yrdic_record> records;
    unsigned cuts;
};

Looked look_up(yrdic_engine *engine, const std::string &word, int mode, int maxEntries = 0,
               const char *after = nullptr)
{
    yrdic_options options = {};
    options.mode = mode;
    options.maxEntries = maxEntries;
    options.after = after;
    const yrdic_record *records;
    int count;
    Looked got;
    got.code = yrdic_lookup(engine, word.c_str(), &options, &records, &count);
    got.records.assign(records, records + count);
    got.cuts = yrdic_cuts(engine);
    return got;
}

std::vector<std::string> headwords_of(const Looked &looked)
{
    std::vector<std::string> out;
    for (const yrdic_record &r : looked.records)
        out.push_back(r.headword);
    return out;
}

// An engine over one dictionary of the given text, its index built.
class Dict {
public:
    Dict(const std::string &text, char type, unsigned flags = 0)
    {
        fixture::write_file(path(), text);
        engine = yrdic_open(flags);
        EXPECT_EQ(yrdic_add(engine, path().c_str(), type, YRDIC_BUILD), YRDIC_OK) << yrdic_message(engine);
    }
    ~Dict() { yrdic_close(engine); }
    std::string path() const { return dir.file("d.txt"); }
    uint32_t blocks() const
    {
        yrdic_dict_info info;
        yrdic_dict(engine, 0, &info);
        return info.blocks;
    }

    fixture::TempDir dir;
    yrdic_engine *engine;
};

// 30 and more blocks of type P whose headwords all begin with 日: the walk
// of 20 blocks from the first of them ends before 日本 and 日本語, the last.
std::string japanese_dictionary()
{
    std::vector<std::string> headwords = {"\x93\xFA"}; // "日"
    for (int i = 0; i < 40; i++)
        for (int j = 0; j < 12; j++)
            headwords.push_back("\x93\xFA" + std::string{'\x82', (char)(0x9F + i), '\x82', (char)(0x9F + j)}); // "日"
    std::sort(headwords.begin(), headwords.end());
    std::string text;
    for (const std::string &h : headwords)
        text += h + "\r\n" + std::string(700, 'x') + "\r\n";
    return text + "\x93\xFA\x96\x7B\r\nJapan\r\n\x93\xFA\x96\x7B\x8C\xEA\r\nthe Japanese language\r\n"; // "日本\r\nJapan\r\n日本語\r\nthe Japanese language\r\n"
}

TEST(CompleteLookup, FindsWhatTheTwentyBlockWalkMisses)
{
    Dict d(japanese_dictionary(), 'P');
    ASSERT_GE(d.blocks(), 30u);
    struct Case {
        const char *word;
        int mode;
        std::vector<std::string> headwords;
        unsigned cuts;
    } cases[] = {
        {"\x93\xFA\x96\x7B\x8C\xEA", YRDIC_CLASSIC, {"\x93\xFA"}, YRDIC_CUT_WALK}, // "日本語", "日"
        // the word's own headword: the shorter ones it begins with are no form of it
        {"\x93\xFA\x96\x7B\x8C\xEA", YRDIC_FULL, {"\x93\xFA\x96\x7B\x8C\xEA"}, 0}, // "日本語", "日本語"
        {"\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", YRDIC_FULL, {"\x93\xFA", "\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B\x8C\xEA"}, 0}, // "日本語を", "日", "日本", "日本語"
        {"\x93\xFA\x96\x7B\x8C\xEA", YRDIC_EXACT, {"\x93\xFA\x96\x7B\x8C\xEA"}, 0}, // "日本語", "日本語"
        {"\x93\xFA\x96\x7B", YRDIC_EXACT, {"\x93\xFA\x96\x7B"}, 0}, // "日本", "日本"
        {"\x93\xFA", YRDIC_EXACT, {"\x93\xFA"}, 0}, // "日", "日"
        {"\x93\xFA\x96\x7B\x90\x6C", YRDIC_EXACT, {}, 0}, // "日本人"
        {"\x93\xFA\x96\x7B", YRDIC_PREFIX, {"\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B\x8C\xEA"}, 0}, // "日本", "日本", "日本語"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " mode " + std::to_string(c.mode));
        Looked got = look_up(d.engine, c.word, c.mode, 1000);
        EXPECT_EQ(headwords_of(got), c.headwords);
        EXPECT_EQ(got.code, c.headwords.empty() ? YRDIC_NOT_FOUND : YRDIC_OK);
        EXPECT_EQ(got.cuts, c.cuts);
    }
}

// Type P headwords in byte order, many of them beginnings of others and
// neighbours that differ only in a late byte (a lead byte, a trail byte
// above or below the word's, ASCII, leading spaces): the exact look-up of
// each headword, of each of its beginnings and of each with a piece more
// finds every entry whose line is that word, and no other.
TEST(CompleteLookup, ExactFindsByteOrderedHeadwordsAmongTheirNeighbours)
{
    const std::vector<std::string> pieces = {"\x93\xFA", "\x93\xFB", "\x96\x7B", "\x82\xA0", "\x82\x9F",
                                             "a", "A", " ", "\xB1"};
    std::mt19937 random(5);
    std::vector<std::string> headwords;
    for (int i = 0; i < 1500; i++) {
        std::string h;
        for (size_t n = 1 + random() % 4; n > 0; n--)
            h += pieces[random() % pieces.size()];
        headwords.push_back(h);
    }
    std::sort(headwords.begin(), headwords.end());
    std::string text;
    for (size_t i = 0; i < headwords.size(); i++)
        text += headwords[i] + "\r\n" + std::to_string(i) + std::string(40, 'x') + "\r\n";
    Dict d(text, 'P');
    ASSERT_GE(d.blocks(), 4u);
    std::vector<std::string> words;
    for (const std::string &h : headwords) {
        for (size_t n = 1; n <= h.size(); n++)
            words.push_back(h.substr(0, n));
        words.push_back(h + pieces[random() % pieces.size()]);
    }
    for (const std::string &word : words) {
        if (word.find_first_not_of(' ') == std::string::npos)
            continue;
        const size_t expected = (size_t)std::count(headwords.begin(), headwords.end(), word);
        Looked got = look_up(d.engine, word, YRDIC_EXACT, 1000);
        ASSERT_EQ(got.records.size(), expected) << testing::PrintToString(word);
    }
}

// Text of n bytes that says where each byte stands.
std::string counted_text(size_t n)
{
    std::string text;
    while (text.size() < n)
        text += std::to_string(text.size()) + ",";
    text.resize(n);
    return text;
}

// An entry written as the converter writes a long one: lines of the same
// headword, each full but the last.
std::string continued_entry(char type, const std::string &headword, const std::string &definition)
{
    const std::string head = type == 'P' ? "" : "\x81\xA1" + headword + " : ";
    const size_t room = 4085 - head.size();
    std::string text;
    for (size_t at = 0; at < definition.size(); at += room) {
        const std::string part = definition.substr(at, room);
        text += type == 'P' ? headword + "\r\n" + part + "\r\n" : head + part + "\r\n";
    }
    return text;
}

TEST(CompleteLookup, EntriesContinuedOnFurtherLinesComeBackWhole)
{
    const std::string definition = counted_text(9000);
    for (char type : {'E', 'P'}) {
        SCOPED_TRACE(type);
        auto line = [type](const std::string &h, const std::string &d) {
            return type == 'P' ? h + "\r\n" + d + "\r\n" : "\x81\xA1" + h + " : " + d + "\r\n";
        };
        // Two entries of one headword that are not continued stay two.
        Dict d(line("dog", "a") + line("dog", "b") + continued_entry(type, "long", definition) +
                   line("longer", "c") + line("zebra", std::string(3000, 'z')),
               type);
        for (int mode : {YRDIC_FULL, YRDIC_EXACT, YRDIC_PREFIX}) {
            SCOPED_TRACE(mode);
            Looked got = look_up(d.engine, "long", mode);
            const std::vector<std::string> expected =
                mode == YRDIC_PREFIX ? std::vector<std::string>{"long", "longer"} : std::vector<std::string>{"long"};
            ASSERT_EQ(headwords_of(got), expected);
            EXPECT_EQ(std::string(got.records[0].definition), definition);
            EXPECT_EQ(got.records[0].cut, 0u);
            EXPECT_EQ(got.cuts, 0u);
            EXPECT_EQ(std::string(yrdic_text(d.engine)).find(definition) != std::string::npos, true);
            EXPECT_EQ(look_up(d.engine, "dog", mode).records.size(), 2u);
            EXPECT_EQ(std::string(look_up(d.engine, "zebra", mode).records[0].definition),
                      std::string(3000, 'z'));
        }
        // DicStart's cut, now with a flag.
        Looked classic = look_up(d.engine, "long", YRDIC_CLASSIC);
        ASSERT_EQ(classic.records.size(), 3u);
        EXPECT_EQ(std::string(classic.records[0].definition), definition.substr(0, 1000));
        EXPECT_EQ(classic.records[0].cut, (unsigned)YRDIC_CUT_DEFINITION);
        EXPECT_EQ(classic.cuts, (unsigned)YRDIC_CUT_DEFINITION);
    }
}

// More whole entries than the engine's own record store holds: the store
// moves to the heap and grows there twice, with every record's strings,
// also in the middle of a continued entry.
TEST(CompleteLookup, ListingsLargerThanTheOwnStoreStayWhole)
{
    std::string text;
    std::vector<std::string> definitions;
    for (int i = 0; i < 1000; i++) {
        definitions.push_back(std::to_string(i) + ":" + counted_text(i % 3 ? 3000 : 7000));
        text += continued_entry('E', "w" + std::to_string(1000 + i), definitions.back());
    }
    Dict d(text, 'E');
    Looked got = look_up(d.engine, "w", YRDIC_PREFIX, 2000);
    ASSERT_NE(d.engine->recordBytes, d.engine->ownRecordBytes) << "the listing fits the own store";
    ASSERT_EQ(got.records.size(), definitions.size());
    for (size_t i = 0; i < definitions.size(); i++) {
        EXPECT_EQ(std::string(got.records[i].headword), "w" + std::to_string(1000 + i));
        EXPECT_EQ(std::string(got.records[i].definition), definitions[i]);
    }
    EXPECT_EQ(got.cuts, 0u);
}

TEST(CompleteLookup, PrefixListingsPageWithAfter)
{
    std::string text;
    std::vector<std::string> all;
    for (int i = 0; i < 40; i++) {
        const std::string h = "ta" + std::string{(char)('a' + i / 5), (char)('a' + i % 5)};
        all.push_back(h);
        text += "\x81\xA1" + h + " : " + std::to_string(i) + "\r\n";
        // Some headwords have two entries, one of them across a page's end.
        if (i % 7 == 3) {
            all.push_back(h);
            text += "\x81\xA1" + h + " : again\r\n";
        }
    }
    Dict d(continued_entry('E', "ta", counted_text(5000)) + text + "\x81\xA1tb : x\r\n", 'E');
    all.insert(all.begin(), "ta");

    Looked whole = look_up(d.engine, "ta", YRDIC_PREFIX, 1000);
    EXPECT_EQ(headwords_of(whole), all);
    EXPECT_EQ(whole.cuts, 0u);
    // A page of at least two holds every headword's entries here.
    for (int max : {2, 4, 5, 11}) {
        SCOPED_TRACE(max);
        std::vector<std::string> paged;
        std::string after;
        for (int page = 0; page < 100; page++) {
            Looked got = look_up(d.engine, "TA", YRDIC_PREFIX, max, page ? after.c_str() : nullptr);
            ASSERT_LE(got.records.size(), (size_t)max);
            ASSERT_FALSE(got.records.empty());
            for (const yrdic_record &r : got.records) {
                EXPECT_EQ(r.kind, YRDIC_LISTED);
                EXPECT_EQ(r.reached, YRDIC_BY_PREFIX);
                paged.push_back(r.headword);
            }
            after = paged.back();
            if (!(got.cuts & YRDIC_CUT_MAX))
                break;
        }
        EXPECT_EQ(paged, all);
    }
    EXPECT_EQ(look_up(d.engine, "tb", YRDIC_PREFIX, 5).cuts, 0u);
    EXPECT_EQ(look_up(d.engine, "tc", YRDIC_PREFIX).code, YRDIC_NOT_FOUND);
}

TEST(CompleteLookup, WordsShiftJisCannotWriteAreNotFound)
{
    // A character no rule transliterates is never looked up as '?'; where
    // the build has the rules (translit.h), café is looked up as cafe.
    Dict d("\x81\xA1" "caf? : question\r\n\x81\xA1" "cafe : coffee\r\n", 'E', YRDIC_UTF8);
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL, YRDIC_EXACT, YRDIC_PREFIX}) {
        SCOPED_TRACE(mode);
        Looked got = look_up(d.engine, u8"caf\u2603", mode);
        EXPECT_EQ(got.code, YRDIC_NOT_FOUND);
        EXPECT_TRUE(got.records.empty());
        EXPECT_EQ(look_up(d.engine, "cafe", mode).records.size(), 1u);
        Looked accented = look_up(d.engine, u8"café", mode);
        if (translit_available()) {
            ASSERT_EQ(accented.records.size(), 1u);
            EXPECT_STREQ(accented.records[0].definition, "coffee");
        } else {
            EXPECT_EQ(accented.code, YRDIC_NOT_FOUND);
        }
    }
}

// Words longer than the engine's own word buffers (a sentence-long headword
// of FreeDict, one with a typographic apostrophe, one longer than a line)
// are looked up whole or found nowhere, never written past their buffers.
TEST(CompleteLookup, WordsLongerThanAWordAreLookedUpWhole)
{
    const std::string sentence = "der Alte des Heiligtums, " + std::string(200, 'x') + " ist";
    const std::string quoted = std::string(150, 'y') + "\x81\x66s"; // ’ in Shift-JIS
    Dict d("\x81\xA1" + sentence + " : long\r\n\x81\xA1" + quoted + " : quoted\r\n\x81\xA1zebra : z\r\n",
           'E');
    for (int mode : {YRDIC_FULL, YRDIC_EXACT}) {
        SCOPED_TRACE(mode);
        Looked got = look_up(d.engine, " " + sentence + " ", mode);
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_STREQ(got.records[0].definition, "long");
        got = look_up(d.engine, quoted, mode);
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_STREQ(got.records[0].definition, "quoted");
        EXPECT_EQ(look_up(d.engine, std::string(5000, 'z') + ",", mode).code, YRDIC_NOT_FOUND);
    }
}

TEST(CompleteLookup, TypedWordsAreTransliteratedAsTheConverterWritesThem)
{
    if (!translit_available())
        GTEST_SKIP() << "this build has no transliteration";
    // Each headword as yrdic convert writes it, then the word as its entry
    // writes it and a user types it.
    const struct Case {
        const char *headword, *typed;
    } cases[] = {
        {u8"θαμνοσ", u8"θάμνος"},
        {u8"Австралийа", u8"Австралија"},
        {u8"буджет", u8"буџет"},
        {u8"祈祷師", u8"祈禱師"},
        {u8"代掻き", u8"代搔き"},
        {u8"アメリカだに", u8"アメリカ蜱"},
        {"agni", u8"अग्नि"},
        {"aljmbaz", u8"الجمباز"},
        {"hangug", u8"한국"},
        {u8"\"Zeit“", u8"„Zeit“"},
    };
    std::vector<std::string> lines;
    for (const Case &c : cases)
        lines.push_back(utf8_to_sjis(u8"■" + std::string(c.headword) + " : " + c.headword));
    std::sort(lines.begin(), lines.end(), [](const std::string &a, const std::string &b) { return sjis_stricmp(a.c_str(), b.c_str()) < 0; });
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    Dict d(text, 'E', YRDIC_UTF8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Looked got = look_up(d.engine, c.typed, YRDIC_EXACT);
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_STREQ(got.records[0].definition, c.headword);
    }
}

// The samples, as the engine test copies and indexes them.
struct Sample {
    const char *name;
    char type;
};
const Sample samples[] = {
    {"eiwa.txt", 'E'}, {"names.txt", 'F'}, {"waei.txt", 'P'}, {"terms.txt", 'S'}, {"phrases.txt", 'T'},
};

// The headword of a record's field, cut as the builder cuts it.
std::string builder_headword(char type, const std::string &field)
{
    // A space after the mark: a field may begin with a digit.
    std::string line = (type == 'E' || type == 'F' ? "\x81\xA1 " : "") + field;
    std::vector<char> headword(line.size() + 1);
    int sortLength;
    line_headword(type, line.c_str(), headword.data(), &sortLength);
    return headword.data();
}

int compare(char type, const std::string &a, const std::string &b)
{
    return type == 'F' || type == 'P' ? strcmp(a.c_str(), b.c_str()) : sjis_stricmp(a.c_str(), b.c_str());
}

TEST(CompleteLookup, ExactFindsEveryHeadwordOfTheSamplesAndNoOther)
{
    fixture::TempDir dir;
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.name);
        std::filesystem::copy_file(std::string(YRDIC_SAMPLES) + "/" + s.name, dir.file(s.name));
        yrdic_engine *engine = yrdic_open(0);
        ASSERT_EQ(yrdic_add(engine, dir.file(s.name).c_str(), s.type, YRDIC_BUILD), YRDIC_OK);
        std::vector<std::string> headwords;
        yrdic_each_headword(
            engine, 0,
            [](void *context, const char *headword) {
                static_cast<std::vector<std::string> *>(context)->push_back(headword);
                return 0;
            },
            &headwords);
        ASSERT_FALSE(headwords.empty());
        for (const std::string &h : headwords) {
            SCOPED_TRACE(h);
            Looked got = look_up(engine, h, YRDIC_EXACT);
            const size_t same = (size_t)std::count_if(headwords.begin(), headwords.end(),
                                                      [&](const std::string &o) { return compare(s.type, o, h) == 0; });
            EXPECT_EQ(got.records.size(), same);
            for (const yrdic_record &r : got.records)
                EXPECT_EQ(compare(s.type, builder_headword(s.type, r.headword), h), 0) << r.headword;
        }
        yrdic_close(engine);
    }
}

// A record with its own copies of the strings, which the engine's next call reuses.
struct Kept {
    int dict, reached;
    std::string headword, definition;
};

bool same_entry(const Kept &a, const yrdic_record &b)
{
    return a.dict == b.dict && a.headword == b.headword && a.definition == b.definition;
}

// Over the samples, the programs' strategy finds what DicStart's finds as
// the word itself, its case variants, the redirect, the phrases and the
// listing of a word found nowhere; the word's own entries come first in
// each dictionary, and every base form says its rule.
TEST(CompleteLookup, FullKeepsTheClassicFindsOfTheWordWithItsOwnEntriesFirst)
{
    fixture::TempDir dir;
    yrdic_engine *engine = yrdic_open(0);
    std::vector<std::string> words = {"went", "dogs", "Dogs.", "don't", "take off", "New York", "zzzz", ""};
    for (const Sample &s : samples) {
        std::filesystem::copy_file(std::string(YRDIC_SAMPLES) + "/" + s.name, dir.file(s.name));
        ASSERT_EQ(yrdic_add(engine, dir.file(s.name).c_str(), s.type, YRDIC_BUILD | YRDIC_INFLECT), YRDIC_OK);
        yrdic_each_headword(
            engine, yrdic_count(engine) - 1,
            [](void *context, const char *headword) {
                auto &list = *static_cast<std::vector<std::string> *>(context);
                list.push_back(headword);
                list.push_back(std::string(headword) + "s");
                return 0;
            },
            &words);
    }
    for (int phrases : {0, 1})
        for (int prefix : {0, 1})
            for (const std::string &word : words) {
                SCOPED_TRACE(word + " phrases " + std::to_string(phrases) + " prefix " + std::to_string(prefix));
                yrdic_options options = {};
                options.following = phrases ? "off" : "";
                options.matchPhrases = phrases;
                options.prefixFallback = prefix;
                const yrdic_record *records;
                int count;
                yrdic_lookup(engine, word.c_str(), &options, &records, &count);
                std::vector<Kept> classic;
                for (int i = 0; i < count; i++)
                    classic.push_back({records[i].dict, records[i].reached, records[i].headword, records[i].definition});
                if (yrdic_cuts(engine))
                    continue;
                options.mode = YRDIC_FULL;
                ASSERT_NE(yrdic_lookup(engine, word.c_str(), &options, &records, &count), YRDIC_MISUSE);
                std::vector<yrdic_record> full(records, records + count);
                const bool listedOnly = std::all_of(full.begin(), full.end(),
                                                    [](const yrdic_record &r) { return r.kind == YRDIC_LISTED; });
                for (const Kept &c : classic) {
                    const char type = samples[c.dict].type;
                    const bool kept = (c.reached == YRDIC_BY_WORD && compare(type, builder_headword(type, c.headword), word) == 0) ||
                                      c.reached == YRDIC_BY_CASE || c.reached == YRDIC_BY_REDIRECT ||
                                      c.reached == YRDIC_BY_PHRASE || (c.reached == YRDIC_BY_PREFIX && listedOnly);
                    if (kept) {
                        EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const yrdic_record &f) { return same_entry(c, f); }))
                            << c.headword << " reached " << c.reached;
                    }
                }
                for (size_t i = 0; i < full.size(); i++) {
                    const char type = samples[full[i].dict].type;
                    if (full[i].reached == YRDIC_BY_BASE_FORM) {
                        EXPECT_STRNE(full[i].rule, "") << full[i].headword;
                    }
                    if (compare(type, builder_headword(type, full[i].headword), word) != 0)
                        continue;
                    for (size_t j = 0; j < i; j++) {
                        if (full[j].dict == full[i].dict) {
                            EXPECT_EQ(compare(type, builder_headword(type, full[j].headword), word), 0)
                                << full[j].headword << " before the word's own " << full[i].headword;
                        }
                    }
                }
            }
    yrdic_close(engine);
}

TEST(CompleteLookup, RecordsSayHowTheyWereReached)
{
    Dict d("\x81\xA1" "dog : inu\r\n\x81\xA1" "go : iku\r\n\x81\xA1" "take : toru\r\n\x81\xA1"
           "take off : ririku\r\n\x81\xA1" "tall : takai\r\n\x81\xA1" "went : go\x82\xCC\x89\xDF\x8B\x8E\r\n",
           'F');
    yrdic_close(d.engine);
    d.engine = yrdic_open(0);
    ASSERT_EQ(yrdic_add(d.engine, d.path().c_str(), 'F', YRDIC_INFLECT), YRDIC_OK);
    struct Case {
        const char *word;
        int matchPhrases, prefixFallback;
        std::vector<std::pair<std::string, int>> records;
        const char *rule; // of the first record, the programs' strategy (DicStart's: none)
    } cases[] = {
        {"dogs", 0, 0, {{"dog", YRDIC_BY_BASE_FORM}}, "-s"},
        {"Dog", 0, 0, {{"dog", YRDIC_BY_CASE}}, ""},
        {"dog.", 0, 0, {{"dog", YRDIC_BY_TRIM}}, "."},
        {"went", 0, 0, {{"went", YRDIC_BY_WORD}, {"go", YRDIC_BY_REDIRECT}}, ""},
        {"take", 1, 0, {{"take", YRDIC_BY_WORD}, {"take off", YRDIC_BY_PHRASE}}, ""},
        {"ta", 0, 1, {{"take", YRDIC_BY_PREFIX}, {"tall", YRDIC_BY_PREFIX}}, ""},
    };
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.word) + " mode " + std::to_string(mode));
            yrdic_options options = {};
            options.mode = mode;
            options.matchPhrases = c.matchPhrases;
            options.prefixFallback = c.prefixFallback;
            const yrdic_record *records;
            int count;
            yrdic_lookup(d.engine, c.word, &options, &records, &count);
            std::vector<std::pair<std::string, int>> got;
            for (int i = 0; i < count; i++) {
                got.push_back({records[i].headword, records[i].reached});
                EXPECT_STREQ(records[i].rule, i || mode == YRDIC_CLASSIC ? "" : c.rule);
            }
            EXPECT_EQ(got, c.records);
        }
}

} // namespace
