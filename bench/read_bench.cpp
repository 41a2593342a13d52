// The readers alone: the time that yrdic convert's readers take to give a
// dictionary's entries to a sink that only counts them, without their
// lay-out, transliteration, sort or output.
//
//   read_bench [--rounds N] FILE...
//
// FILE is a dictd .index or a StarDict .ifo; each is read N times (default
// 3) and its line gives the least and the median time, and the entries.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_rounds.h"
#include "source.h"

int main(int argc, char **argv)
{
    FileRounds args;
    if (!parse_file_rounds(argc, argv, "read_bench", args))
        return 2;
    const int rounds = args.rounds;
    const std::vector<std::string> &files = args.files;
    printf("%-44s %10s %10s %9s\n", "dictionary", "least s", "median s", "entries");
    for (const std::string &file : files) {
        const bool stardict = file.size() > 4 && file.compare(file.size() - 4, 4, ".ifo") == 0;
        std::vector<double> times;
        size_t entries = 0;
        for (int r = 0; r < rounds; r++) {
            entries = 0;
            const auto start = std::chrono::steady_clock::now();
            yrconv::Source about;
            const yrconv::EntrySink count = [&](yrconv::Entry &&, uint64_t) { entries++; };
            try {
                if (stardict)
                    yrconv::stream_stardict(file, "", about, count);
                else
                    yrconv::stream_dictd(file, "", about, count);
            } catch (const yrconv::ReadAgain &again) {
                entries = 0;
                yrconv::stream_dictd(file, again.encoding, about, count);
            } catch (const std::exception &e) {
                fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        const std::string name = file.substr(file.rfind('/') + 1);
        printf("%-44s %10.3f %10.3f %9zu\n", name.c_str(), times.front(), times[times.size() / 2], entries);
    }
    return 0;
}
