// yrdic lookup: looks words up in the dictionaries of --dict, or of the
// user's config, through an engine: the strategy over the whole index with
// whole entries, or DicStart's look-up and text with --classic.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "console.h"
#include "files.h"
#include "lookup_output.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "wfnsplit.h"
#include "yrdic.h"
#include "yrdic_engine.h"
#ifndef _WIN32
#include "dict_config.h"
#endif

static const char lookup_description[] =
    "Looks each WORD up in the dictionaries, in the order given, and prints the\n"
    "entries found, whole, each dictionary's share closed by a line with its number.\n"
    "Without --dict the dictionaries of the user's config are used (yrdic list);\n"
    "a --dict dictionary needs its index first: yrdic index --type TYPE DICT.";

static const char lookup_footer[] =
    "Words and text are UTF-8 unless --raw (on Windows, in the console's code page\n"
    "unless yrdic --utf8). With several words, or with --batch,\n"
    "every result is followed by an empty line. --json writes one JSON document\n"
    "a line per word: {\"word\", \"entries\": [{\"database\", \"dict\", \"headword\",\n"
    "\"definition\", \"kind\", \"candidate\", \"reached\", \"rule\", \"cut\"}], \"cut\"}, where\n"
    "cut lists the limits that cut an entry or the look-up (headword, definition,\n"
    "result, walk, max). In a --format TEMPLATE (one line per entry; with --batch\n"
    "an empty line after each word's):\n"
    "%w the word, %d the database, %i its number, %h the headword, %D the\n"
    "definition, %c the form that found it, %r how it was reached (word, case,\n"
    "base, redirect, trim, prefix, phrase), %% a percent sign; \\t a tab,\n"
    "\\n a newline, \\\\ a backslash.\n"
    "Exit status: 0 when some text was found, 1 when nothing was, 2 on an error\n"
    "(usage, a dictionary or index that cannot be used, output that cannot be written).\n"
    "\n"
    "Examples:\n"
    "  yrdic index --type E samples/eiwa.txt\n"
    "  yrdic lookup --dict samples/eiwa.txt went\n"
    "  yrdic lookup --dict samples/eiwa.txt --dict samples/names.txt Tokyo.\n"
    "  yrdic lookup --dict samples/phrases.txt --phrases --following off take\n"
    "  yrdic lookup --dict samples/eiwa.txt --prefix tak\n"
    "  printf 'dogs\\nstopped\\n' | yrdic lookup --dict samples/eiwa.txt --batch --json\n"
    "  yrdic lookup --format '%h\\t%D' went\n";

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
    bool classic = false;
    bool json = false;
    std::string format;
    std::vector<std::string> words;
};

// A dictionary taken part in the look-ups.
struct Source {
    std::string database; // what --json and %d call it: its config name, or the --dict path
    std::string given;    // the path as the user named it
    std::string path;     // the path handed to the engine
    int type = 'E';       // the config's type; a --dict one takes the type its index records
    bool inflect = true;
    bool configured = false; // from the config: its index may be built here
};

// A number for --max, 1 to INT_MAX.
const CLI::Validator whole_number(
    [](std::string &text) -> std::string {
        char *end;
        errno = 0;
        const long n = strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || errno || n < 1 || n > INT_MAX)
            return "needs a whole number of 1 or more, not '" + text + "'";
        return "";
    },
    "");

