// yrdic convert: dictionaries in other formats to a sorted, indexed
// Shift-JIS dictionary.
#include <cstdio>
#include <string>
#include <vector>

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
    "IPA), or written as '?' where no rule gives it a form; every line where that\n"
    "happened, and every line cut to the longest line a dictionary holds, is listed\n"
    "in OUT's name with the extension .convert.log.";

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
    "without a Shift-JIS form; no output is written then) or not indexed; 130 after\n"
    "Ctrl-C and 143 after SIGTERM (its temporary files removed).\n";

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
        ->check(CLI::IsMember({"utf8", "tab", "dictd", "stardict", "edict"}).description(""));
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
    for (const std::string &input : options.inputs)
        if (const std::string problem = files::check_input(input); !problem.empty()) {
            fprintf(stderr, "yrdic convert: %s\n", problem.c_str());
            return 2;
        }

    yrconv::ConvertResult result;
    try {
        // A signal ends the conversion with its temporary files removed;
        // the index step after it stops as yrdic index does.
        interrupt::Guard guard;
        for (const std::string &written : {options.output, yrconv::meta_path_for(options.output),
                                           yrconv::log_path_for(options.output)})
            interrupt::remove_on_signal(yrconv::temporary_path(written));
        result = yrconv::convert_dictionary(options);
    } catch (const std::exception &e) {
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
    if (noIndex)
        return 0;
    std::vector<std::string> args = {"index", "--type", std::string(1, (char)result.type), options.output};
    std::vector<char *> indexArgv;
    for (std::string &a : args)
        indexArgv.push_back(&a[0]);
    indexArgv.push_back(nullptr);
    const int indexed = cmd_index((int)args.size(), indexArgv.data());
    if (indexed == 2 || addName.empty())
        return indexed;
    fflush(stdout);
    const int added = add_dictionary(addName, options.output, result.type, true);
    return added ? added : indexed;
}
