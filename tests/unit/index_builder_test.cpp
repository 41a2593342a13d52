// Index files and logs of whole builds, byte for byte, on small dictionaries
// made in each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "index/sort_rules.h"
#include "index_builder_support.h"
#include "readdic.h"
#include "wstr.h"

namespace {

using builder_test::Entry;
using builder_test::file_time;
using builder_test::index_bytes;
using builder_test::read_file;
using builder_test::write_file;
using Strings = std::vector<std::string>;

const std::string mark = "\x81\xA1"; // ■
const std::string caption = "\x83\x8B\x83\x4E\x83\x56\x83\x49"; // ルクシオ

std::string built(const std::string &indexPath) { return "\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + indexPath + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"; } // "辞書のインデックス(", ")を作成しました\n"
std::string built(const std::string &indexPath, int errors)
{
    return built(indexPath) + "\x83\x47\x83\x89\x81\x5B\x90\x94 " + std::to_string(errors) + "\x8C\xC2\n"; // "エラー数 ", "個\n"
}
const std::string errorLimit = "\x83\x47\x83\x89\x81\x5B\x82\xAA\x91\xBD\x90\x94\x94\xAD\x90\xB6\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n" // "エラーが多数発生したため処理を中止しました。\n"
                               "\x8E\xAB\x8F\x91\x82\xAA\x83\x5C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81\x41\x82\xDC\x82\xBD\x82\xCD\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xA2\x82\xA9\x8A\x6D\x94\x46\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\n"; // "辞書がソートされているか、または「辞書のタイプ」が正しいか確認して下さい\n"

// Lines of 100 bytes (or size) with CR LF whose headwords are w00001, w00002, ...
std::string line100(char type, int n, const std::string &headword = "", size_t size = 100)
{
    char word[16];
    snprintf(word, sizeof word, "w%05d", n);
    std::string h = headword.empty() ? word : headword;
    std::string line;
    switch (type) {
    case 'E':
    case 'F':
        line = mark + h + " : ";
        break;
    case 'S':
        line = h + " ";
        break;
    case 'T':
        line = h + "\t";
        break;
    case 'P':
        // This inner CR LF counts towards size, so a head line and its body line together take 100
        // bytes, as much as one line of the other types. The same offsets then hold for all five
        // types.
        line = h + "\r\n";
        break;
    }
    // Leaves two bytes for the CR LF. A headword too long for size would be cut here without
    // notice.
    line.resize(size - 2, 'x');
    return line + "\r\n";
}

class IndexBuilder : public builder_test::BuildTest {
protected:
    std::string expected(char type, const std::vector<Entry> &entries, const std::string &dict = "d.txt")
    {
        // The time is read from the dictionary on disk, so this has to be called after the build
        // has written that file.
        return index_bytes(type, file_time(file(dict)), file(dict), entries);
    }
    std::string logLine(long lineNo, const std::string &text)
    {
        return file("d.txt") + " " + std::to_string(lineNo) + " : " + text + "\r\n";
    }
};

TEST_F(IndexBuilder, NineByteTypeE)
{
    // The length is 2 bytes of mark, 1 of headword, 4 of blank, colon, blank and x, and 2 of CR
    // LF: 9. The key is the headword filled with spaces to six bytes.
    ASSERT_EQ(build(mark + "a : x\r\n", 'E'), 1);
    EXPECT_EQ(read_file(file("d.YRI")), expected('E', {{0, "a     ", 9}}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, built(file("d.YRI")));
    EXPECT_EQ(messages[0].second, caption);
    EXPECT_EQ(files(), (Strings{"d.YRI", "d.txt"})); // no log, no temporary file
}

TEST_F(IndexBuilder, NoEntries)
{
    // None of these texts starts an entry: no line at all, lines beginning with an asterisk, a
    // headword beginning with a minus sign, and a type P head without its body line. The index is
    // then the bare header, and the build still reports success and leaves no log.
    for (const auto &[type, text] : std::vector<std::pair<char, std::string>>{
             {'E', ""}, {'P', ""}, {'E', "*a : x\r\n*b : y\r\n"}, {'F', mark + "-1\r\n"}, {'P', "a\r\n"}}) {
        messages.clear();
        dialogTexts.clear();
        ASSERT_EQ(build(text, type), 1);
        EXPECT_EQ(read_file(file("d.YRI")), expected(type, {})) << text;
        EXPECT_EQ(messages.at(0).first, built(file("d.YRI")));
        EXPECT_EQ(files(), (Strings{"d.YRI", "d.txt"}));
        if (text.empty()) {
            EXPECT_TRUE(progress().empty());
        }
    }
}

TEST_F(IndexBuilder, BlocksAcrossTheThresholdForEveryType)
{
    // 64 bytes and 112 lines of 100 reach 11264 exactly: the 113th line begins
    // the next block; then each block holds 112 lines.
    for (char type : {'E', 'F', 'P', 'S', 'T'}) {
        // The short first line makes the sum hit the threshold exactly: 64 + 112 * 100 = 11264.
        // With 100 bytes throughout, a block would go from 11200 straight to 11300 and the equal
        // case would go untested.
        std::string text = line100(type, 1, "", 64);
        for (int n = 2; n <= 300; n++)
            text += line100(type, n);
        ASSERT_EQ(build(text, type), 1);
        EXPECT_EQ(read_file(file("d.YRI")),
                  expected(type, {{0, "w00001", 11164}, {11164, "w00113", 11200}, {22364, "w00225", 7600}}))
            << type;
        EXPECT_EQ(files(), (Strings{"d.YRI", "d.txt"}));
    }
}

TEST_F(IndexBuilder, MarkedLinesAndKeyOrder)
{
    // Lines of 100 bytes; those from markedFrom to markedTo are marked ("■-").
    struct Case {
        // Where a block begins with a key below the previous block's key, the log gets a single
        // line, with no SortErr beside it although w00112 came just before. It reads IndexErr1
        // when the blocks touch and IndexErr when marked lines lie between them. The names in
        // brackets are the first headwords of the two blocks.
        const char *what;
        int count, markedFrom, markedTo;
        std::vector<std::pair<int, std::string>> headwords; // line number, headword
        std::vector<Entry> entries;
        Strings log;
    } cases[] = {
        {"boundary on marked lines: they belong to no block", 120, 113, 114, {{115, "a00115"}},
         {{0, "w00001", 11200}, {11400, "a00115", 600}},
         {"115 : IndexErr [w00001][a00115]"}},
        {"boundary between blocks", 120, 0, 0, {{113, "a00113"}},
         {{0, "w00001", 11200}, {11200, "a00113", 800}},
         {"113 : IndexErr1 [w00001][a00113]"}},
        {"marked lines inside a block belong to it", 120, 50, 51, {},
         {{0, "w00001", 11200}, {11200, "w00113", 800}},
         {}},
        {"marked lines after a boundary, more than a block's worth", 250, 113, 240, {},
         {{0, "w00001", 11200}, {24000, "w00241", 1000}},
         {}},
        {"marked lines at the start; a digit marks too", 120, 1, 1, {{2, "0b"}},
         {{200, "w00003", 11200}, {11400, "w00115", 600}},
         {}},
    };
    for (const Case &c : cases) {
        messages.clear();
        std::string text;
        for (int n = 1; n <= c.count; n++) {
            std::string headword = n >= c.markedFrom && n <= c.markedTo ? "-" : "";
            // Applied after the marks, so a headword listed for a line wins over the minus sign;
            // one left empty becomes w and the line number.
            for (const auto &[lineNo, h] : c.headwords)
                if (lineNo == n)
                    headword = h;
            text += line100('E', n, headword);
        }
        ASSERT_EQ(build(text, 'E'), 1) << c.what;
        EXPECT_EQ(read_file(file("d.YRI")), expected('E', c.entries)) << c.what;
        std::string log;
        for (const std::string &line : c.log)
            log += file("d.txt") + " " + line + "\r\n";
        // A build without errors leaves no log file, which value_or turns into the empty text
        // expected then.
        EXPECT_EQ(read_file(file("YMKDIC.LOG")).value_or(""), log) << c.what;
        EXPECT_EQ(messages.at(0).first, c.log.empty() ? built(file("d.YRI")) : built(file("d.YRI"), 1));
    }
}

TEST_F(IndexBuilder, LineOfTheLimitThenItsEmptyRest)
{
    // 4086 bytes come back as one line, the CR LF after them as an empty (bad) line.
    const std::string longLine = mark + std::string(4084, 'a');
    ASSERT_EQ(build(longLine + "\r\n" + mark + "b : x\r\n", 'E'), 1);
    EXPECT_EQ(read_file(file("d.YRI")), expected('E', {{0, "aaaaaa", 4097}}));
    EXPECT_EQ(read_file(file("YMKDIC.LOG")), logLine(2, "\x95\x73\x90\xB3\x82\xC8\x8D\x73 ")); // "不正な行 "
    EXPECT_EQ(messages.at(0).first, built(file("d.YRI"), 1));
}

TEST_F(IndexBuilder, LineEnds)
{
    // The last line has no line end: it is not read, so its sort error never shows.
    struct Case {
        std::string text;
        // Lengths count line ends as they stand in the file: two lines of 3 characters take 8
        // bytes with LF or CR and 10 with CR LF, and the mixed case takes 5 + 4 + 4 = 13. The
        // unread last line adds nothing.
        uint16_t length;
    } cases[] = {
        {"a x\nb y\n0 z", 8},
        {"a x\rb y\r0 z", 8},
        {"a x\r\nb y\r\n0 z", 10},
        {"a x\r\nb y\rc z\n0 z", 13},
        {"a x\rb y\r", 9}, // a CR at the very end counts 2
    };
    for (const Case &c : cases) {
        ASSERT_EQ(build(c.text, 'S'), 1);
        EXPECT_EQ(read_file(file("d.YRI")), expected('S', {{0, "a     ", c.length}})) << c.text;
        EXPECT_EQ(files(), (Strings{"d.YRI", "d.txt"})) << c.text;
    }
}

TEST_F(IndexBuilder, TypePPairsAndLineNumbers)
{
    ASSERT_EQ(build("b\r\nx\r\na\r\ny\r\nA\r\nz\r\nd\r\n", 'P'), 1);
    EXPECT_EQ(read_file(file("d.YRI")), expected('P', {{0, "b     ", 18}})); // the odd last line is left out
    EXPECT_EQ(read_file(file("YMKDIC.LOG")), logLine(3, "SortErr [b][a]") + logLine(5, "SortErr [a][A]"));
    EXPECT_EQ(messages.at(0).first, built(file("d.YRI"), 2));
}

TEST_F(IndexBuilder, Headwords)
{
    struct Case {
        char type;
        std::string line;
        const char *key; // null: no entry
    } cases[] = {
        {'E', mark + "a : x", "a     "},
        {'E', mark + "  apple pie : x", "apple "},
        {'E', mark + "abc;def : x", "abc   "},
        {'E', mark + "ab : c;d,e", "ab    "},
        {'E', mark + "ab , cd : x", "ab    "},
        {'E', mark + "abcdefgh : x", "abcdef"},
        {'E', mark + "\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7 : x", "\x93\xFA\x96\x7B\x8C\xEA"}, // "日本語です : x", "日本語"
        {'E', mark + " : x", "      "},
        {'E', mark + "ab\tc : x", "ab    "},
        {'F', mark + "Ab cd: x", "Ab cd "},
        {'E', mark + "-x : y", nullptr},
        {'E', mark + "1 : y", nullptr},
        {'F', "*abc", nullptr},
        {'S', "  apple\tpie x", "apple\t"},
        {'T', "  apple pie\tx", "apple "},
        {'P', "  ab\r\nx", "  ab  "},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(build(c.line + "\r\n", c.type), 1);
        std::vector<Entry> entries;
        if (c.key)
            entries.push_back({0, c.key, (uint16_t)(c.line.size() + 2)});
        EXPECT_EQ(read_file(file("d.YRI")), expected(c.type, entries)) << c.line;
        EXPECT_EQ(files(), (Strings{"d.YRI", "d.txt"})) << c.line;
    }
}

TEST_F(IndexBuilder, SortChecksAndBadLines)
{
    struct Case {
        char type;
        Strings lines;
        Strings log;
    } cases[] = {
        {'F', {mark + "apple : x", mark + "Zebra : x", mark + "zoo : x", mark + "3D : x"},
         {"2 : SortErr [apple][Zebra]"}},
        {'E', {mark + "apple : x", mark + "Zebra : x", mark + "zoo : x", mark + "3D : x"}, {}},
        {'E', {mark + "b[2] : x", mark + "b-c : x"}, {"2 : SortErr [b[2][b]"}},
        {'E', {mark + std::string(600, 'b') + " : x", mark + "a : x"},
         {"2 : SortErr [" + std::string(511, 'b') + "][a]"}},
        {'E', {mark + "\x93\xFA\x96\x7B : x", mark + "\x93\xFA : x", mark + "\xB1" "a : x"}, {"2 : SortErr [\x93\xFA\x96\x7B][\x93\xFA]"}}, // "日本 : x", "日 : x", "ｱa : x", "2 : SortErr [日本][日]"
        {'E', {mark + "b : x", "oops : y", "a : z"},
         {"2 : \x95\x73\x90\xB3\x82\xC8\x8D\x73 oops : y", "3 : \x95\x73\x90\xB3\x82\xC8\x8D\x73 a : z", "3 : SortErr [oops][a]"}}, // "2 : 不正な行 oops : y", "3 : 不正な行 a : z"
        {'T', {"a\tx", "B\tx", "a\tx", "b\tx", "A\tx"}, {"5 : SortErr [b][A]"}},
        {'S', {"a x", "B x", "A x"}, {"3 : SortErr [B][A]"}},
    };
    for (const Case &c : cases) {
        std::string text, log;
        for (const std::string &line : c.lines)
            text += line + "\r\n";
        for (const std::string &line : c.log)
            log += file("d.txt") + " " + line + "\r\n";
        ASSERT_EQ(build(text, c.type), 1);
        EXPECT_EQ(read_file(file("YMKDIC.LOG")).value_or(""), log) << c.lines[1];
    }
}

TEST_F(IndexBuilder, HundredthErrorStopsAndKeepsTheOldIndex)
{
    write_file(file("d.YRI"), "old index");
    std::string text;
    for (int n = 0; n < 150; n++)
        text += "bad\r\n";
    ASSERT_EQ(build(text, 'E'), 1);
    EXPECT_EQ(read_file(file("d.YRI")), "old index");
    std::string log;
    for (int n = 1; n <= 100; n++)
        log += logLine(n, "\x95\x73\x90\xB3\x82\xC8\x8D\x73 bad"); // "不正な行 bad"
    EXPECT_EQ(read_file(file("YMKDIC.LOG")), log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, errorLimit);
    EXPECT_EQ(files(), (Strings{"YMKDIC.LOG", "d.YRI", "d.txt"}));
}

// Faults injected into the file operations.
std::string failPath;   // open fails for this path
// Set by faulty_open, since close and write get a FILE pointer and no path to compare with
// failPath. Each case resets it to null, so a pointer left from an earlier case cannot match.
FILE *failFile;         // close or writes fail for the file opened as failPath
enum Fault { OPEN, CLOSE, WRITE, REPLACE, UNWRITABLE } fault;

FILE *faulty_open(const char *path, const char *mode)
{
    if (failPath == path && fault == OPEN)
        return nullptr;
    FILE *f = plat_default_files.open(path, mode);
    if (failPath == path)
        failFile = f;
    return f;
}
int faulty_close(FILE *f)
{
    // Closes the file for real before reporting EOF, so the simulated failure leaves no handle
    // open.
    int r = plat_default_files.close(f);
    return f == failFile && fault == CLOSE ? EOF : r;
}
size_t faulty_write(const void *buffer, size_t size, FILE *f)
{
    return f == failFile && fault == WRITE ? 0 : plat_default_files.write(buffer, size, f);
}
// Fails whatever the paths are, so the REPLACE case leaves its path empty.
int faulty_replace(const char *from, const char *to) { return fault == REPLACE ? -1 : plat_default_files.replace(from, to); }
int faulty_writable(const char *path)
{
    return failPath == path && fault == UNWRITABLE ? 0 : plat_default_files.writable(path);
}

TEST_F(IndexBuilder, FileFaults)
{
    const std::string text = mark + "b : x\r\noops\r\n";
    const std::string cannotClose = "\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + file("d.YRI") + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n"; // "辞書のインデックス(", ")を作成できませんでした\n"
    struct Case {
        Fault fault;
        std::string path;
        int result;
        std::string message;
        Strings files;
    } cases[] = {
        {OPEN, file("d.YRI.tmp"), 0, file("d.YRI") + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n", {"d.YRI", "d.txt"}}, // " に書き込めません\n"
        {CLOSE, file("d.YRI.tmp"), 1, cannotClose, {"d.YRI", "d.txt"}},
        {WRITE, file("d.YRI.tmp"), 1, cannotClose, {"d.YRI", "d.txt"}},
        {REPLACE, "", 1, cannotClose, {"d.YRI", "d.txt"}},
        // An old index that cannot be written is refused before the build, as
        // a new one that cannot be created is.
        {UNWRITABLE, file("d.YRI"), 0, file("d.YRI") + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n", {"d.YRI", "d.txt"}}, // " に書き込めません\n"
        {OPEN, file("YMKDIC.LOG"), 1, built(file("d.YRI"), 1), {"d.YRI", "d.txt"}},
    };
    for (const Case &c : cases) {
        write_file(file("d.YRI"), "old index");
        messages.clear();
        fault = c.fault;
        failPath = c.path;
        failFile = nullptr;
        plat_files.open = faulty_open;
        plat_files.close = faulty_close;
        plat_files.write = faulty_write;
        plat_files.replace = faulty_replace;
        plat_files.writable = faulty_writable;
        EXPECT_EQ(build(text, 'E'), c.result) << c.message;
        plat_files = plat_default_files;
        EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{{c.message, caption}}));
        EXPECT_EQ(files(), c.files) << c.message;
        if (c.result == 1 && c.fault == OPEN)
            EXPECT_EQ(read_file(file("d.YRI")), expected('E', {{0, "b     ", 15}}));
        else
            EXPECT_EQ(read_file(file("d.YRI")), "old index") << c.message;
    }
}

TEST_F(IndexBuilder, RefusedWithNothingCreated)
{
    const std::string longPath = "/" + std::string(298, 'p') + ".txt";
    const std::string longDirectory = "/" + std::string(256, 'q') + "/d.txt"; // longer than the splitter's 255
    struct Case {
        std::string dict;
        int type;
        std::string message;
    } cases[] = {
        {file("d.txt"), 'X', file("d.txt") + " \x82\xCC\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"}, // " の「辞書のタイプ」が正しくありません\n"
        {file("d.txt"), 'e', file("d.txt") + " \x82\xCC\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"}, // " の「辞書のタイプ」が正しくありません\n"
        {file("d.txt"), 0, file("d.txt") + " \x82\xCC\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"}, // " の「辞書のタイプ」が正しくありません\n"
        {longPath, 'E', longPath.substr(0, 500) + " \x82\xCD\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"}, // " はパスが長すぎるため使用できません\n"
        {longDirectory, 'E', longDirectory + " \x82\xCD\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"}, // " はパスが長すぎるため使用できません\n"
        {file("none.txt"), 'E', file("none.txt") + " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"}, // " を使用できません\n"
    };
    write_file(file("d.txt"), mark + "a : x\r\n");
    for (const Case &c : cases) {
        messages.clear();
        EXPECT_EQ(DicMakeIndex(nullptr, c.dict.c_str(), file("d.YRI").c_str(), c.type), 0);
        EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{{c.message, caption}}));
        EXPECT_EQ(files(), Strings{"d.txt"});
        EXPECT_EQ(dic_default_engine()->host.progressDialog, nullptr);
    }
}

