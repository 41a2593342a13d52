// How the base forms serve a real dictionary, and what they cost: DicStart's
// strategy (YRDIC_CLASSIC) beside the programs' (YRDIC_FULL) on one
// dictionary, over word lists in UTF-8 (bench/base_forms.sh runs it).
//
//   base_forms_bench DICT TYPE reach PAIRS      forms whose look-up reaches a base form
//   base_forms_bench DICT TYPE own WORDS        headwords whose own entry comes first
//   base_forms_bench DICT TYPE longest PAIRS    the longest start of "form、その" that
//                                               reaches the base (yrdic_longest), beside
//                                               the longest start that is a headword
//   base_forms_bench DICT TYPE time WORDS N     microseconds per look-up, N rounds each:
//                                               classic, full without base forms, full
//
// PAIRS: a form, a tab and its base forms (tab-separated); WORDS: one a line;
// lines that begin with '#' are left out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "yrdic_engine.h"

namespace {

using Row = std::vector<std::string>;

std::vector<Row> read_rows(const char *path)
{
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Row row;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return s;
}

std::vector<std::string> headwords(const yrdic_record *records, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back(lower(records[i].headword));
    return out;
}

std::vector<std::string> look_up(yrdic_engine *engine, const std::string &word, int mode)
{
    yrdic_options options = {};
    options.mode = mode;
    const yrdic_record *records;
    int count;
    yrdic_lookup(engine, word.c_str(), &options, &records, &count);
    return headwords(records, count);
}

bool reaches(const std::vector<std::string> &found, const Row &row)
{
    for (size_t i = 1; i < row.size(); i++)
        if (std::find(found.begin(), found.end(), lower(row[i])) != found.end())
            return true;
    return false;
}

const char *mode_name(int mode) { return mode == YRDIC_CLASSIC ? "classic" : "full"; }

void reach(yrdic_engine *engine, const std::vector<Row> &rows)
{
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL}) {
        int found = 0, reached = 0, first = 0;
        for (const Row &row : rows) {
            std::vector<std::string> got = look_up(engine, row[0], mode);
            found += !got.empty();
            reached += reaches(got, row);
            first += !got.empty() && reaches({got[0]}, row);
        }
        printf("%-7s %zu forms: %d find entries, %d reach a base form (%.1f%%), %d with a base form first\n",
               mode_name(mode), rows.size(), found, reached, 100.0 * reached / rows.size(), first);
    }
}

void own(yrdic_engine *engine, const std::vector<Row> &rows)
{
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL}) {
        int headwordCount = 0, otherFirst = 0;
        for (const Row &row : rows) {
            if (look_up(engine, row[0], YRDIC_EXACT).empty())
                continue;
            headwordCount++;
            std::vector<std::string> got = look_up(engine, row[0], mode);
            if (got.empty() || got[0] != lower(row[0])) {
                otherFirst++;
                printf("  %s: %s first\n", row[0].c_str(), got.empty() ? "nothing" : got[0].c_str());
            }
        }
        printf("%-7s %zu words, %d of them headwords: %d with another entry first\n", mode_name(mode), rows.size(),
               headwordCount, otherFirst);
    }
}

void longest(yrdic_engine *engine, const std::vector<Row> &rows)
{
    int before = 0, after = 0;
    for (const Row &row : rows) {
        const std::string text = row[0] + "\xE3\x80\x81\xE3\x81\x9D\xE3\x81\xAE"; // 、その
        // The longest start that is a headword as it stands.
        std::vector<size_t> ends;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = (unsigned char)text[i];
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ends.push_back(i);
        }
        std::vector<std::string> plain;
        for (auto end = ends.rbegin(); end != ends.rend() && plain.empty(); ++end)
            plain = look_up(engine, text.substr(0, *end), YRDIC_EXACT);
        before += reaches(plain, row);
        const yrdic_record *records;
        int count;
        size_t matched;
        yrdic_longest(engine, text.c_str(), nullptr, &records, &count, &matched);
        after += reaches(headwords(records, count), row);
    }
    printf("longest start that is a headword: %d of %zu reach the dictionary form (%.1f%%)\n", before, rows.size(),
           100.0 * before / rows.size());
    printf("yrdic_longest:                    %d of %zu reach the dictionary form (%.1f%%)\n", after, rows.size(),
           100.0 * after / rows.size());
}

void timing(yrdic_engine *engine, const std::vector<Row> &rows, int rounds)
{
    // DicStart's strategy; the programs' without base forms (noInflect), which
    // is the cost of whole entries over the whole index; the programs' whole.
    const struct {
        int mode, noInflect;
    } runs[] = {{YRDIC_CLASSIC, 0}, {YRDIC_FULL, 1}, {YRDIC_FULL, 0}};
    double total[3] = {0, 0, 0};
    const yrdic_record *records;
    int count;
    // The runs take turns round by round, so that the machine's load falls on each alike.
    for (int round = 0; round < rounds; round++)
        for (int r = 0; r < 3; r++) {
            yrdic_options options = {};
            options.mode = runs[r].mode;
            options.noInflect = runs[r].noInflect;
            auto start = std::chrono::steady_clock::now();
            for (const Row &row : rows)
                yrdic_lookup(engine, row[0].c_str(), &options, &records, &count);
            total[r] += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    const double looked = (double)rounds * rows.size();
    printf("classic %.2f us per look-up; full without base forms %.2f us (%.2fx); full %.2f us (%.2fx)\n",
           total[0] / looked, total[1] / looked, total[1] / total[0], total[2] / looked, total[2] / total[0]);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: base_forms_bench DICT TYPE reach|own|longest|time LIST [ROUNDS]\n");
        return 2;
    }
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8);
    if (!engine || yrdic_add(engine, argv[1], argv[2][0], YRDIC_INFLECT | YRDIC_BUILD) != YRDIC_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], engine ? yrdic_message(engine) : "no memory");
        return 2;
    }
    const std::vector<Row> rows = read_rows(argv[4]);
    const std::string what = argv[3];
    if (rows.empty()) {
        fprintf(stderr, "%s: no words\n", argv[4]);
        return 2;
    }
    if (what == "reach")
        reach(engine, rows);
    else if (what == "own")
        own(engine, rows);
    else if (what == "longest")
        longest(engine, rows);
    else if (what == "time")
        timing(engine, rows, argc > 5 ? atoi(argv[5]) : 20);
    else
        return 2;
    yrdic_close(engine);
    return 0;
}
