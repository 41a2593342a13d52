// Engines that a program opens: their look-ups against DicStart over the
// sample dictionaries, the records against the result text, messages as
// codes, builds without a dialog, listings, headword walks, UTF-8 engines,
// and engines in threads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#ifndef _WIN32
#include <thread>
#endif
#include <vector>

#include "cp932_utf8.h"
#include "dic_fixture.h"
#include "index/sort_rules.h"

namespace {

// One sample dictionary: its file name under YRDIC_SAMPLES, the type letter given to both
// yrdic_build and yrdic_add, and whether look-ups in it try inflected forms.
struct Sample {
    const char *name;
    char type;
    int inflect;
};

// A row's position is its dictionary number in an engine from open(), and the tests rely on it:
// "1/1/Tokyo/Tokyo" expects names.txt at 1, and the order {3, 0} means terms.txt, then eiwa.txt.
// New samples must not shift the existing rows.
const Sample samples[YRDIC_SLOTS] = {
    {"eiwa.txt", 'E', 1}, {"names.txt", 'F', 1}, {"waei.txt", 'P', 0},
    {"terms.txt", 'S', 0}, {"phrases.txt", 'T', 0},
};


// "　〓〓〓 n 〓〓〓\n"
std::string separator(int n)
{
    return "\x81\x40\x81\xAC\x81\xAC\x81\xAC " + std::to_string(n) + " \x81\xAC\x81\xAC\x81\xAC\n";
}

// The result text as the records tell it: each record's line, and the
// separator after each dictionary's run of records.
std::string text_of(const yrdic_record *records, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        const yrdic_record &r = records[i];
        // A listed record has its own mark and one more space after the headword; both must match
        // the engine's text byte for byte.
        if (r.kind == YRDIC_LISTED)
            text += "\x81\xA0" + std::string(r.headword) + " ";
        else
            text += "\x81\xA1" + std::string(r.headword);
        text += " \x81\xA8 " + std::string(r.definition) + "\n";
        // The end test comes first so that records[i + 1] is never read past the array. Records
        // from dictionaries 0, 0, 3 get separator 1 after the second and separator 4 after the
        // third. With no records the text stays empty.
        if (i + 1 == count || records[i + 1].dict != r.dict)
            text += separator(r.dict + 1);
    }
    return text;
}

