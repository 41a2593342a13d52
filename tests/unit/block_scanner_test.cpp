// scan_block over one-block dictionaries of every type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "lookup/block_scanner.h"

using namespace std::string_literals;

namespace {

// What one call of scan_block leaves behind, gathered so that a test can compare it in one go.
struct Scan {
    // In the cases below 0 means nothing was appended, 1 a match (■) and 2 a prefix listing (□).
    int result;
    // 1 tells the caller to walk no further, as when taken follows take or a block cannot be read.
    int stop;
    std::string text;
};

class BlockScanner : public testing::Test {
protected:
    void SetUp() override
    {
        dic_default_engine()->lookup.activeSettings = {};
        dic_default_engine()->lookup.resultText = text.data();
        dic_default_engine()->lookup.maxEntries = 100;
        dic_default_engine()->lookup.entryCount = 0;
    }

    void reset(const std::string &initial = "")
    {
        std::fill(text.begin(), text.end(), '\0');
        memcpy(text.data(), initial.data(), initial.size());
        dic_default_engine()->lookup.entryCount = 0;
    }

    // Writes lines as the whole dictionary and scans it as one block.
    Scan scan(char type, const std::string &lines, const char *word, const char *following = "",
              int mode = 1, int previousResult = 0)
    {
        fixture::write_file(path, lines);
        // The image needs no entries, since scan_block is given the block's offset and length
        // directly.
        fixture::ImagePtr image = fixture::make_image(type, path, {});
        Scan scan;
        // Neither 0 nor 1, so a scan that leaves stop unset fails the comparison.
        scan.stop = -1;
        // The length is 16 bits wide, so lines must not exceed 65535 bytes or the cast would
        // shorten the block.
        scan.result = scan_block(dic_default_engine(), image.get(), word, following, 0, (uint16_t)lines.size(),
                                 previousResult, mode, &scan.stop);
        scan.text = text.data();
        return scan;
    }

