// The shortcuts of the look-up's hot path give what the plain steps give:
// the bisected first block, the quick pass over lines that sort before the
// word, and the dictionary file and blocks kept within one DicStart call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "index/index_loader.h"
#include "lookup/block_scanner.h"
#include "lookup/index_search.h"
#include "lookup/lookup_strategy.h"
#include "wstr.h"

namespace {

const char types[] = {'E', 'F', 'P', 'S', 'T'};

bool folds_case(char type) { return type == 'E' || type == 'S' || type == 'T'; }

// The six-byte key of a word or headword: cut, or filled with spaces.
std::string key_of(const std::string &text)
{
    std::string key = text.substr(0, DIC_KEY_SIZE);
    key.resize(DIC_KEY_SIZE, ' ');
    return key;
}

// Key order under the comparison of the type: negative, 0 or positive.
int type_compare(char type, const std::string &a, const std::string &b)
{
    if (folds_case(type))
        return sjis_strnicmp(a.c_str(), b.c_str(), DIC_KEY_SIZE);
    return memcmp(a.data(), b.data(), DIC_KEY_SIZE);
}

// Pieces of keys and words: ASCII that folds and ASCII that sorts between
// the cases, a double-byte character whose second byte is a letter, two
// characters with the same lead byte, half-width katakana, bytes of 0x80
// and above that are no lead byte, and the NUL that ends a key early.
const std::vector<std::string> keyPieces = {
    "a", "b", "B", "_", "[", " ", "0", "\x83\x61", "\x83\x41", "\x93\xFA", "\x93\xFB",
    "\xB1", "\x80", "\xFF", std::string(1, '\0')};

std::string random_text(std::mt19937 &random, size_t pieces)
{
    std::string text;
    for (size_t n = 1 + random() % pieces; n > 0; n--)
        text += keyPieces[random() % keyPieces.size()];
    return text;
}

fixture::ImagePtr image_of(char type, const std::vector<std::string> &keys)
{
    std::vector<fixture::Entry> entries;
    for (size_t i = 0; i < keys.size(); i++)
        entries.push_back({(uint32_t)(10 * i), keys[i], 10});
    return fixture::make_image(type, "dict.txt", entries);
}

// Every word against the linear pass; the words' search keys are built as
// search_index builds them.
void expect_same_start(const DicIndexImage *image, const std::vector<std::string> &words)
{
    for (const std::string &word : words) {
        std::string cut = word.substr(0, strlen(word.c_str()));
        std::string key = key_of(cut);
        int japanese = has_japanese(cut.c_str());
        ASSERT_EQ(find_start(image, key.c_str(), japanese),
                  find_start_linear(image, key.c_str(), japanese))
            << "type " << image->header.dictType << ", word " << testing::PrintToString(cut);
    }
}

// Every key that two pieces make, in order, is searched for by every such
// word: each comparison that the bisection makes meets every pair of keys.
TEST(PerfEquivalence, BisectedStartOverEveryShortKey)
{
    std::vector<std::string> texts;
    for (const std::string &a : keyPieces)
        for (const std::string &b : keyPieces)
            texts.push_back(a + b);
    for (char type : types) {
        SCOPED_TRACE(type);
        std::vector<std::string> keys;
        for (const std::string &text : texts)
            keys.push_back(key_of(text));
        std::stable_sort(keys.begin(), keys.end(), [&](const std::string &a, const std::string &b) {
            return type_compare(type, a, b) < 0;
        });
        fixture::ImagePtr image = image_of(type, keys);
        std::vector<std::string> words = texts;
        words.push_back("");
        words.push_back("\x93\xFA\x96\x7B\x8C\xEA\x82\xF0"); // 日本語を
        expect_same_start(image.get(), words);
        EXPECT_EQ(image->keyOrder.typeOrder, 1);
    }
}

// Random key sets in the type's order, in byte order, nearly in order (as
// after a build that logged key-order errors) and in no order, with repeated
// keys; random words, the keys themselves and their case variants.
TEST(PerfEquivalence, BisectedStartOnRandomKeySets)
{
    std::mt19937 random(7);
    for (int round = 0; round < 400; round++) {
        char type = types[round % 5];
        int order = round / 5 % 4;
        std::vector<std::string> keys;
        size_t count = 1 + random() % 40;
        for (size_t i = 0; i < count; i++) {
            keys.push_back(key_of(random_text(random, 4)));
            if (random() % 4 == 0)
                keys.push_back(keys.back());
        }
        if (order == 0 || order == 2)
            std::stable_sort(keys.begin(), keys.end(), [&](const std::string &a, const std::string &b) {
                return type_compare(type, a, b) < 0;
            });
        if (order == 1)
            std::sort(keys.begin(), keys.end());
        if (order == 2)
            std::swap(keys[random() % keys.size()], keys[random() % keys.size()]);
        fixture::ImagePtr image = image_of(type, keys);

        std::vector<std::string> words;
        for (int i = 0; i < 60; i++)
            words.push_back(random_text(random, 5));
        for (const std::string &key : keys) {
            std::string word = key.substr(0, key.find_last_not_of(' ') + 1);
            words.push_back(word);
            char lower[16] = {}, upper[16] = {};
            memcpy(lower, word.c_str(), std::min<size_t>(strlen(word.c_str()), 15));
            memcpy(upper, lower, sizeof lower);
            words.push_back(sjis_strlwr(lower));
            words.push_back(sjis_strupr(upper));
        }
        SCOPED_TRACE(round);
        expect_same_start(image.get(), words);
        if (order == 0) {
            EXPECT_EQ(image->keyOrder.typeOrder, 1);
        }
    }
}

// An E dictionary's keys are out of byte order where a capital follows a
// small letter: words that begin with a double-byte character still bisect,
// words of the disordered pairs take the linear pass, and both give the
// linear pass's start.
TEST(PerfEquivalence, JapaneseRuleOnKeysOutOfByteOrder)
{
    std::vector<std::string> keys = {"apple", "Apply", "bake", "\x88\xA0", "\x93\xFA\x96\x7B",
                                     "\x93\xFA\x96\x7B\x8C\xEA", "\x96\x7B"};
    for (std::string &key : keys)
        key = key_of(key);
    fixture::ImagePtr image = image_of('E', keys);
    expect_same_start(image.get(), {"\x93\xFA\x96\x7B\x8C\xEA\x82\xF0", "\x93\xFA", "\x96\x7B",
                                    "\x88\xA0", "\x81\x40", "\x97\x40", "ap\x93\xFA",
                                    "Ap\x93\xFA", "b\x93\xFA"});
    EXPECT_EQ(image->keyOrder.typeOrder, 1);
    // Copied out: a reference to the packed field would be misaligned.
    EXPECT_EQ(unsigned(image->keyOrder.japaneseBound), unsigned('a' << 8 | 'p'));
}

// The plain steps of the scanner for one line (no line end) and a word
// without Japanese text: 1 when the line is passed over or the word sorts
// after the headword, so that the scan goes on to the next line unchanged.
int plain_passes(char type, const std::string &text, const std::string &word)
{
    std::string line = text.substr(0, strlen(text.c_str()));
    size_t at = 0;
    std::string field;
    if (type == 'E' || type == 'F') {
        if (line.compare(0, 2, "\x81\xA1") != 0)
            return 1;
        at = 2;
        if (at < line.size() && (line[at] == '-' || isdigit((unsigned char)line[at])))
            return 1;
        at = line.find_first_not_of(' ', at);
        size_t colon = at == std::string::npos ? std::string::npos : line.find(':', at);
        if (colon == std::string::npos)
            return 1;
        field = line.substr(at, colon - at);
        field.erase(field.find_last_not_of(' ') + 1);
    } else {
        at = std::min(line.find_first_not_of(' '), line.size());
        if (type == 'P') {
            field = line.substr(at);
        } else {
            size_t end = line.find_first_of(type == 'S' ? " \t" : "\t", at);
            if (end == std::string::npos || line[end] != (type == 'S' ? ' ' : '\t'))
                return 1;
            field = line.substr(at, end - at);
        }
    }
    std::string headword = field.substr(0, word_end(field.c_str()) - field.c_str());
    bool bytes = type == 'F' || type == 'P';
    auto compare = [&](const std::string &a, const std::string &b) {
        return bytes ? strcmp(a.c_str(), b.c_str()) : sjis_stricmp(a.c_str(), b.c_str());
    };
    int value = compare(word, headword);
    if (value == 0)
        return 0;
    if (type == 'E' || type == 'F') {
        std::string run = headword.substr(0, single_byte_word_end(headword.c_str()) - headword.c_str());
        if (!run.empty())
            value = compare(word, run);
    } else if (type != 'T' || !headword.empty()) {
        value = compare(word, headword);
    }
    return value >= 0;
}

const std::vector<std::string> linePieces = {
    "a", "B", "_", " ", ":", "-", "0", "\t", "(", "\x81\xA1", "\x83\x61", "\xB1", "'"};
const std::vector<std::string> wordPieces = {"a", "b", "B", "_", "0", ":", " ", "\x80", "'"};

void expect_quick_pass_sound(const std::string &line, const std::string &word, int &quick)
{
    for (char type : types) {
        std::string text = (type == 'E' || type == 'F') && line.compare(0, 1, "!") == 0
                               ? "\x81\xA1" + line.substr(1)
                               : line;
        // The block buffer has room behind every line for the quick pass.
        std::string padded = text + std::string(80, '\0');
        if (sorts_after_headword(type, padded.c_str(), word.c_str())) {
            quick++;
            ASSERT_EQ(plain_passes(type, text, word), 1)
                << type << " line " << testing::PrintToString(text) << " word "
                << testing::PrintToString(word);
        }
    }
}

// Every line of up to three pieces (for E and F also behind the mark)
// against every word of up to two pieces.
TEST(PerfEquivalence, QuickPassOverEveryShortLine)
{
    std::vector<std::string> lines = {""}, level = {""}, words;
    for (int length = 1; length <= 3; length++) {
        std::vector<std::string> longer;
        for (const std::string &line : level)
            for (const std::string &piece : linePieces)
                longer.push_back(line + piece);
        lines.insert(lines.end(), longer.begin(), longer.end());
        level.swap(longer);
    }
    for (const std::string &a : wordPieces) {
        words.push_back(a);
        for (const std::string &b : wordPieces)
            words.push_back(a + b);
    }
    int quick = 0;
    for (const std::string &line : lines)
        for (const std::string &word : words) {
            expect_quick_pass_sound(line, word, quick);
            expect_quick_pass_sound("!" + line, word, quick);
        }
    // The quick pass is taken, not merely never wrong.
    EXPECT_GT(quick, (int)(lines.size() * words.size() * 2 * 5 / 3));
}

// Random lines and words; and headwords that share long beginnings with
// the word, as neighbours in a large dictionary do, across the eight-byte
// steps and the 64 bytes that the quick pass looks at.
TEST(PerfEquivalence, QuickPassOnRandomLines)
{
    std::mt19937 random(11);
    int quick = 0;
    for (int i = 0; i < 100000; i++) {
        std::string line = random() % 2 ? "!" : "", word;
        for (size_t n = random() % 12; n > 0; n--)
            line += linePieces[random() % linePieces.size()];
        for (size_t n = 1 + random() % 8; n > 0; n--)
            word += wordPieces[random() % wordPieces.size()];
        expect_quick_pass_sound(line, word, quick);
    }
    EXPECT_GT(quick, 100000);

    const char letters[] = "aAbBzZ";
    quick = 0;
    for (int i = 0; i < 100000; i++) {
        std::string stem;
        for (size_t n = random() % 80; n > 0; n--)
            stem += letters[random() % 6];
        std::string word = stem, line = "!" + std::string(random() % 3, ' ') + stem;
        for (size_t n = random() % 3; n > 0; n--)
            word += wordPieces[random() % wordPieces.size()];
        for (size_t n = random() % 4; n > 0; n--)
            line += linePieces[random() % linePieces.size()];
        if (random() % 2 && !line.empty())
            line[random() % line.size()] = letters[random() % 6];
        if (word.empty())
            word = "a";
        expect_quick_pass_sound(line + " : x", word, quick);
    }
    EXPECT_GT(quick, 100000);
}

class CallCache : public testing::Test {
protected:
    void SetUp() override { build('E'); }

