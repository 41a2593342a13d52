/*
 * Turns command-line texts and the config file into checked settings. collect_databases joins the
 * --dict entries with those of read_config and refuses an empty list or a repeated name; both fill
 * their output only when everything was accepted. parse_db_settings and read_config share the same
 * tests for names and types, so a database obeys the same rules wherever it is defined. Failures
 * return false, with the reason in error except for split_address, which gives none.
 */
#include "options.h"

#include <fstream>
#include <set>

namespace yrserve {

bool operator==(const DbSettings &a, const DbSettings &b)
{
    return a.name == b.name && a.path == b.path && a.type == b.type && a.description == b.description &&
           a.inflect == b.inflect;
}

namespace {

bool valid_type(const std::string &t)
{
    // The length is tested first, so t[0] exists and a longer text such as "EF" is not a type.
    return t.size() == 1 && std::string("EFPST").find(t[0]) != std::string::npos;
}

// A database name must be an atom a client can send unquoted, and not one of
// the names that stand for several databases.
bool valid_name(const std::string &name)
{
    if (name.empty() || name == "*" || name == "!")
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}

std::string trim(const std::string &s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

bool parse_db_settings(const std::string &text, DbSettings &settings, std::string &error)
{
    std::size_t eq = text.find('=');
    // Refuses a missing '=', an empty name and an empty path in turn.
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
        error = "--dict wants NAME=PATH[:TYPE], not '" + text + "'";
        return false;
    }
    settings = DbSettings();
    settings.name = text.substr(0, eq);
    settings.path = text.substr(eq + 1);
    // Only a colon just before the last character starts a type: "/d/en.txt:E" gives type E and
    // path "/d/en.txt". A path such as "/d/a:b" therefore fails on type "b", while the colon in
    // "/d/a:bc" stays part of the path.
    std::size_t colon = settings.path.rfind(':');
    if (colon != std::string::npos && colon + 2 == settings.path.size()) {
        std::string type = settings.path.substr(colon + 1);
        if (!valid_type(type)) {
            error = "--dict " + text + ": the type is one of E F P S T";
            return false;
        }
        settings.type = type[0];
        settings.path.erase(colon);
    }
    if (!valid_name(settings.name)) {
        error = "--dict " + text + ": a database name has no spaces, quotes or control characters";
        return false;
    }
    settings.description = settings.name;
    // Catches "NAME=:E", whose path is empty once the type is cut off. The comma expression sets
    // error and yields false.
    return !settings.path.empty() || (error = "--dict " + text + ": no path", false);
}

bool read_config(const std::string &file, std::vector<DbSettings> &out, std::string &error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the config file " + file;
        return false;
    }
    // The config file's directory with its slash, or empty when the name has none; relative paths
    // are joined to it.
    std::string dir;
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos)
        dir = file.substr(0, slash + 1);
    // Collected here first, so that an error halfway through the file leaves out as it was.
    std::vector<DbSettings> read;
    std::string text;
    int number = 0;
    auto fail = [&](const std::string &why) {
        error = file + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    // Checks the section that has just ended, so it runs at every new header and once more after
    // the last line. It names the database, not a line, because the missing path has no line.
    auto complete = [&]() {
        if (!read.empty() && read.back().path.empty()) {
            error = file + ": database " + read.back().name + " has no path";
            return false;
        }
        return true;
    };
    while (std::getline(in, text)) {
        number++;
        std::string line = trim(text);
        // Comments take whole lines only; a '#' after a value is part of that value.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // A lone "[" fails here as its own last character, so the substr below has at least
            // two characters to work with. "[]" passes and is refused as an empty name.
            if (line.back() != ']')
                return fail("a section is [NAME]");
            if (!complete())
                return false;
            DbSettings settings;
            settings.name = trim(line.substr(1, line.size() - 2));
            if (!valid_name(settings.name))
                return fail("a database name has no spaces, quotes or control characters");
            settings.description = settings.name;
            read.push_back(settings);
            continue;
        }
        // The first '=' splits, so a value may contain more of them.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("a setting is KEY = VALUE");
        if (read.empty())
            return fail("a setting before the first [NAME]");
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        DbSettings &settings = read.back();
        if (key == "path") {
            if (value.empty())
                return fail("an empty path");
            // In "/etc/y/d.conf", "path = en.txt" becomes "/etc/y/en.txt".
            settings.path = value[0] == '/' ? value : dir + value;
        } else if (key == "type") {
            if (!valid_type(value))
                return fail("the type is one of E F P S T");
            settings.type = value[0];
        } else if (key == "description") {
            settings.description = value;
        } else if (key == "inflect") {
            if (value != "yes" && value != "no")
                return fail("inflect is yes or no");
            settings.inflect = value == "yes";
        } else {
            return fail("unknown setting '" + key + "' (path, type, description, inflect)");
        }
    }
    if (!complete())
        return false;
    out.insert(out.end(), read.begin(), read.end());
    return true;
}

bool collect_databases(const Options &options, std::vector<DbSettings> &out, std::string &error)
{
    // A copy, which read_config appends to; out is replaced only at the end. The name check runs
    // on the joined list, so it also finds a name given both by --dict and in the file.
    std::vector<DbSettings> all = options.dicts;
    if (!options.config_file.empty() && !read_config(options.config_file, all, error))
        return false;
    std::set<std::string> names;
    for (const DbSettings &settings : all)
        if (!names.insert(settings.name).second) {
            error = "the database name " + settings.name + " is used twice";
            return false;
        }
    if (all.empty()) {
        error = "no databases: give --dict NAME=PATH[:TYPE] or --config FILE";
        return false;
    }
    out = std::move(all);
    return true;
}

bool split_address(const std::string &text, std::string &host, unsigned short &port)
{
    // The last colon separates the port: "[::1]:8628" gives "[::1]" and "8628".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    // host is written before the port is checked, so after a false result it may have changed;
    // port has not.
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return false; // an IPv6 address needs its brackets
    std::string digits = text.substr(colon + 1);
    // At most five digits, and at least one by the test above, so stoul cannot throw; 99999 gets
    // through to the range check. Port 0 is accepted.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long value = std::stoul(digits);
    if (value > 65535 || host.empty())
        return false;
    port = (unsigned short)value;
    return true;
}

} // namespace yrserve
