// yrdic list, add and remove: the user's own dictionaries, named in the
// config file that yrdic lookup reads when it is given no --dict.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "console.h"
#include "dict_config.h"
#include "files.h"
#include "messages.h"
#include "options.h"
#include "yrdic_engine.h"

namespace {

const char config_footer[] =
    "The config file is $XDG_CONFIG_HOME/yrdic/config (~/.config/yrdic/config when\n"
    "XDG_CONFIG_HOME is unset), in the format of yrdic serve --config: a [NAME]\n"
    "section per dictionary with path, type, description and inflect lines.\n";

void fail_line(const std::string &text) { console::print(stderr, "yrdic: %s\n", text.c_str()); }

// The config file's path, or "" after a message when there is none.
std::string config_path()
{
    const std::string file = yrconfig::user_config_path();
    if (file.empty())
        fail_line("neither XDG_CONFIG_HOME nor HOME is set: there is no config file");
    return file;
}

// The config's sections and its text; an absent file has none. False after a message.
bool read_sections(const std::string &file, std::vector<yrconfig::Section> &sections, std::string &text)
{
    if (access(file.c_str(), F_OK) != 0)
        return true;
    std::string error;
    if (!yrconfig::read_config(file, sections, error)) {
        fail_line(error);
        return false;
    }
    FILE *in = fopen(file.c_str(), "rb");
    if (!in) {
        fail_line(file + ": " + messages::reason(errno));
        return false;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    fclose(in);
    return true;
}

// path made absolute, so that the config names the same file from anywhere.
std::string absolute(const std::string &path)
{
    char cwd[PATH_MAX];
    if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof cwd))
        return path;
    std::string out = cwd;
    size_t at = 0;
    while (at < path.size()) {
        size_t slash = path.find('/', at);
        const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        at = slash == std::string::npos ? path.size() : slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && out.size() > 1)
            out.erase(out.rfind('/') > 0 ? out.rfind('/') : 1);
        else if (part != "..")
            out += (out.back() == '/' ? "" : "/") + part;
    }
    return out;
}

// What the list shows of one dictionary: its entries and its index's state.
struct State {
    std::string entries = "-";
    std::string index;
};

int count_headword(void *context, const char *)
{
    ++*static_cast<long *>(context);
    return 0;
}

State state_of(const yrconfig::Section &section)
{
    State state;
    if (const std::string problem = files::check_dictionary(section.path); !problem.empty()) {
        state.index = "dictionary unusable (" + problem.substr(section.path.size() + 2) + ")";
        return state;
    }
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8 | messages::engine_flags());
    if (!engine) {
        state.index = "?";
        return state;
    }
    const int code = yrdic_add(engine, section.path.c_str(), section.type, 0);
    yrdic_dict_info info;
    if (code == YRDIC_OK && yrdic_dict(engine, 0, &info) == YRDIC_OK) {
        long count = 0;
        if (yrdic_each_headword(engine, 0, count_headword, &count) == YRDIC_OK)
            state.entries = std::to_string(count);
        state.index = info.dictType == section.type ? "current" : std::string("of type ") + (char)info.dictType;
    } else if (code == YRDIC_INDEX_MISSING) {
        state.index = "missing";
    } else if (code == YRDIC_INDEX_STALE) {
        state.index = "out of date";
    } else {
        state.index = yrdic_code_name(code);
    }
    yrdic_close(engine);
    return state;
}

} // namespace

namespace {

// The config's file, sections and text, when name can be added to it; false
// after a message when it cannot (a name in use or malformed, a config that
// cannot be read).
bool open_for(const std::string &name, std::string &file, std::vector<yrconfig::Section> &sections,
              std::string &text)
{
    file = config_path();
    if (file.empty())
        return false;
    if (!yrconfig::valid_name(name)) {
        fail_line("the name " + name + " has spaces, quotes or control characters");
        return false;
    }
    if (!read_sections(file, sections, text))
        return false;
    for (const yrconfig::Section &section : sections)
        if (section.name == name) {
            fail_line(messages::format(messages::NAME_TAKEN, name.c_str(), file.c_str(), name.c_str()));
            return false;
        }
    return true;
}

} // namespace

bool name_available(const std::string &name)
{
    std::string file, text;
    std::vector<yrconfig::Section> sections;
    return open_for(name, file, sections, text);
}

