// yrdic convert: dictionaries in other formats to a sorted, indexed
// Shift-JIS dictionary.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "convert.h"
#include "files.h"
#include "interrupt.h"
#include "safe_write.h"
#include "options.h"

static const char convert_description[] =
    "Converts the INPUT files into one Shift-JIS dictionary OUT of type T, one\n"
    "entry a line (several definition lines joined with \" / \"), sorted as\n"
    "'yrdic sort' sorts, and builds its index unless --no-index. A character that\n"
    "Shift-JIS has no form for is transliterated (ss for ß, e for é, X-SAMPA for\n"
    "IPA, Latin letters for other scripts), or written as '?' where no rule gives\n"
    "it a form. The log, OUT's name\n"
    "with the extension .convert.log, counts the lines each kind of change touched\n"
    "and lists the first 20 cases of each.";

static const char convert_footer[] =
    "Formats (for dictd and stardict any one of a dictionary's files names it):\n"
    "  utf8      a dictionary of type T (given with --type) in UTF-8\n"
    "  tab       headword<TAB>definition in UTF-8; \\n in a definition is a line break\n"
    "  dictd     NAME.index, with NAME.dict or NAME.dict.dz beside it\n"
    "  stardict  NAME.ifo, with NAME.idx, NAME.dict or NAME.dict.dz, and NAME.syn\n"
    "  edict     EDICT or EDICT2 in EUC-JP; every written form and reading is a headword\n"
    "\n"
    "Example:\n"
    "  yrdic convert --from dictd /usr/share/dictd/freedict-eng-jpn.index --output eng-jpn.txt\n"
    "  yrdic lookup --dict eng-jpn.txt biggest\n"
    "  yrdic convert --from dictd /usr/share/dictd/freedict-eng-jpn.index --output eng-jpn.txt --add eng-jpn\n"
    "  yrdic lookup biggest\n"
    "\n"
    "Exit status: 0 converted (and indexed), 1 indexed with errors, 2 not converted\n"
    "(usage, input that cannot be read or is malformed, --strict and a character\n"
    "without a Shift-JIS form) or not indexed, 130 after Ctrl-C and 143 after\n"
    "SIGTERM; OUT and its index are put in place together or not at all, so the\n"
    "files that were there are then left as they were.\n";