// The dictionaries and their indexes are made once and shared by the tests, while each test has
// its own engine. A test that writes or ages files does so in a scratch TempDir of its own, so the
// shared samples stay as built.
class Engine : public testing::Test {
protected:
    // The samples are copied first because a build puts its index beside the dictionary, and the
    // source directory should not gain files.
    static void SetUpTestSuite()
    {
        dir = new fixture::TempDir;
        for (const Sample &s : samples) {
            std::filesystem::copy_file(std::string(YRDIC_SAMPLES) + "/" + s.name, dir->file(s.name));
            yrdic_engine *builder = yrdic_open(0);
            ASSERT_EQ(yrdic_build(builder, dir->file(s.name).c_str(), nullptr, s.type, nullptr, nullptr,
                                  nullptr),
                      YRDIC_OK)
                << yrdic_message(builder);
            yrdic_close(builder);
        }
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // Runs after a failed ASSERT too, so a test that sets the member does not close it itself. A
    // test that opens further engines in local variables must close those.
    void TearDown() override { yrdic_close(engine); }

    // An engine over the samples, in their order.
    yrdic_engine *open(unsigned flags = 0, int count = YRDIC_SLOTS)
    {
        yrdic_engine *e = yrdic_open(flags);
        // A smaller count takes only the first samples, as the thread test does with 3. EXPECT is
        // used because gtest's ASSERT macros need a function returning void.
        for (int i = 0; i < count; i++)
            EXPECT_EQ(yrdic_add(e, path(i).c_str(), samples[i].type,
                                samples[i].inflect ? YRDIC_INFLECT : 0),
                      YRDIC_OK);
        return e;
    }

    static std::string path(int i) { return dir->file(samples[i].name); }

    // Every headword of the samples, with forms that reach the strategy's
    // other steps, and words that are in none.
    std::vector<std::string> words()
    {
        // A separate engine without YRDIC_UTF8, so the words are code page 932 whatever the test's
        // own engine uses.
        yrdic_engine *e = open();
        std::vector<std::string> out;
        for (int i = 0; i < YRDIC_SLOTS; i++)
            yrdic_each_headword(
                e, i,
                [](void *context, const char *headword) {
                    // The headword is copied into the list; returning 0 keeps the walk going.
                    static_cast<std::vector<std::string> *>(context)->push_back(headword);
                    return 0;
                },
                &out);
        yrdic_close(e);
        // Taken before the loop, which appends to the same vector; testing out.size() instead
        // would derive forms from derived forms without end.
        size_t headwords = out.size();
        for (size_t i = 0; i < headwords; i++) {
            // A copy, not a reference: the push_back calls below may move the vector's elements.
            std::string w = out[i];
            for (const char *end : {"s", "ed", "ing", ".", "'s"})
                out.push_back(w + end);
            // The first half in bytes, rounded up: "apple" gives "app". Double-byte words can be
            // cut inside a character: 日本語 is 6 bytes, so 3 remain and the last is a lone lead
            // byte.
            out.push_back(w.substr(0, (w.size() + 1) / 2));
            // Only a to z is raised, by 32: 'd' (100) becomes 'D' (68). The lead byte of a
            // double-byte character falls outside the range whether char is signed or not.
            if (!w.empty() && w[0] >= 'a' && w[0] <= 'z')
                out.push_back(std::string(1, (char)(w[0] - 32)) + w.substr(1));
        }
        for (const char *w : {"went", "gone", "Dogs.", "don't", "zzzz", "", "stopped", "wives"})
            out.push_back(w);
        return out;
    }

    static fixture::TempDir *dir;
    yrdic_engine *engine = nullptr;
};

fixture::TempDir *Engine::dir = nullptr;

// Runs each word under eight settings, phrases, prefix fallback and entry limit, through DicStart
// and through an engine. Three things must then agree: DicStart's buffer, the engine's text, and
// the text rebuilt from the records.
TEST_F(Engine, LookupsGiveDicStartsTextAndRecordsThatMakeIt)
{
    engine = open();
    // Holds the path strings for the whole test, since settings keeps bare pointers and path()
    // returns a temporary.
    std::string dictPaths[YRDIC_SLOTS];
    DicSettings settings = {};
    for (int i = 0; i < YRDIC_SLOTS; i++) {
        dictPaths[i] = path(i);
        settings.dictPath[i] = dictPaths[i].c_str();
        settings.enabled[i] = 1;
        settings.inflect[i] = samples[i].inflect;
    }
    std::vector<char> result(YRDIC_RESULT_MAX);
    // The limit of 2 is there to exercise look-ups that are cut short, 100 those with room.
    for (int phrases : {0, 1})
        for (int prefix : {0, 1})
            for (int maxEntries : {100, 2})
                for (const std::string &word : words()) {
                    settings.matchPhrases = phrases;
                    settings.prefixFallback = prefix;
                    const char *following = phrases ? "off" : "";
                    DicStart(word.c_str(), following, 0, 0, 0, maxEntries, result.data(), &settings);

                    yrdic_options options = {};
                    options.following = following;
                    options.matchPhrases = phrases;
                    options.prefixFallback = prefix;
                    options.maxEntries = maxEntries;
                    const yrdic_record *records;
                    int count;
                    int code = yrdic_lookup(engine, word.c_str(), &options, &records, &count);
                    SCOPED_TRACE(word + " phrases " + std::to_string(phrases) + " prefix " +
                                 std::to_string(prefix));
                    ASSERT_EQ(std::string(yrdic_text(engine)), std::string(result.data()));
                    ASSERT_EQ(text_of(records, count), std::string(result.data()));
                    EXPECT_EQ(code, count ? YRDIC_OK : YRDIC_NOT_FOUND);
                    // The default engine keeps the same records for DicStart.
                    const yrdic_engine *standard = dic_default_engine();
                    // Checked after the other engine's look-up, so it also shows that the look-up
                    // left the default engine's records alone.
                    ASSERT_EQ(text_of(standard->records, standard->recordCount),
                              std::string(result.data()));
                }
}

// "went" shows the kinds apart: its own entry has kind 1, and "go", reached by inflection, has
// kind 3 and disappears with noInflect. "tak" has no entry of its own, and the prefix fallback
// gives "take" and "taken" as kind 2.
TEST_F(Engine, RecordsNameTheirKindCandidateAndDictionary)
{
    engine = open();
    struct Case {
        const char *word;
        int prefixFallback, noInflect;
        std::vector<std::string> records; // dict/kind/candidate/headword
    } cases[] = {
        {"dogs", 0, 0, {"0/1/dog/dog"}},
        {"went", 0, 0, {"0/1/went/went", "0/3/go/go"}},
        {"went", 0, 1, {"0/1/went/went"}},
        {"Tokyo", 0, 0, {"1/1/Tokyo/Tokyo"}},
        {"tak", 1, 0, {"0/2/tak/take", "0/2/tak/taken"}},
    };
    for (const Case &c : cases) {
        const yrdic_record *records;
        int count;
        yrdic_options options = {};
        options.prefixFallback = c.prefixFallback;
        options.noInflect = c.noInflect;
        yrdic_lookup(engine, c.word, &options, &records, &count);
        std::vector<std::string> got;
        for (int i = 0; i < count; i++)
            got.push_back(std::to_string(records[i].dict) + "/" + std::to_string(records[i].kind) +
                          "/" + records[i].candidate + "/" + records[i].headword);
        EXPECT_EQ(got, c.records) << c.word;
    }
    // Only the dictionaries asked for, in the order asked.
    const int order[] = {3, 0};
    yrdic_options options = {};
    options.dicts = order;
    options.dictCount = 2;
    const yrdic_record *records;
    int count;
    ASSERT_EQ(yrdic_lookup(engine, "mouse", &options, &records, &count), YRDIC_OK);
    ASSERT_EQ(count, 2);
    // Dictionary 3 was asked for first, so it comes first despite its higher number.
    EXPECT_EQ(records[0].dict, 3);
    EXPECT_EQ(records[count - 1].dict, 0);
    EXPECT_EQ(text_of(records, count), yrdic_text(engine));
}

TEST_F(Engine, MessagesComeAsCodesAndTextsToTheReporter)
{
    fixture::TempDir scratch;
    struct Seen {
        std::vector<std::pair<int, std::string>> reports;
    } seen;
    auto reporter = [](void *context, int code, const char *text) {
        static_cast<Seen *>(context)->reports.push_back({code, text});
    };
    engine = yrdic_open(0);
    yrdic_set_reporter(engine, reporter, &seen);

    const std::string dict = scratch.file("d.txt"), index = scratch.file("d.YRI");
    fixture::write_file(dict, "apple x\r\nbanana y\r\n");
    EXPECT_EQ(yrdic_add(engine, dict.c_str(), 'S', 0), YRDIC_INDEX_MISSING);
    EXPECT_EQ(yrdic_errcode(engine), YRDIC_INDEX_MISSING);
    EXPECT_EQ(yrdic_message(engine), index + std::string(" \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1")); // " を使用できません"
    EXPECT_EQ(yrdic_count(engine), 0);

    EXPECT_EQ(yrdic_add(engine, dict.c_str(), 'S', YRDIC_BUILD), YRDIC_OK);
    EXPECT_EQ(yrdic_message(engine), std::string("\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(") + index + std::string(")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n")); // "辞書のインデックス(", ")を作成しました\n"
    EXPECT_EQ(yrdic_count(engine), 1);
    yrdic_dict_info info;
    ASSERT_EQ(yrdic_dict(engine, 0, &info), YRDIC_OK);
    EXPECT_EQ(info.dictType, 'S');
    EXPECT_EQ(info.blocks, 1u);
    EXPECT_EQ(std::string(info.dictPath), dict);
    EXPECT_EQ(yrdic_dict(engine, 1, &info), YRDIC_MISUSE);

    // A call that reports nothing leaves no message behind.
    EXPECT_EQ(yrdic_lookup(engine, "apple", nullptr, nullptr, nullptr), YRDIC_OK);
    EXPECT_EQ(yrdic_errcode(engine), YRDIC_OK);
    EXPECT_STREQ(yrdic_message(engine), "");

    fixture::shift_mtime(dict, 10);
    EXPECT_EQ(yrdic_lookup(engine, "apple", nullptr, nullptr, nullptr), YRDIC_INDEX_STALE);
    // The dictionary is named as the index records it: its full path.
    const std::string stale = "d.txt \x82\xAA\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"; // "d.txt が更新されています\nインデックスを作り直して下さい"
    const std::string message = yrdic_message(engine);
    ASSERT_GT(message.size(), stale.size());
    EXPECT_EQ(message.substr(message.size() - stale.size()), stale);
    fixture::write_file(index, "broken");
    EXPECT_EQ(yrdic_lookup(engine, "apple", nullptr, nullptr, nullptr), YRDIC_INDEX_DAMAGED);
    EXPECT_EQ(yrdic_add(engine, dict.c_str(), 'X', 0), YRDIC_BAD_TYPE);

    std::vector<int> codes;
    for (const auto &report : seen.reports)
        codes.push_back(report.first);
    EXPECT_EQ(codes, (std::vector<int>{YRDIC_INDEX_MISSING, YRDIC_OK, YRDIC_INDEX_STALE,
                                       YRDIC_INDEX_DAMAGED, YRDIC_BAD_TYPE}));
    EXPECT_STREQ(yrdic_code_name(YRDIC_INDEX_STALE), "index stale");
    EXPECT_STREQ(yrdic_code_name(-5), "unknown code");
}

TEST_F(Engine, BuildsTellTheirOutcome)
{
    fixture::TempDir scratch;
    const std::string dict = scratch.file("d.txt"), index = scratch.file("d.YRI");
    engine = yrdic_open(0);
    std::string lines;
    for (int i = 0; i < 3000; i++)
        lines += "w" + std::to_string(100000 + i) + " x\r\n";

    struct Case {
        const char *what;
        std::string text;
        int type;
        int cancelAt; // the progress call that cancels (0: none)
        int code;
        int errors;
        bool indexKept;
    } cases[] = {
        {"clean", lines, 'S', 0, YRDIC_OK, 0, true},
        {"two sort errors", "b x\r\na x\r\nc x\r\nb x\r\n", 'S', 0, YRDIC_BUILT_WITH_ERRORS, 2, true},
        {"cancelled", lines, 'S', 2, YRDIC_CANCELLED, 0, false},
        {"error limit", "", 'E', 0, YRDIC_TOO_MANY_ERRORS, 0, false},
        {"bad type", lines, 'Q', 0, YRDIC_BAD_TYPE, 0, false},
    };
    // Type E: every line without its "■" is a bad line.
    cases[3].text.clear();
    for (int i = 0; i < 101; i++)
        cases[3].text += "bad\r\n";
    for (const Case &c : cases) {
        std::filesystem::remove(index);
        fixture::write_file(dict, c.text);
        struct Progress {
            int calls = 0, cancelAt = 0, lastPercent = -2;
            bool rises = true;
        } progress;
        progress.cancelAt = c.cancelAt;
        int errors = -1;
        int code = yrdic_build(
            engine, dict.c_str(), nullptr, c.type,
            [](void *context, int percent, int) {
                Progress &p = *static_cast<Progress *>(context);
                p.rises = p.rises && percent >= p.lastPercent;
                p.lastPercent = percent;
                return ++p.calls == p.cancelAt ? 1 : 0;
            },
            &progress, &errors);
        EXPECT_EQ(code, c.code) << c.what << ": " << yrdic_message(engine);
        EXPECT_EQ(yrdic_errcode(engine), c.code) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(std::filesystem::exists(index), c.indexKept) << c.what;
        EXPECT_TRUE(progress.rises) << c.what;
    }
    EXPECT_EQ(yrdic_build(engine, scratch.file("none.txt").c_str(), nullptr, 'S', nullptr, nullptr,
                          nullptr),
              YRDIC_UNUSABLE);
    EXPECT_EQ(yrdic_message(engine), scratch.file("none.txt") + std::string(" \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n")); // " を使用できません\n"
}

TEST_F(Engine, ListsEveryHeadwordOfAPrefixWhole)
{
    fixture::TempDir scratch;
    const std::string dict = scratch.file("d.txt");
    std::string text, longDefinition(1500, 'd');
    // Gives w1000 to w1299, with the long definition at w1007; the x1 line after them lies outside
    // the prefix.
    for (int i = 0; i < 300; i++)
        text += "w" + std::to_string(1000 + i) + " " + (i == 7 ? longDefinition : "x") + "\r\n";
    text += "x1 y\r\n";
    fixture::write_file(dict, text);
    engine = yrdic_open(0);
    ASSERT_EQ(yrdic_add(engine, dict.c_str(), 'S', YRDIC_BUILD), YRDIC_OK);
    const yrdic_record *records;
    int count;
    // Past the fallback's 50 and across blocks, whole definitions.
    ASSERT_EQ(yrdic_list(engine, 0, "W1", 120, &records, &count), YRDIC_OK);
    ASSERT_EQ(count, 120);
    EXPECT_STREQ(records[0].headword, "w1000");
    EXPECT_STREQ(records[119].headword, "w1119");
    EXPECT_EQ(records[7].definition, longDefinition);
    EXPECT_EQ(records[0].kind, YRDIC_LISTED);
    // Here the prefix ends the list, not the limit: w1200 to w1299 are 100 headwords.
    ASSERT_EQ(yrdic_list(engine, 0, "w12", 1000, &records, &count), YRDIC_OK);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(yrdic_list(engine, 0, "v", 10, &records, &count), YRDIC_NOT_FOUND);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(yrdic_list(engine, 3, "w", 10, &records, &count), YRDIC_MISUSE);
}

TEST_F(Engine, WalksHeadwordsAsTheBuilderCutsThem)
{
    fixture::TempDir scratch;
    const std::string dict = scratch.file("d.txt");
    // The literals are split after \xA1 because a hex escape takes in every hex digit that
    // follows, and the a of "apple" and b of "banana" are such digits.
    fixture::write_file(dict, "*note\r\n\x81\xA1" "apple pie; x : y\r\n\x81\xA1-1\r\nbad line\r\n"
                              "\x81\xA1" "banana : z\r\n");
    engine = yrdic_open(0);
    ASSERT_EQ(yrdic_add(engine, dict.c_str(), 'E', YRDIC_BUILD), YRDIC_OK);
    std::vector<std::string> seen;
    auto visit = [](void *context, const char *headword) {
        auto &list = *static_cast<std::vector<std::string> *>(context);
        list.push_back(headword);
        return list.size() == 3 ? 1 : 0;
    };
    ASSERT_EQ(yrdic_each_headword(engine, 0, visit, &seen), YRDIC_OK);
    // The note line and the "-1" line give no headword, "apple pie" is cut at its semicolon, and
    // the line without a mark is taken whole.
    EXPECT_EQ(seen, (std::vector<std::string>{"apple pie", "bad line", "banana"}));
    // The visitor stops when the list reaches exactly 3, so with the old entries left in, it would
    // start at 4 and never stop.
    seen.clear();
    fixture::write_file(dict, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n");
    // Stopped by the visitor at its third.
    yrdic_each_headword(engine, 0, visit, &seen);
    EXPECT_EQ(seen.size(), 3u);
}

// A UTF-8 engine's look-up, in every mode, against a Shift-JIS engine's:
// its text and records are theirs converted (a word cut within a character
// is not the same word in UTF-8).
void expect_converted(yrdic_engine *engine, yrdic_engine *plain, const std::string &word)
{
    Cp932Issues issues;
    sjis_to_utf8(word, &issues);
    if (issues.malformed)
        return;
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL, YRDIC_EXACT, YRDIC_PREFIX}) {
        SCOPED_TRACE(testing::PrintToString(word) + " mode " + std::to_string(mode));
        yrdic_options options = {};
        options.mode = mode;
        const yrdic_record *records, *plainRecords;
        int count, plainCount;
        int code = yrdic_lookup(engine, sjis_to_utf8(word).c_str(), &options, &records, &count);
        ASSERT_EQ(code, yrdic_lookup(plain, word.c_str(), &options, &plainRecords, &plainCount));
        ASSERT_EQ(count, plainCount);
        EXPECT_EQ(std::string(yrdic_text(engine)), sjis_to_utf8(yrdic_text(plain)));
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(std::string(records[i].candidate), sjis_to_utf8(plainRecords[i].candidate));
            EXPECT_EQ(std::string(records[i].headword), sjis_to_utf8(plainRecords[i].headword));
            EXPECT_EQ(std::string(records[i].definition), sjis_to_utf8(plainRecords[i].definition));
        }
    }
}

