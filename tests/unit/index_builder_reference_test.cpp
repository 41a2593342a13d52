// Whole builds against the plain steps of the builder: random dictionaries
// of every type, with the line ends, long lines, marked and bad lines,
// double-byte characters and block boundaries where the fast paths differ
// from the byte-at-a-time reading, must give the same index, log, report and
// progress texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "index/sort_rules.h"
#include "index_builder_support.h"
#include "readdic.h"
#include "reference_builder.h"

namespace {

using builder_test::file_time;
using builder_test::read_file;
using builder_test::write_file;

const std::string mark = "\x81\xA1"; // ■

// Pieces that the fast scans treat apart: separators of headwords, double-byte
// characters with a backslash or an ASCII letter as trail byte, a lone lead
// byte, bytes of 0x80 and above that are no lead bytes, NUL.
const std::vector<std::string> oddPieces = {
    ";", ",", ":", " ", "\t", "[", "-", "7", "Q", "\x83\x5C" /* ソ */, "\x83\x61" /* ヂ */,
    "\x93\xFA" /* 日 */, "\x81", "\x81\x81", "\xA0", "\xB1", "\x80", "\xFD", std::string(1, '\0'),
    mark, "*", "\x1F"};

class Dictionaries {
public:
    explicit Dictionaries(uint32_t seed) : random(seed) {}

    std::string make(char type)
    {
        oddness = pick({0, 1, 3, 10, 40});
        // Lines of one length that divides the block threshold, so that blocks
        // reach it exactly.
        lineLength = chance(30) ? pick({44, 64, 88, 128, 176, 256}) : 0;
        int lines = pick({1, 2, 5, 30, 200, 400});
        std::string text;
        for (int i = 0; i < lines; i++)
            text += line(type, i);
        switch (below(6)) {
        case 0: // a last line without its line end
            text += line(type, lines).substr(0, below(20));
            break;
        case 1: // a lone CR at the very end
            text += "\r";
            break;
        case 2: // a long last line that is cut in pieces without a line end
            text += std::string(4086 + below(3), 'z');
            break;
        default:
            break;
        }
        return text;
    }

private:
    int below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    int pick(std::initializer_list<int> values) { return values.begin()[below(static_cast<int>(values.size()))]; }

    std::string end()
    {
        int n = below(10);
        return n < 6 ? "\r\n" : n < 8 ? "\n" : "\r";
    }

    std::string odd() { return oddPieces[below(static_cast<int>(oddPieces.size()))]; }

    // Mostly rising headwords, in mixed case, with odd pieces mixed in.
    std::string headword(int i)
    {
        std::string word;
        for (int n = i + 1 + sequence; n; n /= 26)
            word.insert(word.begin(), static_cast<char>('a' + n % 26));
        for (char &c : word)
            if (chance(10))
                c = static_cast<char>(c - 0x20);
        if (chance(15))
            word += "\x83\x5C\x83\x61"; // ソヂ
        while (chance(oddness))
            word.insert(static_cast<size_t>(below(static_cast<int>(word.size()) + 1)), odd());
        if (chance(3))
            sequence += below(1000);
        return word;
    }

    std::string body()
    {
        std::string text;
        if (chance(lineLength ? 0 : 2)) {
            text.assign(static_cast<size_t>(4080 + below(14)), 'd');
        } else {
            for (int n = below(lineLength ? 20 : 120); n > 0; n--)
                text += static_cast<char>('a' + below(26));
        }
        if (chance(oddness))
            text += odd();
        if (chance(5))
            text += "\x81"; // a lead byte right before the line end
        return text;
    }

