// yrdic convert: dictionaries in other formats to a sorted, indexed
// Shift-JIS dictionary.
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli.h"
#include "convert.h"
#include "source.h"

int cmd_convert(int argc, char **argv)
{
    CLI::App app("Converts dictionaries into one Shift-JIS dictionary of type T, one entry a\n"
                 "line (several definition lines joined with \" / \"), sorted as 'yrdic sort'\n"
                 "sorts, and builds its index unless --no-index. A character that Shift-JIS\n"
                 "has no form for is written as '?'; every line where that happened, and\n"
                 "every line cut to the longest line a dictionary holds, is listed in OUT's\n"
                 "name with the extension .log.\n"
                 "\n"
                 "Formats (INPUT is the file named):\n"
                 "  utf8      a dictionary of type T (given with --type) in UTF-8\n"
                 "  tab       headword<TAB>definition, UTF-8; \\n in a definition is a line break\n"
                 "  dictd     NAME.index, with NAME.dict or NAME.dict.dz beside it\n"
                 "  stardict  NAME.ifo, with NAME.idx, NAME.dict or NAME.dict.dz and NAME.syn\n"
                 "  edict     EDICT or EDICT2 in EUC-JP; every written form and reading is a headword\n"
                 "\n"
                 "Exit status: 0 converted (and indexed), 1 indexed with errors, 2 not\n"
                 "converted (usage, unreadable or malformed input, --strict and a character\n"
                 "without a Shift-JIS form); then no output file is written.",
                 "yrdic convert");
    yrconv::ConvertOptions options;
    std::string type;
    bool noIndex = false;
    app.add_option("--from", options.from, "the input's format: utf8, tab, dictd, stardict or edict")
        ->required()
        ->check(CLI::IsMember({"utf8", "tab", "dictd", "stardict", "edict"}));
    app.add_option("--type", type,
                   "the output's layout, E F P S or T (default: E for English headwords, P for Japanese)")
        ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case));
    app.add_option("--output", options.output, "the dictionary to write (Shift-JIS)")->required();
    app.add_flag("--no-index", noIndex, "do not build the index");
    app.add_flag("--strict", options.strict, "a character without a Shift-JIS form is an error");
    app.add_option("INPUT", options.inputs, "the input files")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!type.empty())
        options.type = type[0] & ~0x20;

    yrconv::ConvertResult result;
    try {
        result = yrconv::convert_dictionary(options);
    } catch (const std::exception &e) {
        fprintf(stderr, "yrdic convert: %s\n", e.what());
        return 2;
    }
    printf("wrote %zu entries (%zu lines, type %c) to %s\n", result.entries, result.lines, result.type,
           options.output.c_str());
    if (result.unmappableLines)
        printf("%zu lines hold %zu characters that Shift-JIS has no form for, written as '?'\n",
               result.unmappableLines, result.unmappableCharacters);
    if (result.cutLines)
        printf("%zu lines were cut to the longest line a dictionary holds\n", result.cutLines);
    if (result.leftOut)
        printf("%zu entries without a headword were left out\n", result.leftOut);
    if (!result.log.empty())
        printf("the log lists them: %s\n", result.log.c_str());
    if (noIndex)
        return 0;
    const std::string typeText(1, (char)result.type);
    std::vector<std::string> args = {"index", "--type", typeText, options.output};
    std::vector<char *> argvIndex;
    for (std::string &a : args)
        argvIndex.push_back(&a[0]);
    argvIndex.push_back(nullptr);
    return cmd_index((int)args.size(), argvIndex.data());
}