TEST_F(Engine, Utf8EnginesTakeAndGiveUtf8)
{
    engine = open(YRDIC_UTF8);
    yrdic_engine *plain = open();
    for (const std::string &word : words())
        expect_converted(engine, plain, word);
    yrdic_close(plain);

    // Headwords and definitions that end in a lead byte, which in the text
    // takes the byte after it: the text is still the Shift-JIS one converted.
    fixture::TempDir broken;
    fixture::write_file(broken.file("b.txt"), "\x81\xA1" "ab\x93 : x\r\n"
                                             "\x81\xA1" "ab\x93\x40 : y\x93\r\n"
                                             "\x81\xA1" "abc : z\x82\r\n");
    yrdic_engine *brokenEngines[2] = {yrdic_open(YRDIC_UTF8), yrdic_open(0)};
    for (yrdic_engine *e : brokenEngines)
        ASSERT_EQ(yrdic_add(e, broken.file("b.txt").c_str(), 'E', YRDIC_BUILD), YRDIC_OK) << yrdic_message(e);
    for (const char *word : {"ab", "abc", "ab\x93", "ab\x93\x40"})
        expect_converted(brokenEngines[0], brokenEngines[1], word);
    for (yrdic_engine *e : brokenEngines)
        yrdic_close(e);
    const yrdic_record *records;
    int count;
    ASSERT_EQ(yrdic_lookup(engine, u8"日本語", nullptr, &records, &count), YRDIC_OK);
    EXPECT_STREQ(records[count - 1].headword, u8"日本語");
    EXPECT_EQ(yrdic_lookup(engine, "\xff\xfe", nullptr, &records, &count), YRDIC_BAD_ENCODING);
    EXPECT_EQ(count, 0);
    yrdic_dict_info info;
    ASSERT_EQ(yrdic_dict(engine, 0, &info), YRDIC_OK);
    EXPECT_EQ(std::string(info.dictPath), path(0));
}

