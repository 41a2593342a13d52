// yrdic: index and look up Shift-JIS dictionaries from the command line.
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "yrdic.h"
#include "yrdic_version.h"

static const char usage[] =
    "usage: yrdic index [--type E|F|P|S|T] [--output INDEX] DICT\n"
    "       yrdic lookup [--dict DICT]... [options] [WORD...]\n"
    "       yrdic --version | --help\n"
    "\n"
    "  index   build the index file that look-ups need for a dictionary\n"
    "  lookup  look words up in up to five dictionaries\n"
    "\n"
    "Run 'yrdic index --help' or 'yrdic lookup --help' for the options.\n";

int main(int argc, char **argv)
{
    if (argc < 2) {
        fputs(usage, stderr);
        return 2;
    }
    const char *command = argv[1];
    if (!strcmp(command, "--help") || !strcmp(command, "-h")) {
        fputs(usage, stdout);
        return 0;
    }
    if (!strcmp(command, "--version")) {
        char version[YRDIC_VERSION_MAX];
        DicVersion(version);
        printf("yrdic %s (%s)\n", YRDIC_VERSION_TEXT, version);
        return 0;
    }
    if (!strcmp(command, "index"))
        return cmd_index(argc - 1, argv + 1);
    if (!strcmp(command, "lookup"))
        return cmd_lookup(argc - 1, argv + 1);
    fprintf(stderr, "yrdic: unknown command '%s'\n\n%s", command, usage);
    return 2;
}
