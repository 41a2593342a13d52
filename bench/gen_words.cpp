// Makes the inputs of the look-up benchmarks from a type E dictionary (as
// gen_dict writes it): a word list and a small dictionary cut from the large
// one. The same dictionary and options give the same files on every machine.
//
//   gen_words --dict DICT [--words FILE] [--count N] [--small FILE] [--small-entries N] [--seed N]
//
// The word list (one word a line, ASCII, so the same bytes in UTF-8 and
// Shift-JIS) mixes, in turn: headwords as they stand, inflected forms
// (plural, past, -ing, comparative), case variants (Capitalised, UPPER,
// lower) and misses, words that are no headword's first word. Words are the
// first word of a headword, as a host passes the word under the pointer.
// The small dictionary holds small-entries entry lines of DICT spread evenly
// over it, in their order, so it is sorted as DICT is.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// std::mt19937_64's sequence is fixed by the standard; its raw output only.
struct Random {
    std::mt19937_64 engine;
    explicit Random(uint64_t seed) : engine(seed) {}
    uint64_t below(uint64_t n) { return engine() % n; }
};

const char mark[] = "\x81\xA1"; // ■

// The headword field's first word when it is ASCII letters only, else "".
std::string first_word(const std::string &line)
{
    if (line.compare(0, 2, mark) != 0)
        return "";
    size_t end = 2;
    while (end < line.size() && isalpha((unsigned char)line[end]))
        end++;
    if (end == 2 || end >= line.size() || (line[end] != ' ' && line[end] != ':'))
        return "";
    return line.substr(2, end - 2);
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

std::string inflect(const std::string &w, uint64_t choice)
{
    char last = w.back();
    switch (choice % 5) {
    case 0:
        return last == 'y' ? w.substr(0, w.size() - 1) + "ies" : w + "s";
    case 1:
        return last == 'e' ? w + "d" : w + "ed";
    case 2:
        return last == 'e' ? w.substr(0, w.size() - 1) + "ing" : w + "ing";
    case 3:
        return last == 'e' ? w + "r" : w + "er";
    default:
        return w + "es";
    }
}

std::string case_variant(const std::string &w, uint64_t choice)
{
    switch (choice % 3) {
    case 0: {
        std::string c = lower(w);
        c[0] = (char)toupper((unsigned char)c[0]);
        return c;
    }
    case 1:
        return upper(w);
    default:
        return lower(w);
    }
}

bool number_argument(const char *text, uint64_t &value)
{
    char *end;
    unsigned long long n = strtoull(text, &end, 10);
    if (!*text || *end)
        return false;
    value = n;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const char *dict = nullptr, *wordsPath = nullptr, *smallPath = nullptr;
    uint64_t count = 1000, smallEntries = 100, seed = 1;
    bool ok = true;
    for (int i = 1; ok && i < argc; i += 2) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        ok = value != nullptr;
        if (ok && !strcmp(argv[i], "--dict"))
            dict = value;
        else if (ok && !strcmp(argv[i], "--words"))
            wordsPath = value;
        else if (ok && !strcmp(argv[i], "--small"))
            smallPath = value;
        else if (ok && !strcmp(argv[i], "--count"))
            ok = number_argument(value, count) && count > 0;
        else if (ok && !strcmp(argv[i], "--small-entries"))
            ok = number_argument(value, smallEntries) && smallEntries > 0;
        else if (ok && !strcmp(argv[i], "--seed"))
            ok = number_argument(value, seed);
        else
            ok = false;
    }
    if (!ok || !dict) {
        fputs("usage: gen_words --dict DICT [--words FILE] [--count N] [--small FILE] "
              "[--small-entries N] [--seed N]\n",
              stderr);
        return 2;
    }

    std::ifstream in(dict, std::ios::binary);
    if (!in) {
        perror(dict);
        return 1;
    }
    std::vector<std::string> headwords;
    std::vector<std::streamoff> entryLines; // where each line with a headword begins
    std::unordered_set<std::string> known;
    std::string line;
    std::streamoff position = 0;
    while (std::getline(in, line)) {
        std::streamoff start = position;
        position += (std::streamoff)line.size() + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string w = first_word(line);
        if (w.empty())
            continue;
        entryLines.push_back(start);
        if (headwords.empty() || headwords.back() != w)
            headwords.push_back(w);
        known.insert(lower(w));
    }
    if (headwords.empty()) {
        fprintf(stderr, "gen_words: %s has no headword of ASCII letters\n", dict);
        return 1;
    }

    if (wordsPath) {
        Random r(seed);
        FILE *out = fopen(wordsPath, "wb");
        if (!out) {
            perror(wordsPath);
            return 1;
        }
        for (uint64_t i = 0; i < count; i++) {
            const std::string &w = headwords[r.below(headwords.size())];
            std::string word;
            switch (i % 10) {
            case 0: case 1: case 2: case 3:
                word = w;
                break;
            case 4: case 5:
                word = inflect(w, r.below(1000));
                break;
            case 6: case 7:
                word = case_variant(w, r.below(1000));
                break;
            default:
                // A headword with letters changed until it is none.
                word = lower(w);
                word[r.below(word.size())] = (char)('q' + r.below(4));
                while (known.count(word))
                    word += 'q';
                break;
            }
            fprintf(out, "%s\n", word.c_str());
        }
        if (fclose(out) != 0) {
            perror(wordsPath);
            return 1;
        }
    }

    if (smallPath) {
        FILE *out = fopen(smallPath, "wb");
        if (!out) {
            perror(smallPath);
            return 1;
        }
        uint64_t n = smallEntries < entryLines.size() ? smallEntries : entryLines.size();
        in.clear();
        for (uint64_t i = 0; i < n; i++) {
            in.seekg(entryLines[i * entryLines.size() / n]);
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            fprintf(out, "%s\r\n", line.c_str());
        }
        if (fclose(out) != 0) {
            perror(smallPath);
            return 1;
        }
    }
    return 0;
}
