// yrdic: index and look up Shift-JIS dictionaries from the command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli.h"
#include "console.h"
#include "output.h"
#include "yrdic.h"
#include "yrdic_version.h"

namespace {

struct Command {
    const char *name;
    int (*run)(int argc, char **argv); // argv[0] is the command's name
    const char *summary;
};

// Each subcommand parses its own arguments.
const Command commands[] = {
    {"index", cmd_index, "build the index file that look-ups need for a dictionary"},
    {"lookup", cmd_lookup, "look words up in up to five dictionaries"},
#ifndef _WIN32
    // Not in the Windows build: the readers of other formats need iconv, zlib
    // and POSIX file calls, and the server POSIX signals.
    {"sort", cmd_sort, "put a dictionary in the order that its index needs"},
    {"convert", cmd_convert, "make a dictionary from dictd, StarDict, EDICT, tab or UTF-8 files"},
    {"serve", cmd_serve, "serve the dictionaries to DICT clients (dict, GoldenDict)"},
    {"list", cmd_list, "list the dictionaries of your config, which lookup uses without --dict"},
    {"add", cmd_add, "add a dictionary to your config (and index it)"},
    {"remove", cmd_remove, "take a dictionary out of your config"},
#endif
};

std::string usage()
{
    std::string text = "usage: yrdic [--utf8] COMMAND [ARGS...]\n"
                       "       yrdic -V | --version | -h | --help\n"
                       "\n"
                       "  --utf8   read and write UTF-8 (on Windows, instead of the console's code page)\n"
                       "\n"
                       "Commands:\n";
    for (const Command &command : commands) {
        char line[160];
        snprintf(line, sizeof line, "  %-8s %s\n", command.name, command.summary);
        text += line;
    }
    return text + "\nRun 'yrdic COMMAND --help' for the options of each.\n";
}

int usage_error(const std::string &text)
{
    console::print(stderr, "yrdic: %s\n\n%s", text.c_str(), usage().c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // --utf8 belongs to the program, wherever it stands before a "--".
    std::vector<char *> args;
    bool optionsEnd = false;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && !optionsEnd && !strcmp(argv[i], "--utf8")) {
            console::use_utf8();
            continue;
        }
        optionsEnd = optionsEnd || (i > 0 && !strcmp(argv[i], "--"));
        args.push_back(argv[i]);
    }
    argc = (int)args.size();
    argv = args.data();

    CLI::App app{"", "yrdic"};
    app.prefix_command(); // the first argument that is no option of its own is the command
    app.set_help_flag("-h,--help");
    bool version = false;
    app.add_flag("-V,--version", version);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        console::write(stdout, usage());
        return output::finish(0);
    } catch (const CLI::ParseError &error) {
        return usage_error(error.what());
    }
    if (version) {
        char engine[YRDIC_VERSION_MAX];
        DicVersion(engine);
        printf("yrdic %s (%s)\n", YRDIC_VERSION_TEXT, engine);
        return output::finish(0);
    }
    const int first = argc - (int)app.remaining_size();
    if (first >= argc)
        return usage_error("no command given");
    for (const Command &command : commands) {
        if (!strcmp(argv[first], command.name))
            return output::finish(command.run(argc - first, argv + first));
    }
    return usage_error(std::string(argv[first][0] == '-' ? "unknown option '" : "unknown command '") +
                       argv[first] + "'");
}