    // head + body + the line end (type P: head, a line end, body, a line
    // end), the body filled up to lineLength when there is one.
    std::string line(char type, int i)
    {
        std::string word = headword(i);
        std::string spaces(static_cast<size_t>(chance(10) ? below(3) : 0), ' ');
        std::string head;
        switch (type) {
        case 'S':
            head = spaces + word + " ";
            break;
        case 'T':
            head = spaces + word + "\t";
            break;
        case 'P':
            head = spaces + word + end();
            break;
        default: {
            int n = below(100);
            std::string start = n < oddness ? "" : n < 90 ? mark : n < 94 ? mark + (chance(50) ? "-" : "1")
                                                                   : "*";
            std::string after = chance(10) ? spaces + " " : spaces;
            head = start + spaces + word + after + ":::;,"[below(5)] + " ";
        }
        }
        std::string text = body(), lineEnd = end();
        size_t size = head.size() + text.size() + lineEnd.size();
        if (lineLength && size < static_cast<size_t>(lineLength))
            text.append(static_cast<size_t>(lineLength) - size, 'x');
        return head + text + lineEnd;
    }

    std::mt19937 random;
    int oddness = 0;
    int lineLength = 0;
    int sequence = 0;
};

class IndexBuilderReference : public builder_test::BuildTest {
protected:
    // Builds text as d.txt and compares every output with the reference.
    void compare(const std::string &text, char type)
    {
        std::filesystem::remove(file("d.YRI"));
        std::filesystem::remove(file("YMKDIC.LOG"));
        write_file(file("d.txt"), text);
        messages.clear();
        dialogTexts.clear();
        int lastPercent = dic_default_engine()->build.lastPercent;
        ReferenceBuild expected = reference_build_index(text, type, file("d.txt"), file("d.txt"),
                                                        file_time(file("d.txt")), file("d.YRI"), lastPercent);
        ASSERT_EQ(DicMakeIndex(nullptr, file("d.txt").c_str(), file("d.YRI").c_str(), type), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, expected.message);
        std::optional<std::string> index = read_file(file("d.YRI"));
        EXPECT_EQ(index.has_value(), expected.indexKept);
        if (index && expected.indexKept) {
            EXPECT_EQ(*index, expected.index);
        }
        std::optional<std::string> log = read_file(file("YMKDIC.LOG"));
        EXPECT_EQ(log.has_value(), expected.logKept);
        if (log && expected.logKept) {
            EXPECT_EQ(*log, expected.log);
        }
#ifndef _WIN32
        EXPECT_EQ(progress(), expected.progress);
        EXPECT_EQ(dic_default_engine()->build.lastPercent, expected.lastPercent);
#endif
    }
};

TEST_F(IndexBuilderReference, RandomDictionariesOfEveryType)
{
    Dictionaries dictionaries(20261220);
    for (int round = 0; round < 100; round++) {
        for (char type : std::string("EFPST")) {
            std::string text = dictionaries.make(type);
            SCOPED_TRACE(testing::Message() << "round " << round << " type " << type << ", "
                                            << text.size() << " bytes");
            compare(text, type);
            if (HasFailure())
                return;
        }
    }
}

// Headwords of letters of both cases, '[' and digits, 0 to 20 bytes long, so
// that their ends fall on both sides of the 16 bytes that the sort check
// compares at once, nearly in order (equal ones, ones that begin others,
// ones that differ in case only), some after a Japanese or a long one.
TEST_F(IndexBuilderReference, ShortHeadwordsNearlyInOrder)
{
    std::mt19937 random(20261221);
    const std::string letters = "aAbBzZ[0";
    for (int round = 0; round < 30; round++) {
        for (char type : std::string("EF")) {
            std::vector<std::string> words;
            for (int n = 0; n < 300; n++) {
                std::string word;
                for (int k = static_cast<int>(random() % 21); k > 0; k--)
                    word += letters[random() % (round % 2 ? 3 : letters.size())];
                words.push_back(word);
            }
            std::sort(words.begin(), words.end(), [type](const std::string &a, const std::string &b) {
                return compare_sort_forms(type, a.c_str(), b.c_str()) < 0;
            });
            for (int n = 0; n < 12; n++)
                std::swap(words[random() % words.size()], words[random() % words.size()]);
            std::string text;
            for (const std::string &word : words) {
                if (random() % 40 == 0)
                    text += mark + (random() % 2 ? "\x93\xFA\x96\x7B" /* 日本 */ : std::string(40, 'z')) + " : x\r\n";
                text += mark + word + (random() % 4 ? "" : " ") + " : x\r\n";
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " type " << type);
            compare(text, type);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