    fixture::TempDir dir;
    std::string path = dir.file("dict.txt");
    std::vector<char> text = std::vector<char>(YRDIC_RESULT_MAX + 64, '\0');
};

// One row of the table: the block, the word and settings, then the exact text, result and stop
// expected.
struct Case {
    const char *what;
    char type;
    std::string lines;
    const char *word;
    const char *following;
    // Goes into the engine's activeSettings; the other inputs are arguments of the scan.
    int matchPhrases;
    // With 0 a word without a match may list the headwords it begins; with 1 it may not.
    int mode;
    // A nonzero value stands for a match in an earlier block and suppresses the listing.
    int previousResult;
    const char *text;
    int result;
    int stop;
};

const std::string phrases = "\x81\xA1take : A\r\n\x81\xA1take off : B\r\n\x81\xA1taken : C\r\n"; // "■take : A\r\n■take off : B\r\n■taken : C\r\n"
const std::string prefixLines = "\x81\xA1take : A\r\n\x81\xA1take off : B\r\n\x81\xA1taken : C\r\n\x81\xA1tale : D\r\n"; // "■take : A\r\n■take off : B\r\n■taken : C\r\n■tale : D\r\n"

const Case cases[] = {
    {"E match", 'E', "\x81\xA1take : \x8E\xE6\x82\xE9\r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n", 1, 0}, // "■take : 取る\r\n", "■take → 取る\n"
    {"E ignores case", 'E', "\x81\xA1take : \x8E\xE6\x82\xE9\r\n", "TAKE", "", 0, 1, 0, "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n", 1, 0}, // "■take : 取る\r\n", "■take → 取る\n"
    {"S ignores case", 'S', "take \x8E\xE6\x82\xE9\r\n", "TAKE", "", 0, 1, 0, "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n", 1, 0}, // "take 取る\r\n", "■take → 取る\n"
    {"T ignores case", 'T', "take\t\x8E\xE6\x82\xE9\r\n", "TAKE", "", 0, 1, 0, "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n", 1, 0}, // "take\t取る\r\n", "■take → 取る\n"
    {"F keeps case", 'F', "\x81\xA1take : \x8E\xE6\x82\xE9\r\n", "TAKE", "", 0, 1, 0, "", 0, 1}, // "■take : 取る\r\n"
    {"P keeps case", 'P', "take\r\n\x8E\xE6\x82\xE9\r\n", "TAKE", "", 0, 1, 0, "", 0, 1}, // "take\r\n取る\r\n"

    {"phrase passed over", 'E', phrases, "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, 1}, // "■take → A\n"
    {"phrase with off", 'E', phrases, "take", "off", 1, 1, 0, "\x81\xA1take \x81\xA8 A\n\x81\xA1take off \x81\xA8 B\n", 1, 1}, // "■take → A\n■take off → B\n"
    {"phrase with OFF", 'E', phrases, "take", "OFF", 1, 1, 0, "\x81\xA1take \x81\xA8 A\n\x81\xA1take off \x81\xA8 B\n", 1, 1}, // "■take → A\n■take off → B\n"
    {"phrase with of", 'E', phrases, "take", "of", 1, 1, 0, "\x81\xA1take \x81\xA8 A\n\x81\xA1take off \x81\xA8 B\n", 1, 1}, // "■take → A\n■take off → B\n"
    {"phrase with up", 'E', phrases, "take", "up", 1, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, 1}, // "■take → A\n"
    {"phrase, nothing follows", 'E', phrases, "take", "", 1, 1, 0,
     "\x81\xA1take \x81\xA8 A\n\x81\xA1take off \x81\xA8 B\n", 1, 1}, // "■take → A\n■take off → B\n"
    {"T phrase field keeps its spaces", 'T', "take\tA\r\ntake off\tB\r\n", "take", "off", 1, 1, 0,
     "\x81\xA1take \x81\xA8 A\n\x81\xA1take off \x81\xA8 B\n", 1, 0}, // "■take → A\n■take off → B\n"

    {"E semicolon", 'E', "\x81\xA1take;took : A\r\n", "take", "", 0, 1, 0, "\x81\xA1take;took \x81\xA8 A\n", 1, 0}, // "■take;took : A\r\n", "■take;took → A\n"
    {"F semicolon", 'F', "\x81\xA1take;took : A\r\n", "take", "", 0, 1, 0, "\x81\xA1take;took \x81\xA8 A\n", 1, 0}, // "■take;took : A\r\n", "■take;took → A\n"
    {"S semicolon", 'S', "take;took A\r\n", "take", "", 0, 1, 0, "", 0, 0},
    {"semicolon, nothing follows", 'E', "\x81\xA1take;took : A\r\n", "take", "", 1, 1, 0, // "■take;took : A\r\n"
     "\x81\xA1take;took \x81\xA8 A\n", 1, 0}, // "■take;took → A\n"
    {"semicolon, to follows", 'E', "\x81\xA1take;took : A\r\n", "take", "to", 1, 1, 0, // "■take;took : A\r\n"
     "\x81\xA1take;took \x81\xA8 A\n", 1, 0}, // "■take;took → A\n"
    {"semicolon, x follows", 'E', "\x81\xA1take;took : A\r\n", "take", "x", 1, 1, 0, "", 0, 0}, // "■take;took : A\r\n"

    {"note in brackets", 'E', "\x81\xA1take (v.) : A\r\n", "take", "", 0, 1, 0, "", 0, 0}, // "■take (v.) : A\r\n"
    {"note in brackets, phrases on", 'E', "\x81\xA1take (v.) : A\r\n", "take", "x", 1, 1, 0, // "■take (v.) : A\r\n"
     "\x81\xA1take (v.) \x81\xA8 A\n", 1, 0}, // "■take (v.) → A\n"
    {"exclamation", 'E', "\x81\xA1take! : A\r\n", "take", "", 0, 1, 0, "\x81\xA1take! \x81\xA8 A\n", 1, 0}, // "■take! : A\r\n", "■take! → A\n"
    {"comma, then a word", 'E', "\x81\xA1take, took : A\r\n", "take", "", 0, 1, 0, "", 0, 0}, // "■take, took : A\r\n"
    {"other punctuation", 'E', "\x81\xA1take ?! : A\r\n", "take", "", 0, 1, 0, "\x81\xA1take ?! \x81\xA8 A\n", 1, 0}, // "■take ?! : A\r\n", "■take ?! → A\n"
    {"dash after the space", 'E', "\x81\xA1take - x : A\r\n", "take", "", 0, 1, 0, // "■take - x : A\r\n"
     "\x81\xA1take - x \x81\xA8 A\n", 1, 0}, // "■take - x → A\n"
    {"square bracket", 'E', "\x81\xA1take [x] : A\r\n", "take", "", 0, 1, 0, "", 0, 0}, // "■take [x] : A\r\n"
    {"Japanese after the space", 'E', "\x81\xA1take \x8E\xE6\x82\xE9 : A\r\n", "take", "", 0, 1, 0, "", 0, 0}, // "■take 取る : A\r\n"

    {"E marked and colon-less lines", 'E',
     "*zz : x\r\n\x81\xA1zz\r\n\x81\xA1-zz : x\r\n\x81\xA1" "9zz : x\r\n\x81\xA1take : A\r\n", "take", "", 0, 1, 0, // "*zz : x\r\n■zz\r\n■-zz : x\r\n■9zz : x\r\n■take : A\r\n"
     "\x81\xA1take \x81\xA8 A\n", 1, 0}, // "■take → A\n"
    {"S line with a tab first", 'S', "zz\tx\r\ntake A\r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", // "■take → A\n"
     1, 0},
    {"T line without a tab", 'T', "zz x\r\ntake\tA\r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, // "■take → A\n"
     0},

    {"E layout spaces", 'E', "\x81\xA1  take   :   A  \r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A  \n", 1, 0}, // "■  take   :   A  \r\n", "■take → A  \n"
    {"S definition after blanks", 'S', "  take \t A\r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, // "■take → A\n"
     0},
    {"T definition after blanks", 'T', "take\t \tA\r\n", "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, // "■take → A\n"
     0},
    {"line ends", 'E', "\x81\xA1take : 1\r\x81\xA1take : 2\n\x81\xA1take : 3\r\n\x81\xA1take : 4\n\r\x81\xA1take : 5", "take", "", 0, // "■take : 1\r■take : 2\n■take : 3\r\n■take : 4\n\r■take : 5"
     1, 0, "\x81\xA1take \x81\xA8 1\n\x81\xA1take \x81\xA8 2\n\x81\xA1take \x81\xA8 3\n\x81\xA1take \x81\xA8 4\n\x81\xA1take \x81\xA8 5\n", 1, 0}, // "■take → 1\n■take → 2\n■take → 3\n■take → 4\n■take → 5\n"
    {"P line ends, LF CR is two", 'P', "take\r1\ntake\r\n2\n\rtake\r\n3\r\n", "take", "", 0, 1,
     0, "\x81\xA1take \x81\xA8 1\n\x81\xA1take \x81\xA8 2\n", 1, 0}, // "■take → 1\n■take → 2\n"

    {"P Japanese prefix rule", 'P', "\x93\xFA\x96\x7B\r\na\r\n\x93\xFA\x96\x7B\x8C\xEA\r\nb\r\n\x93\xFA\x96\x7B\x90\x6C\r\nc\r\n", "\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", "", // "日本\r\na\r\n日本語\r\nb\r\n日本人\r\nc\r\n", "日本語を"
     0, 1, 0, "\x81\xA1\x93\xFA\x96\x7B \x81\xA8 a\n\x81\xA1\x93\xFA\x96\x7B\x8C\xEA \x81\xA8 b\n", 1, 1}, // "■日本 → a\n■日本語 → b\n"
    {"E Japanese prefix rule", 'E', "\x81\xA1\x93\xFA\x96\x7B : a\r\n\x81\xA1\x93\xFA\x96\x7B\x8C\xEA : b\r\n\x81\xA1\x93\xFA\x96\x7B\x90\x6C : c\r\n", "\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", "", // "■日本 : a\r\n■日本語 : b\r\n■日本人 : c\r\n", "日本語を"
     0, 1, 0, "\x81\xA1\x93\xFA\x96\x7B \x81\xA8 a\n\x81\xA1\x93\xFA\x96\x7B\x8C\xEA \x81\xA8 b\n", 1, 1}, // "■日本 → a\n■日本語 → b\n"
    {"Japanese word, field opens with a note", 'P', "(\x93\xFA\x96\x7B)\r\nx\r\n", "\x93\xFA\x96\x7B\x8C\xEA", "", 0, 1, 0, "", // "(日本)\r\nx\r\n", "日本語"
     0, 0},
    {"Japanese word, field of punctuation", 'P', "(!)\r\nx\r\n", "\x93\xFA\x96\x7B\x8C\xEA", "", 0, 1, 0, // "日本語"
     "\x81\xA1(!) \x81\xA8 x\n", 1, 0}, // "■(!) → x\n"

    {"prefix listing", 'E', prefixLines, "tak", "", 0, 0, 0, "\x81\xA0take  \x81\xA8 A\n\x81\xA0taken  \x81\xA8 C\n", 2, 1}, // "□take  → A\n□taken  → C\n"
    {"prefix listing with phrases", 'E', prefixLines, "tak", "", 1, 0, 0,
     "\x81\xA0take  \x81\xA8 A\n\x81\xA0take off  \x81\xA8 B\n\x81\xA0taken  \x81\xA8 C\n", 2, 1}, // "□take  → A\n□take off  → B\n□taken  → C\n"
    {"prefix listing after a matching block", 'E', prefixLines, "tak", "", 0, 0, 1, "", 0, 1},
    {"no listing in mode 1", 'E', prefixLines, "tak", "", 0, 1, 0, "", 0, 1},
    {"no listing after a match", 'E', "\x81\xA1take : A\r\n\x81\xA1taken : C\r\n", "take", "", 0, 0, 0, // "■take : A\r\n■taken : C\r\n"
     "\x81\xA1take \x81\xA8 A\n", 1, 1}, // "■take → A\n"
    {"empty word lists every headword", 'E', "\x81\xA1" "a : A\r\n\x81\xA1" "a b : AB\r\n\x81\xA1" "b : B\r\n", "", "", 0, 0, 0, // "■a : A\r\n■a b : AB\r\n■b : B\r\n"
     "\x81\xA0" "a  \x81\xA8 A\n\x81\xA0" "b  \x81\xA8 B\n", 2, 0}, // "□a  → A\n□b  → B\n"
    {"empty headword matches the empty word", 'E', "\x81\xA1 : E\r\n", "", "", 0, 1, 0, "\x81\xA1 \x81\xA8 E\n", 1, 0}, // "■ : E\r\n", "■ → E\n"

    {"NUL ends a line", 'E', "\x81\xA1take : A\0\x81\xA1take : B\r\n"s, "take", "", 0, 1, 0, // "■take : A\0■take : B\r\n"
     "\x81\xA1take \x81\xA8 A\n\x81\xA1take \x81\xA8 B\n", 1, 0}, // "■take → A\n■take → B\n"
    {"NUL inside a headword", 'E', "\x81\xA1ta\0\x81\xA1take : C\r\n"s, "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 C\n", 1, // "■ta\0■take : C\r\n", "■take → C\n"
     0},
    {"NUL lines in P", 'P', "take\0A\0"s, "take", "", 0, 1, 0, "\x81\xA1take \x81\xA8 A\n", 1, 0}, // "■take → A\n"
    {"only NUL bytes", 'S', "\0\0\0\0"s, "take", "", 0, 1, 0, "", 0, 0},
};

TEST_F(BlockScanner, EntriesOfEveryType)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        dic_default_engine()->lookup.activeSettings.matchPhrases = c.matchPhrases;
        Scan s = scan(c.type, c.lines, c.word, c.following, c.mode, c.previousResult);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.stop, c.stop);
    }
}

