// yrdic sort: the builder's order, entries kept whole, the file replaced only
// once the sorted text is on the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include <sys/stat.h>

#include "dict_sort.h"
#include "layout.h"
#include "platform.h"
#include "safe_write.h"
#include "sorted_runs.h"
#include "source.h"
#include "support.h"
#include "whole_source.h"
#include "yrdic_engine.h"

using namespace testsupport;

namespace {

std::string joined(const std::vector<std::string_view> &lines, const std::vector<size_t> &order)
{
    std::string out;
    yrconv::put_lines(lines, order, [&](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

std::string sorted(const std::string &text, int type)
{
    std::vector<std::string_view> lines = yrconv::split_lines(text);
    return joined(lines, yrconv::sort_order(lines, type));
}

TEST(SortOrder, TheEnginesOrderOfHeadwords)
{
    // Sign of yrdic_compare(type, a, b).
    struct Case {
        int type;
        const char *a, *b;
        int order;
    } cases[] = {
        {'E', "apple", "Apple", 0},  {'F', "Apple", "apple", -1}, {'P', "Apple", "apple", -1},
        // The sort form first: "a-b" is "a", before "aa", though '-' and 'a' say otherwise in bytes too.
        {'E', "a-b", "aa", -1},      {'E', "a_b", "aa", -1},      {'S', "a_b", "aa", 1},
        // Symbols alone stand by their bytes, where their block keys do.
        {'E', "!", "1541", -1},      {'E', "~#", "zoo", 1},       {'E', "~#", "\x82\xA0", -1},
        {'E', "10baseT", "9to5", -1}, {'E', "", "a", -1},          {'T', "take off", "take", 1},
    };
    for (const Case &c : cases) {
        int got = yrdic_compare(c.type, c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << (char)c.type << " " << c.a << " " << c.b;
        got = yrdic_compare(c.type, c.b, c.a);
        EXPECT_EQ((got > 0) - (got < 0), -c.order) << (char)c.type << " " << c.b << " " << c.a;
    }
}

TEST(SortOrder, SmallCases)
{
    struct Case {
        int type;
        std::string in, out;
    } cases[] = {
        // A comment goes with the entry after it; one after the last entry stays last.
        {'E', "* about b\r\n\x81\xA1" "b : 2\r\n\x81\xA1" "a : 1\r\n*end\r\n", "\x81\xA1" "a : 1\r\n* about b\r\n\x81\xA1" "b : 2\r\n*end\r\n"}, // "* about b\r\n■b : 2\r\n■a : 1\r\n*end\r\n", "■a : 1\r\n* about b\r\n■b : 2\r\n*end\r\n"
        // Equal headwords (case ignored) keep their order; a last line without its end is sorted and ended.
        {'E', "\x81\xA1" "b : 1\n\x81\xA1" "B : 2\n\x81\xA1" "a : 3\n\x81\xA1" "b : 4", "\x81\xA1" "a : 3\r\n\x81\xA1" "b : 1\r\n\x81\xA1" "B : 2\r\n\x81\xA1" "b : 4\r\n"}, // "■b : 1\n■B : 2\n■a : 3\n■b : 4", "■a : 3\r\n■b : 1\r\n■B : 2\r\n■b : 4\r\n"
        // An empty sort form goes first; equal sort forms go by their headwords.
        {'E', "\x81\xA1" "b : x\r\n\x81\xA1" "ab-z : 1\r\n\x81\xA1(a) : y\r\n\x81\xA1" "ab : 2\r\n\x81\xA1" "ab-a : 3\r\n", // "■b : x\r\n■ab-z : 1\r\n■(a) : y\r\n■ab : 2\r\n■ab-a : 3\r\n"
         "\x81\xA1(a) : y\r\n\x81\xA1" "ab : 2\r\n\x81\xA1" "ab-a : 3\r\n\x81\xA1" "ab-z : 1\r\n\x81\xA1" "b : x\r\n"}, // "■(a) : y\r\n■ab : 2\r\n■ab-a : 3\r\n■ab-z : 1\r\n■b : x\r\n"
        // A comment line of ■- or ■ and a digit, and a line without ■ that has no headword.
        {'E', "\x81\xA1zebra : z\r\n\x81\xA1-- names --\r\n\r\n\x81\xA1" "apple : a\r\n\x81\xA1" "1st : x\r\n", // "■zebra : z\r\n■-- names --\r\n\r\n■apple : a\r\n■1st : x\r\n"
         "\x81\xA1-- names --\r\n\r\n\x81\xA1" "apple : a\r\n\x81\xA1zebra : z\r\n\x81\xA1" "1st : x\r\n"}, // "■-- names --\r\n\r\n■apple : a\r\n■zebra : z\r\n■1st : x\r\n"
        {'F', "\x81\xA1" "b : 1\r\n\x81\xA1" "B : 2\r\n\x81\xA1" "a : 3\r\n", "\x81\xA1" "B : 2\r\n\x81\xA1" "a : 3\r\n\x81\xA1" "b : 1\r\n"}, // "■b : 1\r\n■B : 2\r\n■a : 3\r\n", "■B : 2\r\n■a : 3\r\n■b : 1\r\n"
        // Long beginnings in common, and case, decided after them.
        {'E', "\x81\xA1" "abcdefghZ : 1\r\n\x81\xA1" "ABCDEFGHa : 2\r\n\x81\xA1" "abcdefgh : 3\r\n", "\x81\xA1" "abcdefgh : 3\r\n\x81\xA1" "ABCDEFGHa : 2\r\n\x81\xA1" "abcdefghZ : 1\r\n"}, // "■abcdefghZ : 1\r\n■ABCDEFGHa : 2\r\n■abcdefgh : 3\r\n", "■abcdefgh : 3\r\n■ABCDEFGHa : 2\r\n■abcdefghZ : 1\r\n"
        {'F', "\x81\xA1" "abcdefghZ : 1\r\n\x81\xA1" "abcdefgha : 2\r\n", "\x81\xA1" "abcdefghZ : 1\r\n\x81\xA1" "abcdefgha : 2\r\n"}, // "■abcdefghZ : 1\r\n■abcdefgha : 2\r\n", "■abcdefghZ : 1\r\n■abcdefgha : 2\r\n"
        // Pairs stay whole; a pair without a headword goes with the next; a last odd line stays last.
        {'P', "b\r\nB def\r\n\r\nno headword\r\na\r\nA def\r\nc", "\r\nno headword\r\na\r\nA def\r\nb\r\nB def\r\nc\r\n"},
        {'P', "\x93\xFA\x96\x7B\x8C\xEA\r\n\x82\xC9\x82\xD9\x82\xF1\x82\xB2\r\n\x93\xFA\x96\x7B\r\n\x82\xC9\x82\xD9\x82\xF1\r\n", "\x93\xFA\x96\x7B\r\n\x82\xC9\x82\xD9\x82\xF1\r\n\x93\xFA\x96\x7B\x8C\xEA\r\n\x82\xC9\x82\xD9\x82\xF1\x82\xB2\r\n"}, // "日本語\r\nにほんご\r\n日本\r\nにほん\r\n", "日本\r\nにほん\r\n日本語\r\nにほんご\r\n"
        // Type T compares as its block keys do, case ignored.
        {'T', "b\tx\r\nB\ty\r\na\tz\r\n", "a\tz\r\nb\tx\r\nB\ty\r\n"},
        // Lone CRs and LF CR end lines as the builder ends them; an empty line goes with the next entry.
        {'S', "b x\n\ra y\r  A z\r", "\r\na y\r\n  A z\r\nb x\r\n"},
        {'S', "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sorted(c.in, c.type), c.out);
    }
}

// Units of one line (two for type P) in a random order.
std::string shuffled(const std::vector<yrconv::OutLine> &lines, int type, unsigned seed)
{
    const size_t step = type == 'P' ? 2 : 1;
    std::vector<size_t> units;
    for (size_t i = 0; i + step <= lines.size(); i += step)
        units.push_back(i);
    std::shuffle(units.begin(), units.end(), std::mt19937(seed));
    std::string text;
    for (size_t u : units)
        for (size_t k = 0; k < step; k++)
            text += lines[u + k].text + "\r\n";
    return text;
}

// Random English words, a third of them capitalised, some in phrases.
yrconv::Source mixed_case_words()
{
    std::mt19937 random(7);
    yrconv::Source source;
    for (int i = 0; i < 4000; i++) {
        std::string word;
        int n = 2 + (int)(random() % 7);
        for (int k = 0; k < n; k++)
            word += (char)('a' + random() % 12);
        if (random() % 3 == 0)
            word[0] = (char)(word[0] - 0x20);
        if (random() % 10 == 0)
            word += " off";
        source.entries.push_back({word, {u8"定義 " + word}, ""});
    }
    return source;
}

class SortedRunsTest : public ScratchDir {};

// Lines given to the store out of their order, in more runs than one (a
// scratch file), come back in sort_order's order of the lines in their
// order: equal headwords by place, lines without a headword before the
// next line with one, the ones after the last at the end; each with its
// notes and counts.
TEST_F(SortedRunsTest, GiveSortOrdersOrderOfUnitsThatCameInAnyOrder)
{
    for (int type : {'E', 'P'}) {
        SCOPED_TRACE((char)type);
        std::mt19937 random(21);
        const size_t step = type == 'P' ? 2 : 1;
        std::vector<yrconv::OutLine> lines;
        auto add = [&](std::string text, int i) {
            lines.emplace_back();
            lines.back().text = std::move(text);
            lines.back().place = "p" + std::to_string(i);
        };
        for (int i = 0; i < 60000; i++) {
            std::string word;
            for (int k = 0, n = 1 + (int)(random() % 3); k < n; k++)
                word += (char)((random() % 2 ? 'a' : 'A') + random() % 4);
            // Every 500th unit and the last have no headword: a comment, or (P) an empty headword line.
            const bool loose = i % 500 == 7 || i == 59999;
            const std::string definition = "def " + std::to_string(i) + std::string(100, 'x');
            if (type == 'P') {
                add(loose ? "" : word, i);
                add(definition, i);
            } else {
                add(loose ? "* note " + std::to_string(i) : "\x81\xA1" + word + " : " + definition, i);
            }
            if (i % 1000 == 3) {
                lines.back().notes = {"a note", "another"};
                lines.back().transliterated = 2;
            }
        }
        std::vector<std::string_view> views;
        for (const yrconv::OutLine &l : lines)
            views.push_back(l.text);
        const std::string want = joined(views, yrconv::sort_order(views, type));

        std::vector<size_t> units;
        for (size_t k = 0; k < lines.size(); k += step)
            units.push_back(k);
        std::shuffle(units.begin(), units.end(), random);
        yrconv::SortedRuns store(type, dir);
        for (size_t k : units)
            store.add({k / step, 0}, &lines[k], step);
        EXPECT_EQ(store.lines(), lines.size());
        std::string got;
        size_t noted = 0;
        store.each([&](const yrconv::StoredLine &line) {
            got.append(line.text).append("\r\n");
            if (!line.notes.empty()) {
                noted++;
                EXPECT_EQ(line.notes, std::string_view("a note\0another\0", 15));
                EXPECT_EQ(line.transliterated, 2u);
                EXPECT_EQ(line.place.substr(0, 1), "p");
            }
        });
        EXPECT_TRUE(got == want);
        EXPECT_EQ(noted, 60u);
    }
}

// With kinds of notes, a line's notes come back only when it is among the
// first lines in the order with a note of one of its kinds, and every note
// is counted; lines without a headword keep theirs.
TEST_F(SortedRunsTest, KeepTheNotesOfTheFirstLinesOfEachKind)
{
    std::mt19937 random(5);
    std::vector<yrconv::OutLine> lines;
    std::vector<size_t> counts(2);
    for (int i = 0; i < 20000; i++) {
        yrconv::OutLine line;
        std::string word;
        for (int k = 0; k < 3; k++)
            word += (char)('a' + random() % 6);
        const bool loose = i % 4000 == 11;
        line.text = loose ? "* note " + std::to_string(i) : "\x81\xA1" + word + " : " + std::string(100, 'x');
        line.place = "p" + std::to_string(i);
        const unsigned which = random() % 8; // bit 0: a note of kind a, bit 1: of kind b (two of them)
        if (which & 1)
            line.notes.push_back("a" + std::to_string(i));
        if (which & 2)
            line.notes.insert(line.notes.end(), {"b" + std::to_string(i), "b again"});
        counts[0] += which & 1;
        counts[1] += which & 2 ? 2 : 0;
        lines.push_back(std::move(line));
    }
    std::vector<std::string_view> views;
    for (const yrconv::OutLine &l : lines)
        views.push_back(l.text);
    // The lines that keep their notes: the first three by the order of each kind, and the loose ones.
    std::vector<std::string> want;
    size_t firsts[2] = {0, 0};
    for (size_t k : yrconv::sort_order(views, 'E')) {
        const yrconv::OutLine &l = lines[k];
        bool kept = l.text[0] == '*' && !l.notes.empty();
        for (size_t kind = 0; kind < 2; kind++)
            if (std::any_of(l.notes.begin(), l.notes.end(), [&](const std::string &n) { return n[0] == "ab"[kind]; }) &&
                firsts[kind]++ < 3)
                kept = true;
        if (kept)
            want.push_back(l.place);
    }

    std::vector<size_t> units(lines.size());
    for (size_t k = 0; k < units.size(); k++)
        units[k] = k;
    std::shuffle(units.begin(), units.end(), random);
    yrconv::SortedRuns store('E', dir, {2, 3, [](std::string_view note) { return note[0] == 'a' ? size_t(0) : size_t(1); }});
    for (size_t k : units)
        store.add({k, 0}, &lines[k], 1);
    std::vector<std::string> got;
    store.each([&](const yrconv::StoredLine &line) {
        if (!line.notes.empty())
            got.emplace_back(line.place);
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(store.note_counts(), counts);
}

class SortRealDictionaries : public ScratchDir {};

TEST_F(SortRealDictionaries, ShuffledDictionariesSortIntoIndexesWithoutErrors)
{
    const yrconv::Source freedict = whole::read_dictd("/usr/share/dictd/freedict-eng-jpn.index");
    // Every 8th line of EDICT keeps the test quick.
    std::string edict, all = slurp("/usr/share/edict/edict");
    size_t lineNo = 0;
    for (std::string_view line : yrconv::split_lines(all))
        if (lineNo++ % 8 == 0)
            edict.append(line).append("\n");
    spit(file("edict"), edict);
    const yrconv::Source japanese = whole::read_edict(file("edict"));
    const yrconv::Source mixed = mixed_case_words();

    struct Case {
        const char *name;
        const yrconv::Source &source;
        int type;
    } cases[] = {
        {"freedict", freedict, 'E'}, {"freedict", freedict, 'F'}, {"freedict", freedict, 'S'},
        {"freedict", freedict, 'T'}, {"edict", japanese, 'P'},    {"edict", japanese, 'T'},
        {"mixed", mixed, 'E'},       {"mixed", mixed, 'F'},       {"mixed", mixed, 'P'},
        {"mixed", mixed, 'S'},       {"mixed", mixed, 'T'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (char)c.type);
        const std::string text = shuffled(whole::lay_out(c.source, c.type).lines, c.type, 1);
        const std::string dict = file("d.txt");
        spit(dict, text);
        Outcome r = run_yrdic({"sort", "--type", std::string(1, (char)c.type), dict});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(index_log(dict, c.type), "");
        EXPECT_TRUE(sorted_lines(slurp(dict)) == sorted_lines(text));
    }
}

class SortCommand : public ScratchDir {};

TEST_F(SortCommand, ReplacesTheDictionaryOrWritesTheOutput)
{
    const std::string dict = file("d.txt");
    spit(dict, "b\tx\nc\ty\na\tz\n");
    chmod(dict.c_str(), 0600);
    Outcome r = run_yrdic({"sort", "--type", "t", "--output", file("out.txt"), dict});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(file("out.txt")), "a\tz\r\nb\tx\r\nc\ty\r\n");
    EXPECT_EQ(slurp(dict), "b\tx\nc\ty\na\tz\n");

    r = run_yrdic({"sort", "--type", "T", dict});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dict), "a\tz\r\nb\tx\r\nc\ty\r\n");
    struct stat status;
    ASSERT_EQ(stat(dict.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"d.txt", "out.txt"}));

    struct Failure {
        std::vector<std::string> args;
        std::string message;
    } failures[] = {
        {{"sort", dict}, "--type"},
        {{"sort", "--type", "X", dict}, "--type"},
        {{"sort", "--type", "E", file("none.txt")}, file("none.txt") + ": No such file or directory"},
        {{"sort", "--type", "E", "--output", file("no/such/dir.txt"), dict}, "cannot create"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.args.back());
        r = run_yrdic(f.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(slurp(dict), "a\tz\r\nb\tx\r\nc\ty\r\n");

    // A line longer than the builder reads whole is sorted by its beginning, and named.
    spit(dict, "b\tx\na\t" + std::string(5000, 'y') + "\n");
    r = run_yrdic({"sort", "--type", "T", dict});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slurp(dict), "a\t" + std::string(5000, 'y') + "\r\nb\tx\r\n");
    EXPECT_NE(r.err.find("1 lines are longer than the 4085 bytes a dictionary line holds (the first is line 2 of " + dict + ")"),
              std::string::npos)
        << r.err;
}

// The file table's operations, failing on request for the temporary file.
enum Fault { NONE, FULL_DISK, FLUSH, CLOSE, RENAME };
Fault fault = NONE;

size_t full_disk_write(const void *buffer, size_t size, FILE *f)
{
    if (fault != FULL_DISK)
        return plat_default_files.write(buffer, size, f);
    errno = ENOSPC;
    return size / 2;
}
int failing_flush(FILE *f)
{
    if (fault != FLUSH)
        return plat_default_files.flush(f);
    errno = EIO;
    return -1;
}
int failing_close(FILE *f)
{
    int closed = plat_default_files.close(f);
    return fault == CLOSE ? -1 : closed;
}
int failing_replace(const char *from, const char *to)
{
    if (fault != RENAME)
        return plat_default_files.replace(from, to);
    errno = EXDEV;
    return -1;
}

class SafeReplace : public ScratchDir {};

TEST_F(SafeReplace, AFailureAnywhereLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string dict = file("d.txt");
    const std::string sortedText(3 << 20, 'x'); // more than one piece of the writer
    struct Case {
        Fault fault;
        std::string reason;
    } cases[] = {
        {FULL_DISK, "No space left on device"},
        {FLUSH, "Input/output error"},
        {CLOSE, "cannot write"},
        {RENAME, "cannot rename"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        spit(dict, "old");
        fault = c.fault;
        plat_files.write = full_disk_write;
        plat_files.flush = failing_flush;
        plat_files.close = failing_close;
        plat_files.replace = failing_replace;
        std::string failure = yrconv::write_file_safely(dict, sortedText);
        plat_files = plat_default_files;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_NE(failure.find(dict + " is unchanged"), std::string::npos) << failure;
        EXPECT_EQ(slurp(dict), "old");
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"d.txt"}));
    }
    EXPECT_EQ(yrconv::write_file_safely(dict, sortedText), "");
    EXPECT_EQ(slurp(dict), sortedText);
}

} // namespace
