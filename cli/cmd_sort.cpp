// yrdic sort: puts a dictionary in the order that its index build checks.
#include <cstdio>
#include <string>

#include "cli.h"
#include "dict_sort.h"
#include "files.h"
#include "interrupt.h"
#include "messages.h"
#include "layout.h"
#include "options.h"
#include "safe_write.h"
#include "source.h"

// Reads the whole dictionary, has sort_order work out the order of its lines for the given type,
// and writes the joined result over DICT or to --output. The text is in memory before the target
// is touched, which is what lets both be the same file. Errors come by two ways, a message
// returned by the write or an exception, and both end with status 2. Overlong lines only bring a
// warning after the write.
static const char sort_description[] =
    "Sorts the Shift-JIS dictionary DICT into the order that 'yrdic index --type T'\n"
    "checks: entries by headword (type P: pairs of lines), equal headwords in the\n"
    "order they came, each comment or empty line in front of the entry that\n"
    "followed it. Every line ends in CR LF. Without --output DICT itself is\n"
    "replaced, through a temporary file beside it, once the sorted text is on the\n"
    "disk: a crash or a full disk leaves the old file or the new one, never a part.";

static const char sort_footer[] =
    "Exit status: 0 sorted, 2 not (usage, a file that cannot be read or written),\n"
    "130 after Ctrl-C and 143 after SIGTERM (the files left as they were).\n";

int cmd_sort(int argc, char **argv)
{
    CLI::App app{sort_description, "sort"};
    describe_command(app, "usage: yrdic sort --type E|F|P|S|T [--output OUT] DICT", sort_footer);
    std::string type, dict, output;
    app.add_option("--type", type, "the dictionary's layout (see yrdic index --help)")
        ->type_name("T")
        ->required()
        ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case).description(""));
    app.add_option("--output", output, "write the sorted dictionary here, not over DICT")->type_name("OUT");
    app.add_option("DICT", dict, "the dictionary text file")->type_name("")->required();
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    if (const std::string problem = files::check_dictionary(dict); !problem.empty()) {
        fprintf(stderr, "yrdic sort: %s\n", problem.c_str());
        return 2;
    }
    const int t = type[0] & ~0x20;
    const std::string target = output.empty() ? dict : output;
    // A signal ends the sort with its temporary file removed and DICT (or OUT) as it was.
    interrupt::Guard guard;
    interrupt::remove_on_signal(yrconv::temporary_path(target));
    try {
        const std::string text = yrconv::read_file(dict);
        const std::vector<std::string_view> lines = yrconv::split_lines(text);
        const std::vector<size_t> order = yrconv::sort_order(lines, t);
        const std::string failure = yrconv::write_file_safely(
            target, [&](const yrconv::PieceSink &put) { yrconv::put_lines(lines, order, put); });
        if (!failure.empty()) {
            fprintf(stderr, "yrdic sort: %s\n", failure.c_str());
            return 2;
        }
        printf("%s\n", messages::format(messages::SORTED, lines.size(), dict.c_str(), t, target.c_str()).c_str());
        // Such a line was sorted by its beginning; the index build reads the rest as lines of their own.
        size_t longLines = 0, first = 0;
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].size() > yrconv::kMaxLineBytes && !longLines++)
                first = i + 1;
        if (longLines)
            fprintf(stderr, "yrdic sort: %s\n",
                    messages::format(messages::LONG_LINES, longLines, yrconv::kMaxLineBytes, first, dict.c_str())
                        .c_str());
    } catch (const std::exception &e) {
        fprintf(stderr, "yrdic sort: %s\n", e.what());
        return 2;
    }
    return 0;
}