TEST_F(BlockScanner, CutsLongFieldsAndDefinitions)
{
    // The definition's 1000th byte is the lead byte of a double-byte character.
    std::string field = "take;" + std::string(1195, 'x');
    std::string definition = "a";
    for (int i = 0; i < 600; ++i)
        definition += "\x82\xA0"; // "あ"
    Scan s = scan('E', "\x81\xA1" + field + " : " + definition + "\r\n", "take"); // "■"
    EXPECT_EQ(s.text, "\x81\xA1" + field.substr(0, 1000) + " \x81\xA8 " + definition.substr(0, 1000) + "\n"); // "■", " → "

    reset();
    std::string listed = "take;" + std::string(595, 'x');
    s = scan('E', "\x81\xA1" + listed + " : " + definition + "\r\n", "tak", "", 0); // "■"
    EXPECT_EQ(s.text, "\x81\xA0" + listed.substr(0, 500) + "  \x81\xA8 " + definition.substr(0, 1000) + "\n"); // "□", "  → "
    EXPECT_EQ(s.result, 2);
}

TEST_F(BlockScanner, BlockOfTheLargestLength)
{
    std::string lines;
    while (lines.size() < DIC_BLOCK_LIMIT - 100)
        lines += "\x81\xA1take : x\r\n"; // "■take : x\r\n"
    // The last line has no line end: the zero behind the buffer ends it.
    std::string last = "\x81\xA1take : LAST"; // "■take : LAST"
    std::string pad(DIC_BLOCK_LIMIT - lines.size() - last.size(), 'z');
    lines += last + pad;
    ASSERT_EQ(lines.size(), (size_t)DIC_BLOCK_LIMIT);
    dic_default_engine()->lookup.maxEntries = 10000;
    Scan s = scan('E', lines, "take");
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.stop, 0);
    std::string tail = "\x81\xA1take \x81\xA8 LAST" + pad + "\n"; // "■take → LAST"
    ASSERT_GE(s.text.size(), tail.size());
    EXPECT_EQ(s.text.substr(s.text.size() - tail.size()), tail);

    // One byte more is refused before anything is read.
    fixture::write_file(path, lines + "\r\n");
    fixture::ImagePtr image = fixture::make_image('E', path, {});
    reset("kept");
    int stop = -1;
    EXPECT_EQ(scan_block(dic_default_engine(), image.get(), "take", "", 0, DIC_BLOCK_LIMIT + 1, 0, 1, &stop), 0);
    EXPECT_EQ(stop, 1);
    EXPECT_STREQ(text.data(), "kept");

    stop = -1;
    EXPECT_EQ(scan_block(dic_default_engine(), image.get(), "take", "", 0, 0, 0, 1, &stop), 0);
    EXPECT_EQ(stop, 0);
}