// The Windows cross build's threads are not those of std::thread.
#ifndef _WIN32
// A look-up's whole outcome, for comparing runs.
std::string outcome_of(yrdic_engine *engine, int code, const yrdic_record *records, int count)
{
    std::string out = std::to_string(code) + "\n" + yrdic_text(engine);
    for (int i = 0; i < count; i++)
        out += std::to_string(records[i].dict) + "/" + std::to_string(records[i].kind) + "/" +
               records[i].candidate + "/" + records[i].headword + "\n";
    return out;
}

TEST_F(Engine, EnginesInThreadsGiveTheSameResults)
{
    const std::vector<std::string> all = words();
    const int threads = 8, lookups = 10000, dicts = 3;
    auto run = [&](std::vector<std::string> &out, int seed) {
        // Each run opens and closes an engine of its own; the threads share only the word list and
        // the sample files.
        yrdic_engine *e = open(0, dicts);
        const yrdic_record *records;
        int count;
        for (int i = 0; i < lookups; i++) {
            const std::string &word = all[(size_t)(seed + i) % all.size()];
            yrdic_options options = {};
            options.prefixFallback = (seed + i) & 1;
            int code = yrdic_lookup(e, word.c_str(), &options, &records, &count);
            // With N words there are 2N slots, so a slot fixes both the word and the prefix
            // option. For N = 5, steps 3 and 13 both fill slot 3, word 3 with the fallback, while
            // step 8 fills slot 8, word 3 without it. A slot written twice thus gets the same
            // look-up.
            out[(size_t)(seed + i) % out.size()] = outcome_of(e, code, records, count);
        }
        yrdic_close(e);
    };
    // Filled by a single run before any thread starts, as the reference.
    std::vector<std::string> expected(all.size() * 2);
    run(expected, 0);
    std::vector<std::vector<std::string>> got(threads, std::vector<std::string>(all.size() * 2));
    std::vector<std::thread> pool;
    // The different seeds have the threads at different words at the same moment. Each writes only
    // to its own got[t], passed by std::ref because std::thread copies its arguments.
    for (int t = 0; t < threads; t++)
        pool.emplace_back(run, std::ref(got[t]), t * 977);
    for (std::thread &thread : pool)
        thread.join();
    for (int t = 0; t < threads; t++) {
        for (size_t i = 0; i < expected.size(); i++) {
            // An outcome starts with its code and is never empty, so an empty slot is one the run
            // did not reach; only slots filled in both runs are compared.
            if (!got[t][i].empty() && !expected[i].empty()) {
                ASSERT_EQ(got[t][i], expected[i]) << "thread " << t << " entry " << i;
            }
        }
    }
}
#endif

} // namespace