// Fills options from the arguments: -1 to go on, else the exit status.
int parse(int argc, char **argv, Options &options, CLI::App &app)
{
    describe_command(app, "usage: yrdic lookup [--dict DICT]... [options] [WORD...]", lookup_footer);
    bool noInflect = false;
    app.add_option("--dict", options.dicts,
                   "a dictionary text file (up to five; each fills the next slot)")
        ->type_name("DICT")
        ->allow_extra_args(false); // one file each time it is given; then the words
    app.add_flag("--no-inflect", noInflect, "no English inflections and no past-tense redirect");
    app.add_flag("--phrases", options.phrases,
                 "phrase headwords (take off) match the --following text");
    app.add_flag("--prefix", options.prefix,
                 "when a word is found nowhere, list the headwords that begin with it");
    app.add_option("--max", options.maxEntries,
                   "stop collecting after N entries per pass (default 100)")
        ->type_name("N")
        ->check(whole_number);
    app.add_option("--following", options.following,
                   "the text that follows the word in the document")
        ->type_name("TEXT");
    app.add_flag("--raw", options.raw,
                 "words, following text and results as Shift-JIS bytes, unconverted");
    app.add_flag("--batch", options.batch,
                 "read the words from standard input, one a line");
    app.add_flag("--classic", options.classic,
                 "the library's DicStart look-up and text, byte for byte (a walk of 20 "
                 "blocks, entries cut at 1000 bytes)");
    app.add_flag("--json", options.json, "one JSON document a line per word, for programs");
    app.add_option("--format", options.format, "one line per entry from TEMPLATE (placeholders below)")
        ->type_name("TEMPLATE");
    app.add_option("WORD", options.words, "a word to look up")->type_name("");
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    options.inflect = !noInflect;
    if (options.dicts.size() > YRDIC_SLOTS)
        return usage_error(app, "at most five dictionaries can be given with --dict");
    if (options.batch && !options.words.empty())
        return usage_error(app, "--batch reads the words from standard input; give no WORD");
    if (!options.batch && options.words.empty())
        return usage_error(app, "no word given (or --batch to read them from standard input)");
    if (options.json && !options.format.empty())
        return usage_error(app, "--json and --format are two ways of writing; give one");
    if (options.json && options.raw)
        return usage_error(app, "--json writes UTF-8; it cannot be given with --raw");
    if (const std::string why = lookup_output::check_template(options.format); !why.empty())
        return usage_error(app, why);
    return -1;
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

// The path handed to the look-ups for dict: made absolute once here when its
// index is there, so that no look-up needs the working directory to find
// it; as given when it is absolute, when its index is missing (the message
// then names the index as derived from it), or when the absolute path is too
// long to derive an index path from.
std::string searched_path(const std::string &dict)
{
    char cwd[PATH_MAX];
    if (dict.empty() || dict[0] == '/' || !getcwd(cwd, sizeof cwd))
        return dict;
    const std::string full = std::string(cwd) + "/" + dict;
    const std::string index = index_path_of(full);
    return !index.empty() && access(index.c_str(), F_OK) == 0 ? full : dict;
}

void error_line(const std::string &text)
{
    output::flush(); // the results before it come first where both streams meet
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    console::print(stderr, "yrdic: %s\n", line.c_str());
}

// What went wrong with source's index (code), and the command that mends it.
// Under a Japanese locale the engine's own message comes first.
void report_index(yrdic_engine *engine, int code, const Source &source, bool raw)
{
    if (messages::japanese() && *yrdic_message(engine))
        error_line(raw ? console::from_sjis(yrdic_message(engine)) : std::string(yrdic_message(engine)));
    const std::string shown = console::utf8_from_argument(source.given);
    if (code == YRDIC_INDEX_MISSING)
        error_line(messages::format(messages::NO_INDEX, shown.c_str(), shown.c_str()));
    else if (code == YRDIC_INDEX_STALE)
        error_line(messages::format(messages::INDEX_STALE, shown.c_str(), shown.c_str()));
    else
        error_line(messages::format(messages::INDEX_UNUSABLE, shown.c_str(), yrdic_code_name(code), shown.c_str()));
}

// True when the index of a configured dictionary is missing or out of date,
// so that adding it builds one: asked of an engine of its own, which only
// loads the index.
bool needs_build(const Source &source)
{
    yrdic_engine *probe = yrdic_open(0);
    const int code = probe ? yrdic_add(probe, source.path.c_str(), source.type, 0) : YRDIC_OK;
    yrdic_close(probe);
    return code == YRDIC_INDEX_MISSING || code == YRDIC_INDEX_STALE;
}

void say_rebuilt(const Source &source)
{
    const std::string shown = console::utf8_from_argument(source.given);
    error_line(messages::format(messages::INDEX_REBUILT, source.database.c_str(), shown.c_str()));
}

// The engine's line when it built an index again during the look-ups (a
// configured dictionary saved again while a batch runs); its other messages
// come back as codes, which the look-ups report themselves.
void on_engine_message(void *context, int code, const char *text)
{
    if (code == YRDIC_REBUILT)
        error_line(*static_cast<const bool *>(context) ? console::from_sjis(text) : std::string(text));
}

// The dictionaries of the user's config; false after a message when there
// are none or the config cannot be read.
bool configured_sources(std::vector<Source> &sources, const CLI::App &app, int &status)
{
#ifdef _WIN32
    status = usage_error(app, "no dictionary given (--dict DICT)");
    return false;
#else
    const std::string file = yrconfig::user_config_path();
    std::vector<yrconfig::Section> sections;
    std::string error;
    if (!file.empty() && access(file.c_str(), F_OK) == 0 && !yrconfig::read_config(file, sections, error)) {
        error_line(error);
        status = 2;
        return false;
    }
    if (sections.empty()) {
        status = usage_error(app, messages::format(messages::NO_CONFIG_DICTS, file.empty() ? "~/.config/yrdic/config" : file.c_str()));
        return false;
    }
    for (const yrconfig::Section &section : sections) {
        Source source;
        source.database = section.name;
        source.given = source.path = section.path;
        source.type = section.type;
        source.inflect = section.inflect;
        source.configured = true;
        sources.push_back(source);
    }
    return true;
#endif
}

// The lines of standard input for --batch, as std::getline gives them.
// Standard output is flushed before each wait for more input: a result is
// out as soon as no further word is waiting, and words that come all at
// once are answered in large pieces. The input ends early when the output
// cannot be written.
class BatchInput {
public:
    bool next(std::string &line)
    {
        line.clear();
        for (;;) {
            const char *start = buffer + position, *end = buffer + filled;
            if (const char *lf = (const char *)memchr(start, '\n', (size_t)(end - start))) {
                line.append(start, lf);
                position = (size_t)(lf + 1 - buffer);
                return true;
            }
            line.append(start, end);
            position = filled = 0;
            if (atEnd)
                return !line.empty();
            if (!output::flush())
                return false;
            ssize_t n;
            do
                n = read(STDIN_FILENO, buffer, sizeof buffer);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                atEnd = true;
            else
                filled = (size_t)n;
        }
    }

private:
    char buffer[1 << 16];
    size_t position = 0, filled = 0;
    bool atEnd = false;
};

int look_up_all(const Options &options, std::vector<Source> &sources)
{
    for (const Source &source : sources)
        if (const std::string problem = files::check_dictionary(source.path); !problem.empty()) {
            error_line(problem);
            return 2;
        }

    yrdic_engine *engine = yrdic_open((options.raw ? 0 : YRDIC_UTF8) | messages::engine_flags());
    if (!engine) {
        error_line(messages::text(messages::NO_MEMORY));
        return 2;
    }
    struct Closer {
        yrdic_engine *engine;
        ~Closer() { yrdic_close(engine); }
    } closer{engine};

    const bool raw = options.raw;
    yrdic_set_reporter(engine, on_engine_message, const_cast<bool *>(&raw));
    std::vector<std::string> databases;
    for (const Source &source : sources) {
        // A configured dictionary (its type known) gets its index built when
        // it is missing or out of date, now and whenever the look-ups find
        // the dictionary saved again; the engine keeps an index it cannot
        // write beside the dictionary in the user's cache folder.
        const bool building = source.configured && needs_build(source);
        const unsigned flags = (source.inflect ? YRDIC_INFLECT : 0) |
                               (source.configured ? YRDIC_BUILD | YRDIC_AUTOBUILD : 0);
        const int code = yrdic_add(engine, source.path.c_str(), source.configured ? source.type : 0, flags);
        if (code == YRDIC_OK && building)
            say_rebuilt(source);
        if (code != YRDIC_OK) {
            report_index(engine, code, source, options.raw);
            return 2;
        }
        databases.push_back(options.raw ? source.database : console::utf8_from_argument(source.database));
    }

    const std::string following = options.raw ? options.following : console::utf8_from_argument(options.following);
    yrdic_options lookup = {};
    lookup.following = following.c_str();
    lookup.matchPhrases = options.phrases;
    lookup.prefixFallback = options.prefix;
    lookup.noInflect = !options.inflect;
    lookup.maxEntries = options.maxEntries;
    // The programs' look-up: the strategy over the whole index, whole entries.
    lookup.mode = options.classic ? YRDIC_CLASSIC : YRDIC_FULL;
    const bool separate = options.batch || options.words.size() > 1;
    bool found = false;

    // The word is in the engine's encoding; false when a dictionary could not be used.
    auto look_up = [&](const std::string &word) {
        const yrdic_record *records = nullptr;
        int count = 0;
        int code = yrdic_lookup(engine, word.c_str(), &lookup, &records, &count);
        if (code != YRDIC_OK && code != YRDIC_NOT_FOUND) {
            // The first dictionary that fails is the one named, with what mends it.
            for (size_t i = 0; i < sources.size(); i++) {
                const int one = (int)i;
                yrdic_options alone = lookup;
                alone.dicts = &one;
                alone.dictCount = 1;
                const int failure = yrdic_lookup(engine, word.c_str(), &alone, nullptr, nullptr);
                if (failure != YRDIC_OK && failure != YRDIC_NOT_FOUND) {
                    report_index(engine, failure, sources[i], options.raw);
                    return false;
                }
            }
            error_line(yrdic_message(engine));
            return false;
        }
        if (code == YRDIC_OK)
            found = true;
        std::string text;
        if (options.json)
            text = lookup_output::json_line(word, records, count, yrdic_cuts(engine), databases);
        else if (!options.format.empty())
            text = lookup_output::format_lines(options.format, word, records, count, databases);
        else
            text = yrdic_text(engine);
        if (separate && !options.json)
            text += '\n';
        if (options.raw)
            fwrite(text.data(), 1, text.size(), stdout);
        else
            console::write(stdout, text);
        return true;
    };

    if (options.batch) {
        static char buffer[1 << 16];
        setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        static BatchInput input;
        std::string line;
        while (input.next(line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!look_up(options.raw ? line : console::utf8_from_input(line)))
                return 2;
        }
    } else {
        for (const std::string &word : options.words) {
            if (!look_up(options.raw ? word : console::utf8_from_argument(word)))
                return 2;
            if (!output::flush())
                return 2;
        }
    }
    return found ? 0 : 1;
}

} // namespace

int cmd_lookup(int argc, char **argv)
{
    Options options;
    CLI::App app{lookup_description, "lookup"};
    if (int status = parse(argc, argv, options, app); status >= 0)
        return status;
    std::vector<Source> sources;
    if (options.dicts.empty()) {
        int status = 2;
        if (!configured_sources(sources, app, status))
            return status;
    }
    for (const std::string &dict : options.dicts) {
        Source source;
        source.database = source.given = dict;
        source.path = searched_path(dict);
        sources.push_back(source);
    }
    return look_up_all(options, sources);
}
