// yrdic lookup: looks words up in up to five dictionaries, through the
// engine's complete look-up, or through DicStart with --classic.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "console.h"
#include "cp932_utf8.h"
#include "options.h"
#include "wfnsplit.h"
#include "yrdic.h"
#include "yrdic_engine.h"

static const char lookup_description[] =
    "Looks each WORD up in the dictionaries, in the order given, and prints the\n"
    "entries found, whole, each dictionary's share closed by a line with its number.\n"
    "Every dictionary needs its index first: yrdic index --type TYPE DICT.";

static const char lookup_footer[] =
    "Words and text are UTF-8 unless --raw (on Windows, in the console's code page\n"
    "unless yrdic --utf8). With several words, or with --batch,\n"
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
    bool classic = false;
    std::vector<std::string> words;
};

void show_message(void *, DicWindow, const char *text, const char *)
{
    // The results before it come first where both streams meet.
    fflush(stdout);
    std::string message = sjis_to_utf8(text);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    console::print(stderr, "yrdic: %s\n", message.c_str());
}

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
int parse(int argc, char **argv, Options &options)
{
    CLI::App app{lookup_description, "lookup"};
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
    app.add_option("WORD", options.words, "a word to look up")->type_name("");
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    options.inflect = !noInflect;
    if (options.dicts.empty())
        return usage_error(app, "no dictionary given (--dict DICT)");
    if (options.dicts.size() > YRDIC_SLOTS)
        return usage_error(app, "at most five dictionaries can be given with --dict");
    if (options.batch && !options.words.empty())
        return usage_error(app, "--batch reads the words from standard input; give no WORD");
    if (!options.batch && options.words.empty())
        return usage_error(app, "no word given (or --batch to read them from standard input)");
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

void hint_index(const Options &options)
{
    fflush(stdout);
    for (const std::string &dict : options.dicts) {
        std::string index = index_path_of(dict);
        if (!index.empty() && access(index.c_str(), F_OK) != 0) {
            const std::string shown = console::utf8_from_argument(dict);
            console::print(stderr,
                           "yrdic: %s has no index; build it with: yrdic index --type TYPE %s\n"
                           "       (TYPE is the dictionary's layout: E, F, P, S or T; see yrdic "
                           "index --help)\n",
                           shown.c_str(), shown.c_str());
            return;
        }
    }
    console::write(stderr,
                   "yrdic: build the dictionary's index again with: yrdic index --type TYPE DICT\n");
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

// The lines of standard input for --batch, as std::getline gives them.
// Standard output is flushed before each wait for more input: a result is
// out as soon as no further word is waiting, and words that come all at
// once are answered in large pieces.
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
            fflush(stdout);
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

} // namespace

namespace {

// The look-up of one word: 1 when it found text, 0 when not, -1 when a
// dictionary could not be used (its message has been shown).
class Looker {
public:
    virtual ~Looker() = default;
    virtual int look_up(const std::string &word, bool unwritable, std::string &text) = 0;
};

// DicStart's look-up and its text.
class ClassicLooker : public Looker {
public:
    ClassicLooker(const Options &options, const std::vector<std::string> &searched,
                  const std::string &following)
        : following_(following), result_(YRDIC_RESULT_MAX), maxEntries_(options.maxEntries)
    {
        host_.message = show_message;
        DicSetHost(&host_);
        for (size_t i = 0; i < searched.size(); i++) {
            settings_.dictPath[i] = searched[i].c_str();
            settings_.inflect[i] = options.inflect;
            settings_.enabled[i] = 1;
        }
        settings_.matchPhrases = options.phrases;
        settings_.prefixFallback = options.prefix;
    }
    ~ClassicLooker() override
    {
        EndDictionary();
        DicSetHost(nullptr);
    }
    int look_up(const std::string &word, bool, std::string &text) override
    {
        int ok = DicStart(word.c_str(), following_.c_str(), 0, 0, 0, maxEntries_, result_.data(),
                          &settings_);
        if (!ok && !settings_.indexOk)
            return -1;
        text = result_.data();
        return !text.empty();
    }

private:
    DicHost host_ = {};
    DicSettings settings_ = {};
    std::string following_;
    std::vector<char> result_;
    int maxEntries_;
};

// The engine's strategy over the whole index, with whole entries.
class FullLooker : public Looker {
public:
    FullLooker(const Options &options, const std::string &following) : following_(following)
    {
        engine_ = yrdic_open(0);
        lookup_.following = following_.c_str();
        lookup_.matchPhrases = options.phrases;
        lookup_.prefixFallback = options.prefix;
        lookup_.maxEntries = options.maxEntries;
        lookup_.mode = YRDIC_FULL;
    }
    ~FullLooker() override { yrdic_close(engine_); }

    // Adds the dictionaries; false (the message shown) when one cannot be used.
    bool add(const Options &options, const std::vector<std::string> &searched)
    {
        if (!engine_) {
            console::write(stderr, "yrdic: out of memory\n");
            return false;
        }
        for (const std::string &dict : searched)
            if (yrdic_add(engine_, dict.c_str(), 0, options.inflect ? YRDIC_INFLECT : 0) != YRDIC_OK) {
                show_message(nullptr, nullptr, yrdic_message(engine_), nullptr);
                return false;
            }
        return true;
    }

    int look_up(const std::string &word, bool unwritable, std::string &text) override
    {
        text.clear();
        // No headword holds a character that Shift-JIS cannot write.
        if (unwritable)
            return 0;
        int code = yrdic_lookup(engine_, word.c_str(), &lookup_, nullptr, nullptr);
        if (code != YRDIC_OK && code != YRDIC_NOT_FOUND) {
            show_message(nullptr, nullptr, yrdic_message(engine_), nullptr);
            return -1;
        }
        text = yrdic_text(engine_);
        return !text.empty();
    }

private:
    yrdic_engine *engine_;
    yrdic_options lookup_ = {};
    std::string following_;
};

} // namespace

int cmd_lookup(int argc, char **argv)
{
    Options options;
    if (int status = parse(argc, argv, options); status >= 0)
        return status;

    std::vector<std::string> searched;
    for (const std::string &dict : options.dicts)
        searched.push_back(searched_path(dict));
    const std::string following =
        options.raw ? options.following : console::sjis_from_argument(options.following);

    std::unique_ptr<Looker> looker;
    if (options.classic) {
        looker = std::make_unique<ClassicLooker>(options, searched, following);
    } else {
        auto full = std::make_unique<FullLooker>(options, following);
        if (!full->add(options, searched)) {
            hint_index(options);
            return 2;
        }
        looker = std::move(full);
    }

    const bool separate = options.batch || options.words.size() > 1;
    bool found = false, failed = false;

    // A word given as an argument, or read from standard input.
    auto look_up = [&](const std::string &word, bool unwritable) {
        std::string text;
        int outcome = looker->look_up(word, unwritable, text);
        if (outcome < 0) {
            hint_index(options);
            failed = true;
            return;
        }
        if (!options.raw)
            text = console::from_sjis(text);
        if (outcome > 0)
            found = true;
        if (separate)
            text += '\n';
        fwrite(text.data(), 1, text.size(), stdout);
    };

    if (options.batch) {
        static char output[1 << 16];
        setvbuf(stdout, output, _IOFBF, sizeof output);
        static BatchInput input;
        std::string line;
        while (!failed && input.next(line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            bool unwritable = false;
            const std::string word = options.raw ? line : console::sjis_from_input(line, &unwritable);
            look_up(word, unwritable);
        }
    } else {
        for (const std::string &argument : options.words) {
            bool unwritable = false;
            const std::string word =
                options.raw ? argument : console::sjis_from_argument(argument, &unwritable);
            look_up(word, unwritable);
            if (failed)
                break;
        }
    }

    looker.reset();
    if (failed)
        return 2;
    return found ? 0 : 1;
}