#ifndef _WIN32
// The header holds at most 269 bytes of full path; a relative name in a deep
// directory is refused once its full path is longer.
TEST_F(IndexBuilder, FullPathOfTheHeaderField)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    for (size_t length : {269u, 270u}) {
        const std::string deep = dir + "/" + std::string(length - dir.size() - 7, 'x');
        ASSERT_EQ(deep.size() + 6, length);
        std::filesystem::create_directory(deep);
        std::filesystem::current_path(deep);
        write_file("d.txt", mark + "a : x\r\n");
        messages.clear();
        int result = DicMakeIndex(nullptr, "d.txt", "d.YRI", 'E');
        if (length == 269) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(read_file("d.YRI"), index_bytes('E', file_time("d.txt"), deep + "/d.txt", {{0, "a     ", 9}}));
            EXPECT_EQ(messages.at(0).first, built("d.YRI"));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(messages.at(0).first, "d.txt \x82\xCD\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"); // "d.txt はパスが長すぎるため使用できません\n"
            EXPECT_FALSE(std::filesystem::exists("d.YRI"));
            EXPECT_FALSE(std::filesystem::exists("YMKDIC.LOG"));
        }
        std::filesystem::current_path(cwd);
    }
}
#endif

TEST_F(IndexBuilder, DefaultIndexAndPercentInTheReport)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    write_file("d.txt", mark + "a : x\r\n");
    // A null index name stands for YDIC.YRI, created here in the current directory.
    EXPECT_EQ(DicMakeIndex(nullptr, "d.txt", nullptr, 'E'), 1);
    EXPECT_EQ(read_file("YDIC.YRI"), expected('E', {{0, "a     ", 9}}));
    // The conversions in the name must come out unchanged in both the file name and the report,
    // which they would not if the name were used as a format string.
    EXPECT_EQ(DicMakeIndex(nullptr, "d.txt", "x%d%s.YRI", 'E'), 1);
    EXPECT_EQ(read_file("x%d%s.YRI"), expected('E', {{0, "a     ", 9}}));
    // Goes back before the message checks, because at() throws when a message is missing and the
    // process would stay in a directory that TearDown deletes.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(messages.at(0).first, built("YDIC.YRI"));
    EXPECT_EQ(messages.at(1).first, built("x%d%s.YRI"));
}