TEST_F(BlockScanner, UnreadableBlocksStopTheWalk)
{
    fixture::write_file(path, "\x81\xA1take : A\r\n"); // "■take : A\r\n"
    fixture::ImagePtr image = fixture::make_image('E', path, {});
    fixture::ImagePtr missing = fixture::make_image('E', dir.file("missing.txt"), {});
    struct {
        const char *what;
        const DicIndexImage *image;
        uint32_t offset;
        uint16_t length;
    } blocks[] = {
        {"dictionary missing", missing.get(), 0, 12},
        {"file shorter than the block", image.get(), 0, 13},
        {"block beyond the end", image.get(), 100, 5},
    };
    for (const auto &b : blocks) {
        SCOPED_TRACE(b.what);
        reset("kept");
        int stop = -1;
        EXPECT_EQ(scan_block(dic_default_engine(), b.image, "take", "", b.offset, b.length, 0, 1, &stop), 0);
        EXPECT_EQ(stop, 1);
        EXPECT_STREQ(text.data(), "kept");
    }

    fixture::FileTap tap;
    plat_files.read_at = [](FILE *, long, void *, size_t) { return (size_t)0; };
    reset("kept");
    int stop = -1;
    EXPECT_EQ(scan_block(dic_default_engine(), image.get(), "take", "", 0, 12, 0, 1, &stop), 0);
    EXPECT_EQ(stop, 1);
    EXPECT_STREQ(text.data(), "kept");
}

