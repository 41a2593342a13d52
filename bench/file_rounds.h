// The command line of the benchmarks that time a step over dictionary
// files: [--rounds N] FILE...
#ifndef YRDIC_BENCH_FILE_ROUNDS_H
#define YRDIC_BENCH_FILE_ROUNDS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct FileRounds {
    int rounds = 3;
    std::vector<std::string> files;
};

// The rounds (at least 1; 3 when not given) and the files; false, with the
// usage of program on standard error, when no file is given.
inline bool parse_file_rounds(int argc, char **argv, const char *program, FileRounds &out)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            out.rounds = std::max(1, atoi(argv[++i]));
        else
            out.files.push_back(argv[i]);
    }
    if (out.files.empty())
        fprintf(stderr, "usage: %s [--rounds N] FILE...\n", program);
    return !out.files.empty();
}

#endif