// Neighbouring headwords that share long beginnings, differ in case only, or
// hold double-byte characters whose second byte is a letter: the sort check
// of a build must log exactly the pairs that sjis_stricmp puts out of order.
TEST_F(IndexBuilder, SortCheckAgreesWithTheComparisonOnRandomHeadwords)
{
    // Two of the double-byte pieces differ in the second byte only, a against A, which must not be
    // folded as letters. The lone lead byte joins the first byte of the piece after it: followed
    // by a, it gives the same bytes as the first of those two.
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "z", "[", "_", "\x83\x61", "\x83\x41",
                                             "\x95\x5C", "\x83", "ab", std::string(20, 'q')};
    std::mt19937 random(11);
    for (int round = 0; round < 20; round++) {
        std::vector<std::string> words;
        // Odd rounds share a beginning of up to 299 bytes. With six pieces of at most 20 bytes a
        // word reaches 419, so the cut at 511 bytes in the log does not come into play here.
        const std::string stem = round % 2 ? std::string(random() % 300, 'm') : "";
        for (int n = 0; n < 400; n++) {
            std::string w = stem;
            for (int k = 1 + random() % 6; k > 0; k--)
                w += pieces[random() % pieces.size()];
            words.push_back(w);
        }
        std::sort(words.begin(), words.end(),
                  [](const std::string &a, const std::string &b) { return sjis_stricmp(a.c_str(), b.c_str()) < 0; });
        // A swap of two words far apart usually puts two neighbouring pairs out of order, so 40
        // swaps give many errors and yet stay below the limit that stops a build.
        for (int n = 0; n < 40; n++)
            std::swap(words[random() % words.size()], words[random() % words.size()]);
        std::string text, log;
        int errors = 0;
        std::string previous;
        for (size_t n = 0; n < words.size(); n++) {
            text += words[n] + " x\r\n";
            // Starts against an empty previous headword, before which nothing sorts, so the first
            // word gives no error. The count stops at 99, and the assertion below then fails the
            // round: at 100 errors the build would stop and its log would no longer cover the
            // whole text.
            if (sjis_stricmp(words[n].c_str(), previous.c_str()) < 0 && errors < 99) {
                errors++;
                log += logLine((long)n + 1, "SortErr [" + previous.substr(0, 511) + "][" + words[n] + "]");
            }
            previous = words[n];
        }
        ASSERT_LT(errors, 99);
        ASSERT_EQ(build(text, 'S'), 1);
        EXPECT_EQ(read_file(file("YMKDIC.LOG")).value_or(""), log) << "round " << round;
    }
}

