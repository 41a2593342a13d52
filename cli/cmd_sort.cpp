// yrdic sort: puts a dictionary in the order that its index build checks.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "cli.h"
#include "dict_sort.h"
#include "safe_write.h"
#include "source.h"

int cmd_sort(int argc, char **argv)
{
    CLI::App app("Sorts the Shift-JIS dictionary DICT in the order that 'yrdic index --type T'\n"
                 "checks: entries by headword (type P: pairs of lines), equal headwords in the\n"
                 "order they came, each comment or empty line in front of the entry that\n"
                 "followed it. Every line ends in CR LF. Without --output DICT itself is\n"
                 "replaced, through a temporary file beside it, only once the sorted text is\n"
                 "on the disk. Exit status: 0 sorted, 2 not (usage, a file that cannot be read\n"
                 "or written).",
                 "yrdic sort");
    std::string type, dict, output;
    app.add_option("--type", type, "the dictionary's layout: E, F, P, S or T")
        ->required()
        ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case));
    app.add_option("--output", output, "write the sorted dictionary here instead of replacing DICT");
    app.add_option("DICT", dict, "the dictionary text file")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    const int t = type[0] & ~0x20;
    try {
        const std::string text = yrconv::read_file(dict);
        const std::vector<std::string_view> lines = yrconv::split_lines(text);
        const std::string sorted = yrconv::join_lines(lines, yrconv::sort_order(lines, t));
        const std::string target = output.empty() ? dict : output;
        const std::string failure = yrconv::write_file_safely(target, sorted);
        if (!failure.empty()) {
            fprintf(stderr, "yrdic sort: %s\n", failure.c_str());
            return 2;
        }
        printf("sorted %zu lines of %s (type %c) into %s\n", lines.size(), dict.c_str(), t, target.c_str());
    } catch (const std::exception &e) {
        fprintf(stderr, "yrdic sort: %s\n", e.what());
        return 2;
    }
    return 0;
}