int add_dictionary(const std::string &name, const std::string &givenPath, int type, bool typeGiven)
{
    std::string file, text;
    std::vector<yrconfig::Section> sections;
    if (!open_for(name, file, sections, text))
        return 2;
    if (const std::string problem = files::check_dictionary(givenPath); !problem.empty()) {
        fail_line(problem);
        return 2;
    }

    yrconfig::Section section;
    section.name = section.description = name;
    section.path = absolute(givenPath);
    section.type = (char)type;
    // Without --type an index already there says what the dictionary is; then
    // an index that is missing, out of date or of another type is built.
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8 | messages::engine_flags());
    if (!engine) {
        fail_line(messages::text(messages::NO_MEMORY));
        return 2;
    }
    yrdic_dict_info info;
    if (yrdic_add(engine, section.path.c_str(), 0, 0) == YRDIC_OK && yrdic_dict(engine, 0, &info) == YRDIC_OK &&
        !typeGiven)
        section.type = (char)info.dictType;
    const bool otherType = yrdic_count(engine) == 1 && info.dictType != section.type;
    yrdic_close(engine);
    engine = yrdic_open(YRDIC_UTF8 | messages::engine_flags());
    int code = engine ? yrdic_add(engine, section.path.c_str(), section.type, otherType ? YRDIC_REBUILD : YRDIC_BUILD)
                      : YRDIC_NO_MEMORY;
    const std::string why = engine ? yrdic_message(engine) : "";
    yrdic_close(engine);
    if (code != YRDIC_OK) {
        fail_line(section.path + ": " + (why.empty() ? std::string(yrdic_code_name(code)) : why));
        return 2;
    }

    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (!text.empty())
        text += '\n';
    text += yrconfig::section_text(section);
    std::string error;
    if (!yrconfig::write_config(file, text, error)) {
        fail_line(error);
        return 2;
    }
    const std::string shown = console::utf8_from_argument(section.path);
    console::print(stdout, messages::text(messages::ADDED), name.c_str(), shown.c_str(), file.c_str());
    console::print(stdout, "\n");
    return 0;
}

int cmd_add(int argc, char **argv)
{
    CLI::App app{"Adds the dictionary PATH to the user's config under NAME, so that yrdic lookup\n"
                 "uses it when no --dict is given, and builds its index when it has none or an\n"
                 "out-of-date one. Without --type the type of an index already there is taken,\n"
                 "else E.",
                 "add"};
    describe_command(app, "usage: yrdic add NAME PATH [--type E|F|P|S|T]",
                     std::string(config_footer) + "\nExit status: 0 added, 2 not (usage, a name in use, a dictionary\n"
                                                  "or config that cannot be used).\n");
    std::string name, path, type;
    app.add_option("NAME", name, "the dictionary's name (no spaces or quotes)")->type_name("")->required();
    app.add_option("PATH", path, "the dictionary text file")->type_name("")->required();
    CLI::Option *typeOption =
        app.add_option("--type", type, "the dictionary's layout (see yrdic index --help)")
            ->type_name("T")
            ->check(CLI::IsMember({"E", "F", "P", "S", "T"}, CLI::ignore_case).description(""));
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    const bool typeGiven = typeOption->count() > 0;
    return add_dictionary(name, path, typeGiven ? type[0] & ~0x20 : 'E', typeGiven);
}

int cmd_remove(int argc, char **argv)
{
    CLI::App app{"Takes the dictionary NAME out of the user's config. The dictionary and its\n"
                 "index stay where they are.",
                 "remove"};
    describe_command(app, "usage: yrdic remove NAME",
                     std::string(config_footer) + "\nExit status: 0 removed, 2 not (usage, no such name, a config\n"
                                                  "that cannot be read or written).\n");
    std::string name;
    app.add_option("NAME", name, "the dictionary's name")->type_name("")->required();
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    const std::string file = config_path();
    if (file.empty())
        return 2;
    std::vector<yrconfig::Section> sections;
    std::string text;
    if (!read_sections(file, sections, text))
        return 2;
    bool known = false;
    for (const yrconfig::Section &section : sections)
        known = known || section.name == name;
    if (!known) {
        fail_line(messages::format(messages::UNKNOWN_NAME, name.c_str(), file.c_str()));
        return 2;
    }
    std::string error;
    if (!yrconfig::write_config(file, yrconfig::without_section(text, name), error)) {
        fail_line(error);
        return 2;
    }
    console::print(stdout, messages::text(messages::REMOVED), name.c_str(), file.c_str());
    console::print(stdout, "\n");
    return 0;
}

int cmd_list(int argc, char **argv)
{
    CLI::App app{"Lists the dictionaries of the user's config, in the order yrdic lookup\n"
                 "searches them: name, type, entries, the index's state (current, missing,\n"
                 "out of date, ...) and path.",
                 "list"};
    describe_command(app, "usage: yrdic list", std::string(config_footer) +
                                                   "\nExit status: 0 listed (also when there are none), 2 when the\n"
                                                   "config cannot be read.\n");
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    const std::string file = config_path();
    if (file.empty())
        return 2;
    std::vector<yrconfig::Section> sections;
    std::string text;
    if (!read_sections(file, sections, text))
        return 2;
    if (sections.empty()) {
        console::print(stderr, "yrdic: no dictionaries in %s; add one with: yrdic add NAME PATH\n", file.c_str());
        return 0;
    }
    size_t width = 4;
    for (const yrconfig::Section &section : sections)
        width = std::max(width, section.name.size());
    console::print(stdout, "%-*s  TYPE  %8s  %-11s  PATH\n", (int)width, "NAME", "ENTRIES", "INDEX");
    for (const yrconfig::Section &section : sections) {
        const State state = state_of(section);
        console::print(stdout, "%-*s  %-4c  %8s  %-11s  %s\n", (int)width, section.name.c_str(), section.type,
                       state.entries.c_str(), state.index.c_str(),
                       console::utf8_from_argument(section.path).c_str());
    }
    return 0;
}
