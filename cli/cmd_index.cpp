// yrdic index: builds a dictionary's index file through an engine of its own.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "console.h"
#include "files.h"
#include "interrupt.h"
#include "messages.h"
#include "cp932_utf8.h"
#include "options.h"
#include "wfnsplit.h"
#include "yrdic_engine.h"

// Parses the arguments, derives the paths of the index and the log, and runs yrdic_build on an
// engine opened for this one call. A Build object is the context of both callbacks: on_message
// collects the library's texts in it while on_progress draws the progress line and passes a Ctrl-C
// on. The texts are printed only after the build, since its return code decides which stream they
// go to and what the exit status is.
static const char index_description[] =
    "Builds the index file that look-ups need for the dictionary text file DICT\n"
    "(Shift-JIS). The index is DICT's name with the extension .YRI in DICT's\n"
    "directory, where a look-up finds it, unless --output names another file.\n"
    "Problems in the dictionary are written, one a line, to YMKDIC.LOG in DICT's\n"
    "directory; at 100 of them the build stops.";

static const char index_footer[] =
    "Types (headwords of E, S and T sort ignoring ASCII case, of F and P byte by byte):\n"
    "  E  entries open with a line that begins with ■; the headword ends at a colon\n"
    "       ■apple : りんご\n"
    "  F  as E, sorted byte by byte (upper case before lower case)\n"
    "       ■Apple : アップル社\n"
    "  P  a headword line followed by one definition line\n"
    "       apple\n"
    "       りんご\n"
    "  S  headword and text on one line, separated by a space\n"
    "       apple りんご\n"
    "  T  headword and text on one line, separated by a tab\n"
    "       apple pie<TAB>アップルパイ\n"
    "\n"
    "In E and F a line that begins with ■- or ■ and a digit, or with *, is a comment.\n"
    "\n"
    "Exit status: 0 built without errors, 1 built with errors (see the log), 2 not\n"
    "built (usage, a dictionary that cannot be read, an index that cannot be\n"
    "written, too many errors), 130 after Ctrl-C and 143 after SIGTERM (no index\n"
    "written; an index that was there is left as it was).\n";

namespace {

struct Build {
    std::string dict;
    std::string index;
    std::string text;      // the file read when it is not dict: a temporary one to be renamed to dict
    std::string textIndex; // the index written when it is not index, likewise
    std::vector<std::string> messages; // Shift-JIS, as the library shows them
    bool progressShown = false;
    bool showProgress = false;
    // No percentage equals -1, so the first report, even 0, is drawn.
    int lastPercent = -1;
};

// The library's texts are Shift-JIS, but the paths in them are the bytes
// given on the command line: those are taken as arguments, the rest as
// Shift-JIS. The temporary files are named as the files they become.
std::string to_utf8(const std::string &text, const Build &build)
{
    const std::pair<const std::string *, const std::string *> paths[] = {
        {&build.dict, &build.dict}, {&build.index, &build.index},
        {&build.text, &build.dict}, {&build.textIndex, &build.index}};
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t best = std::string::npos, length = 0;
        const std::string *shown = nullptr;
        for (const auto &[path, name] : paths) {
            size_t at = path->empty() ? std::string::npos : text.find(*path, start);
            if (at < best || (at == best && path->size() > length)) {
                best = at;
                length = path->size();
                shown = name;
            }
        }
        if (best == std::string::npos) {
            out += sjis_to_utf8(text.substr(start));
            break;
        }
        out += sjis_to_utf8(text.substr(start, best - start));
        out += console::utf8_from_argument(*shown);
        start = best + length;
    }
    return out;
}

void clear_progress(Build &build)
{
#ifdef _WIN32
    // A console takes no escape sequences unless asked to: the line is overwritten.
    if (build.progressShown)
        fprintf(stderr, "\r%40s\r", "");
#else
    if (build.progressShown)
        fputs("\r\x1b[K", stderr);
#endif
    // With the flag reset, a further call writes nothing until on_progress draws again.
    build.progressShown = false;
}

void on_message(void *context, int, const char *text)
{
    // The text is copied into a string, so the library's buffer need not last beyond the call.
    static_cast<Build *>(context)->messages.push_back(text);
}

// Asked as the build goes: the progress line on a terminal, and a Ctrl-C
// cancels the build.
int on_progress(void *context, int percent, int errors)
{
    Build &build = *static_cast<Build *>(context);
    if (build.showProgress && percent >= 0 && percent != build.lastPercent) {
        if (messages::japanese())
            console::print(stderr, "\r%3d%% 処理中　エラー %d個", percent, errors);
        else
            console::print(stderr, "\r%3d%% read, %d errors", percent, errors);
        fflush(stderr);
        build.progressShown = true;
        build.lastPercent = percent;
    }
    return interrupt::signal() != 0;
}

