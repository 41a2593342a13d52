// The conversion of text to Shift-JIS alone: the time that yrdic convert's
// to_sjis takes over a dictionary's headwords and definitions (the lines of
// each entry joined), read once by the converter's readers and held in
// memory, without their lay-out, sort or output.
//
//   sjis_bench [--rounds N] FILE...
//
// FILE is a dictd .index or a StarDict .ifo; its texts go through to_sjis N
// times (default 3) and its line gives the least and the median time, the
// texts' megabytes and the characters transliterated.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_rounds.h"
#include "sjis_text.h"
#include "source.h"

namespace {

// The texts of FILE's entries that the lay-out gives to to_sjis.
std::vector<std::string> texts_of(const std::string &file)
{
    const bool stardict = file.size() > 4 && file.compare(file.size() - 4, 4, ".ifo") == 0;
    std::vector<std::string> texts;
    yrconv::Source about;
    const yrconv::EntrySink take = [&](yrconv::Entry &&entry, uint64_t) {
        texts.push_back(std::move(entry.headword));
        for (std::string &other : entry.alsoUnder)
            texts.push_back(std::move(other));
        std::string definition;
        for (const std::string &line : entry.lines)
            definition += (definition.empty() ? "" : "\n") + line;
        texts.push_back(std::move(definition));
    };
    try {
        if (stardict)
            yrconv::stream_stardict(file, "", about, take);
        else
            yrconv::stream_dictd(file, "", about, take);
    } catch (const yrconv::ReadAgain &again) {
        texts.clear();
        yrconv::stream_dictd(file, again.encoding, about, take);
    }
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    FileRounds args;
    if (!parse_file_rounds(argc, argv, "sjis_bench", args))
        return 2;
    const int rounds = args.rounds;
    const std::vector<std::string> &files = args.files;
    printf("%-44s %10s %10s %9s %12s\n", "dictionary", "least s", "median s", "text MB", "translit");
    for (const std::string &file : files) {
        std::vector<std::string> texts;
        try {
            texts = texts_of(file);
        } catch (const std::exception &e) {
            fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        size_t bytes = 0;
        for (const std::string &text : texts)
            bytes += text.size();
        std::vector<double> times;
        size_t transliterated = 0;
        for (int r = 0; r < rounds; r++) {
            transliterated = 0;
            const auto start = std::chrono::steady_clock::now();
            for (const std::string &text : texts) {
                std::vector<std::string> notes;
                transliterated += yrconv::to_sjis(text, notes).transliterated;
            }
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        const std::string name = file.substr(file.rfind('/') + 1);
        printf("%-44s %10.3f %10.3f %9.1f %12zu\n", name.c_str(), times.front(), times[times.size() / 2],
               (double)bytes / 1e6, transliterated);
    }
    return 0;
}