int cmd_convert(int argc, char **argv)
{
    CLI::App app{convert_description, "convert"};
    describe_command(app,
                     "usage: yrdic convert --from FORMAT [--type T] [--encoding NAME] INPUT... --output OUT [--no-index] [--strict]\n"
                     "                     [--add NAME]",
                     convert_footer);
    yrconv::ConvertOptions options;
    std::string type;
    bool noIndex = false;
    app.add_option("--from", options.from, "the inputs' format: utf8, tab, dictd, stardict or edict")
        ->type_name("FORMAT")
        ->required()
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(yrconv::kInputFormats), std::end(yrconv::kInputFormats))).description(""));
    app.add_option("--type", type, "the output's layout, E F P S or T (default E; P for Japanese headwords)")
        ->type_name("T")
        ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case).description(""));
    app.add_option("--output", options.output, "the dictionary to write")->type_name("OUT")->required();
    app.add_option("--encoding", options.encoding,
                   "the inputs' encoding (default: as the format says, else UTF-8 when the bytes are, else CP1252)")
        ->type_name("NAME");
    app.add_flag("--no-index", noIndex, "do not build the index");
    app.add_flag("--strict", options.strict,
                 "a character without a Shift-JIS form is an error, even one that could be transliterated");
    std::string addName;
    app.add_option("--add", addName, "add the dictionary to your config under NAME (see yrdic add)")
        ->type_name("NAME");
    app.add_option("INPUT", options.inputs, "the input files")->type_name("")->required();
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    if (!type.empty())
        options.type = type[0] & ~0x20;
    if (noIndex && !addName.empty())
        return usage_error(app, "--add needs the index that --no-index leaves out");
    // A name that cannot be added is refused before anything is written.
    if (!addName.empty() && !name_available(addName))
        return 2;
    for (const std::string &input : options.inputs)
        if (const std::string problem = files::check_input(input); !problem.empty()) {
            fprintf(stderr, "yrdic convert: %s\n", problem.c_str());
            return 2;
        }

    // On a terminal, a bar with the share done and the input's rate.
    const auto started = std::chrono::steady_clock::now();
    auto shown = started - std::chrono::seconds(1);
    uint64_t inputBytes = 0;
    // The inputs and their companions, each once.
    const std::vector<std::string> companions = yrconv::input_files(options);
    const std::set<std::string> files(companions.begin(), companions.end());
    for (const std::string &name : files) {
        struct stat st;
        if (stat(name.c_str(), &st) == 0)
            inputBytes += (uint64_t)st.st_size;
    }
    const bool bar = isatty(2);
    if (bar)
        options.progress = [&](double done, const char *what) {
            const auto now = std::chrono::steady_clock::now();
            if (now - shown < std::chrono::milliseconds(100) && done < 1.0)
                return;
            shown = now;
            const double seconds = std::chrono::duration<double>(now - started).count();
            const int filled = (int)(done * 30);
            fprintf(stderr, "\r[%-30s] %3d%% %-10s %6.1f MB/s", std::string((size_t)filled, '#').c_str(),
                    (int)(done * 100), what, seconds > 0 ? (double)inputBytes * done / seconds / 1e6 : 0.0);
            fflush(stderr);
        };
    auto end_bar = [&] {
        if (bar)
            fprintf(stderr, "\r%60s\r", "");
    };
    // The output, its index, metadata and log are made under temporary names
    // and put in place together, or not at all; a signal before then removes
    // them, and the files that were there stay as they were.
    const std::string index = noIndex ? "" : index_path_for(options.output);
    if (!noIndex && index.empty()) {
        fprintf(stderr, "yrdic convert: the index's path for %s is too long\n", options.output.c_str());
        return 2;
    }
    yrconv::ConvertResult result;
    std::vector<yrconv::Replacement> group;
    interrupt::Guard guard;
    for (const std::string &written : {options.output, yrconv::meta_path_for(options.output),
                                       yrconv::log_path_for(options.output), index})
        if (!written.empty())
            interrupt::remove_on_signal(yrconv::temporary_path(written));
    try {
        result = yrconv::prepare_conversion(options, group);
        end_bar();
    } catch (const std::exception &e) {
        end_bar();
        fprintf(stderr, "yrdic convert: %s\n", e.what());
        return 2;
    }
    printf("wrote %zu entries (%zu lines, type %c) to %s\n", result.entries, result.lines, result.type,
           options.output.c_str());
    if (result.transliteratedLines)
        printf("%zu lines hold %zu characters that Shift-JIS has no form for, transliterated\n",
               result.transliteratedLines, result.transliteratedCharacters);
    if (result.unmappableLines)
        printf("%zu lines hold %zu characters that Shift-JIS has no form for and no rule transliterates, written as '?'\n",
               result.unmappableLines, result.unmappableCharacters);
    if (result.cutLines)
        printf("%zu lines were cut to the longest line a dictionary holds\n", result.cutLines);
    if (result.leftOut)
        printf("%zu entries without a headword were left out\n", result.leftOut);
    if (!result.log.empty())
        printf("the log lists them: %s\n", result.log.c_str());
    fflush(stdout);
    int indexed = 0;
    if (!noIndex) {
        // The index is made from the temporary text, naming the output as its
        // dictionary; the build stops at a signal as yrdic index's does.
        indexed = build_index_file(options.output, index, result.type, yrconv::temporary_path(options.output),
                                   yrconv::temporary_path(index));
        if (interrupt::signal() && indexed <= 128)
            indexed = interrupt::status_after(interrupt::signal());
        if (indexed == 2 || indexed > 128) {
            yrconv::discard_conversion(group);
            remove(yrconv::temporary_path(index).c_str());
            if (indexed == 2)
                fprintf(stderr, "yrdic convert: %s was not written, as its index could not be built\n",
                        options.output.c_str());
            return indexed;
        }
        // The text goes first: an old index beside a new text is older than
        // it, which a look-up takes for stale.
        group.insert(group.begin() + 1, yrconv::Replacement{index});
    }
    std::string failure;
    {
        interrupt::Hold hold;
        failure = yrconv::replace_together(group);
    }
    if (!failure.empty()) {
        fprintf(stderr, "yrdic convert: %s\n", failure.c_str());
        return 2;
    }
    if (noIndex || addName.empty())
        return indexed;
    fflush(stdout);
    const int added = add_dictionary(addName, options.output, result.type, true);
    return added ? added : indexed;
}