    // A dictionary of 40 blocks: words, their phrases and notes, shared
    // six-byte beginnings, capitals; for type E sorted, for type P (two lines
    // an entry) sorted but for the capitals.
    void build(char type)
    {
        scan_end_call(dic_default_engine());
        free(image);
        image = nullptr;
        headwords.clear();
        dic_default_engine()->lookup.activeSettings = {};
        dic_default_engine()->lookup.resultText = text.data();
        std::vector<fixture::Block> blocks;
        const char *const tails[] = {"", " (v.)", " off", ";x", "ed", "ing", "s"};
        for (int i = 0; i < 2000; i++) {
            std::string word = "w" + std::to_string(100000 + i / 7 * 3);
            if (i % 35 == 0)
                word[0] = 'W';
            std::string tail = tails[i % 7];
            headwords.push_back(word + tail);
            if (i % 50 == 0)
                blocks.push_back({word + tail, ""});
            blocks.back().text += (type == 'P' ? "" : "\x81\xA1") + word + tail + (type == 'P' ? "\r\n" : " : ") + // "■"
                                  "\x88\xD3\x96\xA1" + std::to_string(i) + " " + std::string(i % 300, 'x') + // "意味"
                                  (i % 50 == 0 ? " w100000\x82\xCC\x89\xDF\x8B\x8E" : "") + "\r\n"; // " w100000の過去"
        }
        fixture::Dictionary dictionary = fixture::make_dictionary(blocks);
        dictPath = dir.file("dict.txt");
        fixture::write_file(dictPath, dictionary.text);
        std::string indexPath = dir.file("dict.YRI");
        fixture::write_file(indexPath, fixture::index_bytes(type, fixture::file_time(dictPath),
                                                            dictPath, dictionary.entries));
        ASSERT_EQ(load_index(dic_default_engine(), indexPath.c_str(), &image), 1);
    }

