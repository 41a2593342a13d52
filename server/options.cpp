#include "options.h"

#include <set>

#include "dict_config.h"
#include "metadata.h"

namespace yrserve {

bool operator==(const DbSettings &a, const DbSettings &b)
{
    return a.name == b.name && a.path == b.path && a.type == b.type && a.description == b.description &&
           a.inflect == b.inflect;
}

using yrconfig::valid_name;
using yrconfig::valid_type;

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
    std::vector<yrconfig::Section> sections;
    if (!yrconfig::read_config(file, sections, error))
        return false;
    for (const yrconfig::Section &section : sections) {
        DbSettings settings;
        settings.name = section.name;
        settings.path = section.path;
        settings.type = section.type;
        settings.description = section.description;
        settings.inflect = section.inflect;
        out.push_back(settings);
    }
    return true;
}

bool collect_databases(const Options &options, std::vector<DbSettings> &out, std::string &error)
{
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
    // A database described by nothing but its name takes the name its source gives
    // (dictd's 00-database-short), as SHOW DB and every 151 line show it.
    for (DbSettings &settings : all) {
        Metadata about;
        if (settings.description == settings.name && read_metadata(settings.path, about) && !about.name.empty())
            settings.description = about.name;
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