TEST_F(BlockScanner, MaxEntriesEndsTheScanWithoutStop)
{
    const std::string lines = "\x81\xA1take : A\r\n\x81\xA1take : B\r\n\x81\xA1take : C\r\n"; // "■take : A\r\n■take : B\r\n■take : C\r\n"
    dic_default_engine()->lookup.maxEntries = 1;
    Scan s = scan('E', lines, "take");
    EXPECT_EQ(s.text, "\x81\xA1take \x81\xA8 A\n"); // "■take → A\n"
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.stop, 0);
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 1);

    // Already at the limit: the scan still appends its first entry.
    reset();
    dic_default_engine()->lookup.maxEntries = 5;
    dic_default_engine()->lookup.entryCount = 5;
    s = scan('E', lines, "take");
    EXPECT_EQ(s.text, "\x81\xA1take \x81\xA8 A\n"); // "■take → A\n"
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 6);
}

TEST_F(BlockScanner, TextLimit)
{
    const std::string lines = "\x81\xA1take : A\r\n\x81\xA1take : B\r\n\x81\xA1take : C\r\n"; // "■take : A\r\n■take : B\r\n■take : C\r\n"
    const std::string entry = "\x81\xA1take \x81\xA8 A\n"; // "■take → A\n"

    // Crossed: the entry that passes the limit stays whole, nothing follows.
    std::string filler(DIC_TEXT_LIMIT - 5, 'x');
    reset(filler);
    Scan s = scan('E', lines, "take");
    EXPECT_EQ(s.text, filler + entry);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.stop, 0);
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 1000);

    // Reached exactly: the scan goes on.
    filler.assign(DIC_TEXT_LIMIT - entry.size(), 'x');
    reset(filler);
    s = scan('E', lines, "take");
    EXPECT_EQ(s.text, filler + entry + "\x81\xA1take \x81\xA8 B\n"); // "■take → B\n"
    EXPECT_EQ(dic_default_engine()->lookup.entryCount, 1000);
}