    void TearDown() override
    {
        scan_end_call(dic_default_engine());
        free(image);
    }

    std::string look_up(const std::string &word, int prefix)
    {
        std::fill(text.begin(), text.end(), '\0');
        dic_default_engine()->lookup.maxEntries = 100;
        lookup_word(&dic_default_engine()->lookup, image, 1, word.c_str(), "off", prefix);
        return text.data();
    }

    fixture::TempDir dir;
    std::string dictPath;
    std::vector<std::string> headwords;
    DicIndexImage *image = nullptr;
    std::vector<char> text = std::vector<char>(YRDIC_RESULT_MAX, '\0');
};

// Within a call the blocks come from the kept copies, however often the
// scanner has written its terminators into the block it scans; the text is
// the same as when every block is read anew.
TEST_F(CallCache, SameTextAsReadingEveryBlockAnew)
{
    std::vector<std::string> words = {"", "w", "w1", "W100035", "w100000", "w1003"};
    for (size_t i = 0; i < headwords.size(); i += 37) {
        words.push_back(headwords[i]);
        words.push_back(headwords[i] + "s");
        words.push_back(headwords[i].substr(0, 5));
    }
    for (int round = 0; round < 4; round++) {
        if (round == 2)
            build('P'); // its line pairs show a line end that is not put back
        dic_default_engine()->lookup.activeSettings.matchPhrases = round % 2;
        for (const std::string &word : words)
            for (int prefix = 0; prefix < 2; prefix++) {
                std::string anew = look_up(word, prefix);
                scan_begin_call(dic_default_engine());
                std::string first = look_up(word, prefix);
                std::string again = look_up(word, prefix);
                look_up(words[(&word - words.data() + 1) % words.size()], prefix);
                std::string third = look_up(word, prefix);
                scan_end_call(dic_default_engine());
                ASSERT_EQ(first, anew) << word;
                ASSERT_EQ(again, anew) << word;
                ASSERT_EQ(third, anew) << word;
            }
    }
}

// Files opened through the tap and not closed since.
int openFiles;
std::vector<std::string> *openedPaths;
FILE *counting_open(const char *path, const char *mode)
{
    FILE *file = plat_default_files.open(path, mode);
    openFiles += file != nullptr;
    openedPaths->push_back(path);
    return file;
}
int counting_close(FILE *file)
{
    openFiles--;
    return plat_default_files.close(file);
}

// DicStart opens the dictionary once, for the loader's time check and all
// its look-ups, and no file is open when it returns; nor after a look-up
// outside DicStart.
TEST_F(CallCache, NoFileOpenAfterDicStart)
{
    std::vector<std::string> opened;
    openedPaths = &opened;
    openFiles = 0;
    plat_files.open = counting_open;
    plat_files.close = counting_close;
    DicSettings settings = {};
    settings.dictPath[0] = dictPath.c_str();
    settings.enabled[0] = 1;
    settings.inflect[0] = 1;
    for (const char *word : {"w1004", "w100301", "w100300s"}) {
        opened.clear();
        EXPECT_EQ(DicStart(word, "", 0, 0, 0, 100, text.data(), &settings), 1);
        EXPECT_EQ(openFiles, 0);
        EXPECT_EQ(std::count(opened.begin(), opened.end(), dictPath), 1);
    }
    EXPECT_NE(std::string(text.data()).find("\x88\xD3\x96\xA1"), std::string::npos); // "意味"
    // Outside DicStart every scan closes what it opened.
    EXPECT_NE(look_up("w100300s", 0), "");
    EXPECT_EQ(openFiles, 0);
    plat_files = plat_default_files;
    EndDictionary();
}

}  // namespace
