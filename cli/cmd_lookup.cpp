// yrdic lookup: looks words up in up to five dictionaries through DicStart.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "cp932_utf8.h"
#include "wfnsplit.h"
#include "yrdic.h"

static const char lookup_usage[] =
    "usage: yrdic lookup [--dict DICT]... [options] [WORD...]\n"
    "\n"
    "Looks each WORD up in the dictionaries, in the order given, and prints the\n"
    "entries found, each dictionary's share closed by a line with its number.\n"
    "Every dictionary needs its index first: yrdic index --type TYPE DICT.\n"
    "\n"
    "  --dict DICT        a dictionary text file (up to five; each fills the next slot)\n"
    "  --no-inflect       no English inflections and no past-tense redirect\n"
    "  --phrases          phrase headwords (take off) match the --following text\n"
    "  --prefix           when a word is found nowhere, list the headwords that begin with it\n"
    "  --max N            stop collecting after N entries per pass (default 100)\n"
    "  --following TEXT   the text that follows the word in the document\n"
    "  --raw              words, following text and results as Shift-JIS bytes, unconverted\n"
    "  --batch            read the words from standard input, one a line; every result\n"
    "                     is followed by an empty line\n"
    "\n"
    "Words and text are UTF-8 unless --raw. With several words, or with --batch,\n"
    "every result is followed by an empty line. Exit status: 0 when some text was\n"
    "found, 1 when nothing was, 2 on an error (usage, or an index that cannot be used).\n"
    "\n"
    "Examples:\n"
    "  yrdic index --type E samples/eiwa.txt\n"
    "  yrdic lookup --dict samples/eiwa.txt went\n"
    "  yrdic lookup --dict samples/eiwa.txt --dict samples/names.txt Tokyo.\n"
    "  yrdic lookup --dict samples/phrases.txt --phrases --following off take\n"
    "  yrdic lookup --dict samples/eiwa.txt --prefix tak\n"
    "  printf 'dogs\\nstopped\\n' | yrdic lookup --dict samples/eiwa.txt --batch\n";

namespace {

struct Options {
    std::vector<std::string> dicts;
    bool inflect = true;
    bool phrases = false;
    bool prefix = false;
    int maxEntries = 100;
    std::string following;
    bool raw = false;
    bool batch = false;
    std::vector<std::string> words;
};

void show_message(void *, DicWindow, const char *text, const char *)
{
    std::string message = sjis_to_utf8(text);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    fprintf(stderr, "yrdic: %s\n", message.c_str());
}

int usage_error(const char *format, const char *argument)
{
    fputs("yrdic lookup: ", stderr);
    fprintf(stderr, format, argument);
    fputs("\nRun 'yrdic lookup --help' for the options.\n", stderr);
    return 2;
}

// 0 to go on, -1 when the help was shown, else the exit status of a usage error.
int parse(int argc, char **argv, Options &options)
{
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            options.words.push_back(arg);
            continue;
        }
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            fputs(lookup_usage, stdout);
            return -1;
        } else if (arg == "--dict") {
            const char *dict = value();
            if (!dict)
                return usage_error("%s needs a dictionary file", "--dict");
            if (options.dicts.size() == YRDIC_SLOTS)
                return usage_error("at most five dictionaries can be given with %s", "--dict");
            options.dicts.push_back(dict);
        } else if (arg == "--no-inflect") {
            options.inflect = false;
        } else if (arg == "--phrases") {
            options.phrases = true;
        } else if (arg == "--prefix") {
            options.prefix = true;
        } else if (arg == "--max") {
            const char *number = value();
            if (!number)
                return usage_error("%s needs a number", "--max");
            char *end;
            long n = strtol(number, &end, 10);
            if (!*number || *end || n < 1 || n > INT_MAX)
                return usage_error("--max needs a whole number of 1 or more, not '%s'", number);
            options.maxEntries = (int)n;
        } else if (arg == "--following") {
            const char *text = value();
            if (!text)
                return usage_error("%s needs a text", "--following");
            options.following = text;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--batch") {
            options.batch = true;
        } else {
            return usage_error("unknown option '%s'", arg.c_str());
        }
    }
    if (options.dicts.empty())
        return usage_error("no dictionary given (%s DICT)", "--dict");
    if (options.batch && !options.words.empty())
        return usage_error("%s reads the words from standard input; give no WORD", "--batch");
    if (!options.batch && options.words.empty())
        return usage_error("no word given (or %s to read them from standard input)", "--batch");
    return 0;
}

// The index path that a look-up derives for dict, or "" when it has none.
std::string index_path_of(const std::string &dict)
{
    char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART], path[WFN_PATH];
    if (!split_path(dict.c_str(), drive, directory, name, nullptr) ||
        !join_path(path, drive, directory, name, ".YRI"))
        return "";
    return path;
}

void hint_index(const Options &options)
{
    for (const std::string &dict : options.dicts) {
        std::string index = index_path_of(dict);
        if (!index.empty() && access(index.c_str(), F_OK) != 0) {
            fprintf(stderr,
                    "yrdic: %s has no index; build it with: yrdic index --type TYPE %s\n"
                    "       (TYPE is the dictionary's layout: E, F, P, S or T; see yrdic index "
                    "--help)\n",
                    dict.c_str(), dict.c_str());
            return;
        }
    }
    fputs("yrdic: build the dictionary's index again with: yrdic index --type TYPE DICT\n",
          stderr);
}

} // namespace

int cmd_lookup(int argc, char **argv)
{
    Options options;
    int status = parse(argc, argv, options);
    if (status)
        return status < 0 ? 0 : status;

    DicHost host = {};
    host.message = show_message;
    DicSetHost(&host);

    DicSettings settings = {};
    for (size_t i = 0; i < options.dicts.size(); i++) {
        settings.dictPath[i] = options.dicts[i].c_str();
        settings.inflect[i] = options.inflect;
        settings.enabled[i] = 1;
    }
    settings.matchPhrases = options.phrases;
    settings.prefixFallback = options.prefix;

    const std::string following = options.raw ? options.following : utf8_to_sjis(options.following);
    const bool separate = options.batch || options.words.size() > 1;
    std::vector<char> result(YRDIC_RESULT_MAX);
    bool found = false, failed = false;

    auto look_up = [&](const std::string &input) {
        const std::string word = options.raw ? input : utf8_to_sjis(input);
        int ok = DicStart(word.c_str(), following.c_str(), 0, 0, 0, options.maxEntries,
                          result.data(), &settings);
        if (!ok && !settings.indexOk) {
            hint_index(options);
            failed = true;
            return;
        }
        std::string text = result.data();
        if (!options.raw)
            text = sjis_to_utf8(text);
        if (!text.empty())
            found = true;
        if (separate)
            text += '\n';
        fwrite(text.data(), 1, text.size(), stdout);
        fflush(stdout);
    };

    if (options.batch) {
        std::string line;
        while (!failed && std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            look_up(line);
        }
    } else {
        for (const std::string &word : options.words) {
            look_up(word);
            if (failed)
                break;
        }
    }

    EndDictionary();
    DicSetHost(nullptr);
    if (failed)
        return 2;
    return found ? 0 : 1;
}