TEST_F(BlockScanner, ResultNeverOutgrowsTheHostBuffer)
{
    // Entries of 2007 bytes, looked up again and again as the passes of a
    // look-up do, each pass starting its count afresh.
    std::string field = "take;" + std::string(995, 'f');
    std::string definition(1000, 'd');
    std::string entry = "\x81\xA1" + field + " \x81\xA8 " + definition + "\n"; // "■", " → "
    ASSERT_EQ(entry.size(), 2007u);
    std::string lines;
    for (int i = 0; i < 8; ++i)
        lines += "\x81\xA1" + field + " : " + definition + "\r\n"; // "■"
    fixture::write_file(path, lines);
    fixture::ImagePtr image = fixture::make_image('E', path, {});

    // Room beyond the host's buffer, so that an overrun shows as a failure.
    std::vector<char> buffer(2 * YRDIC_RESULT_MAX, '\x5A');
    buffer[0] = '\0';
    dic_default_engine()->lookup.resultText = buffer.data();
    dic_default_engine()->lookup.maxEntries = 1000;
    const size_t reserve = YRDIC_SLOTS * DIC_SEPARATOR_MAX + 1;
    size_t before = 0;
    int lookups = 0;
    for (;; ++lookups) {
        ASSERT_LT(lookups, 20);
        dic_default_engine()->lookup.entryCount = 0;
        int walked = 0;
        int stop = 0;
        int result = 0;
        // One look-up: blocks until the count or the text ends it.
        while (walked < DIC_MAX_WALK && dic_default_engine()->lookup.entryCount < dic_default_engine()->lookup.maxEntries) {
            result |= scan_block(dic_default_engine(), image.get(), "take", "", 0, (uint16_t)lines.size(), 0, 1, &stop);
            ASSERT_EQ(stop, 0);
            ++walked;
        }
        size_t after = strlen(buffer.data());
        if (after == before) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(dic_default_engine()->lookup.entryCount, 1000);
            break;
        }
        before = after;
    }
    EXPECT_GT(lookups, 1);
    size_t length = strlen(buffer.data());
    EXPECT_LE(length + reserve, (size_t)YRDIC_RESULT_MAX);
    EXPECT_GT(length + entry.size() + reserve, (size_t)YRDIC_RESULT_MAX);
    ASSERT_EQ(length % entry.size(), 0u);
    for (size_t at = 0; at < length; at += entry.size())
        ASSERT_EQ(std::string(buffer.data() + at, entry.size()), entry);
    for (size_t at = length + 1; at < buffer.size(); ++at)
        ASSERT_EQ(buffer[at], '\x5A') << at;
}

}  // namespace