// dict's drive and directory joined with name and extension (dict's own name
// when name is null); "" when that does not fit.
std::string beside(const std::string &dict, const char *name, const char *extension)
{
    // For "dir/eiwa.txt", a null name with ".YRI" gives "dir/eiwa.YRI", and "YMKDIC" with ".LOG"
    // gives "dir/YMKDIC.LOG".
    char drive[WFN_DRIVE], directory[WFN_PART], dictName[WFN_PART], path[WFN_PATH];
    if (!split_path(dict.c_str(), drive, directory, dictName, nullptr) ||
        !join_path(path, drive, directory, name ? name : dictName, extension))
        return "";
    return path;
}

bool non_empty_file(const std::string &path)
{
    struct stat status;
    // An empty path, a failing stat and a file of zero bytes all give false, so the caller can
    // pass a log path that could not be formed.
    return !path.empty() && stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

} // namespace

int cmd_index(int argc, char **argv)
{
    CLI::App app{index_description, "index"};
    describe_command(app, "usage: yrdic index [--type E|F|P|S|T] [--output INDEX] DICT",
                     index_footer);
    std::string typeName = "E";
    std::string output;
    std::string dict;
    app.add_option("--type", typeName, "the dictionary's layout, one of the five below (default E)")
        ->type_name("T")
        ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case).description(""));
    CLI::Option *outputOption =
        app.add_option("--output", output, "the index file to write")->type_name("INDEX");
    CLI::Option *dictOption = app.add_option("DICT", dict, "the dictionary text file")->type_name("");
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    if (!dictOption->count())
        return usage_error(app, "no dictionary given");
    if (dict.empty())
        return usage_error(app, "the dictionary's name is empty");
    // A file that is missing or cannot be opened the engine names with its reason.
    if (const std::string problem = files::check_dictionary(dict); !problem.empty() && files::exists(dict)) {
        console::print(stderr, "yrdic: %s\n", problem.c_str());
        return 2;
    }
    const int type = typeName[0] & ~0x20;
    const bool haveOutput = outputOption->count() > 0;

    const std::string index = haveOutput ? output : index_path_for(dict);
    if (index.empty())
        return usage_error(app, "the index's path for " + console::utf8_from_argument(dict) +
                                    " is too long; name it with --output");
    return build_index_file(dict, index, type);
}

std::string index_path_for(const std::string &dict) { return beside(dict, nullptr, ".YRI"); }

int build_index_file(const std::string &dict, const std::string &index, int type, const std::string &text,
                     const std::string &textIndex)
{
    Build build;
    build.dict = dict;
    build.index = index;
    build.text = text;
    build.textIndex = textIndex;
    const std::string log = beside(dict, "YMKDIC", ".LOG");

    yrdic_engine *engine = yrdic_open(messages::engine_flags());
    if (!engine) {
        console::write(stderr, "yrdic: out of memory\n");
        return 2;
    }
    yrdic_set_reporter(engine, on_message, &build);
    build.showProgress = isatty(STDERR_FILENO);
    // The log that a build rewrites is put back as it was when the build is interrupted.
    const bool hadLog = files::exists(log);
    const std::string oldLog = hadLog ? files::read_small(log) : "";
    int code, caught;
    {
        // Ctrl-C or SIGTERM cancels the build at its next step; the engine
        // removes its temporary file and leaves the old index as it was.
        interrupt::Guard guard(true);
        code = text.empty() ? yrdic_build(engine, dict.c_str(), index.c_str(), type, on_progress, &build, nullptr)
                            : yrdic_build_as(engine, text.c_str(), dict.c_str(), textIndex.c_str(), type,
                                             on_progress, &build, nullptr);
        caught = interrupt::signal();
    }
    yrdic_close(engine);
    clear_progress(build);

    const bool built = code == YRDIC_OK || code == YRDIC_BUILT_WITH_ERRORS;
    const bool withErrors = code == YRDIC_BUILT_WITH_ERRORS;
    for (const std::string &message : build.messages) {
        std::string text = to_utf8(message, build);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (built)
            console::print(stdout, "%s\n", text.c_str());
        else
            console::print(stderr, "yrdic: %s\n", text.c_str());
    }
    if (code == YRDIC_CANCELLED)
        console::write(stderr, "yrdic: cancelled; the index was not written\n");
    // A build that could not save its index removes its log.
    if ((withErrors || code == YRDIC_TOO_MANY_ERRORS || code == YRDIC_CANCELLED) && non_empty_file(log))
        console::print(stderr, "yrdic: the errors are listed in %s\n",
                       console::utf8_from_argument(log).c_str());
    if (code == YRDIC_CANCELLED && caught) {
        if (!hadLog)
            remove(log.c_str());
        else
            files::write_small(log, oldLog);
        return interrupt::status_after(caught);
    }
    if (!built)
        return 2;
    return withErrors ? 1 : 0;
}