TEST(IndexBuilderOrder, SortAndKeyChecks)
{
    struct Case {
        int type;
        const char *headword, *previous;
        // 1 means that the headword may follow the previous one. Types E, S and T ignore case,
        // while F and P do not: Zebra after apple fails for F and passes for E. A digit after
        // letters passes for E and F but fails for P. An unknown type passes.
        int sorts;
    } sorts[] = {
        {'F', "Zebra", "apple", 0}, {'E', "Zebra", "apple", 1}, {'E', "3D", "zoo", 1},
        {'F', "3D", "zoo", 1},      {'E', "apple", "Zoo", 0},   {'T', "B", "a", 1},
        {'T', "a", "B", 1},         {'T', "A", "b", 0},         {'S', "b", "A", 1},
        {'S', "A", "b", 0},         {'P', "3", "a", 0},         {'P', "b", "a", 1},
        {'x', "a", "b", 1},         {'E', "a", "", 1},
    };
    for (const Case &c : sorts)
        EXPECT_EQ(check_sort_order(c.type, c.headword, c.previous), c.sorts)
            << (char)c.type << " " << c.headword << " after " << c.previous;
    // The arguments run the other way round from check_sort_order: the previous key comes first
    // here. Equal keys are in order, since neighbouring blocks can begin with the same six bytes,
    // and case matters for F as it does in the sort check.
    struct KeyCase {
        int type;
        const char *previous, *key;
        int follows;
    } keys[] = {
        {'E', "apple ", "APPLE ", 1}, {'E', "banana", "apple ", 0}, {'S', "Banana", "apple ", 0},
        {'T', "ab    ", "ab    ", 1}, {'F', "apple ", "Apple ", 0}, {'P', "Apple ", "apple ", 1},
        {'F', "ab    ", "ab    ", 1}, {'x', "b     ", "a     ", 1},
    };
    for (const KeyCase &c : keys)
        EXPECT_EQ(check_key_order(c.type, c.previous, c.key), c.follows)
            << (char)c.type << " " << c.key << " after " << c.previous;
}

} // namespace
