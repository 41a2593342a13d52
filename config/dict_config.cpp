// The dictionaries' config file: reading, finding the user's, editing.
#include "dict_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrconfig {

namespace {

std::string trim(const std::string &s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The name of a [NAME] line, or "" when line is none.
std::string section_name(const std::string &line)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return "";
    return trim(t.substr(1, t.size() - 2));
}

bool make_folders(const std::string &folder)
{
    if (folder.empty())
        return true;
    struct stat status;
    if (stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) || (errno = ENOTDIR, false);
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

bool valid_type(const std::string &t)
{
    return t.size() == 1 && std::string("EFPST").find(t[0]) != std::string::npos;
}

bool valid_name(const std::string &name)
{
    if (name.empty() || name == "*" || name == "!")
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}

bool read_config(const std::string &file, std::vector<Section> &out, std::string &error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the config file " + file + ": " + strerror(errno);
        return false;
    }
    std::string dir;
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos)
        dir = file.substr(0, slash + 1);
    std::vector<Section> read;
    std::string text;
    int number = 0;
    auto fail = [&](const std::string &why) {
        error = file + ":" + std::to_string(number) + ": " + why;
        return false;
    };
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
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail("a section is [NAME]");
            if (!complete())
                return false;
            Section section;
            section.name = trim(line.substr(1, line.size() - 2));
            if (!valid_name(section.name))
                return fail("a database name has no spaces, quotes or control characters");
            section.description = section.name;
            read.push_back(section);
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("a setting is KEY = VALUE");
        if (read.empty())
            return fail("a setting before the first [NAME]");
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        Section &section = read.back();
        if (key == "path") {
            if (value.empty())
                return fail("an empty path");
            section.path = value[0] == '/' ? value : dir + value;
        } else if (key == "type") {
            if (!valid_type(value))
                return fail("the type is one of E F P S T");
            section.type = value[0];
        } else if (key == "description") {
            section.description = value;
        } else if (key == "inflect") {
            if (value != "yes" && value != "no")
                return fail("inflect is yes or no");
            section.inflect = value == "yes";
        } else {
            return fail("unknown setting '" + key + "' (path, type, description, inflect)");
        }
    }
    if (!complete())
        return false;
    out.insert(out.end(), read.begin(), read.end());
    return true;
}

std::string user_config_path()
{
    const char *config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/yrdic/config";
    const char *home = getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/yrdic/config";
    return "";
}

std::string without_section(const std::string &text, const std::string &name)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::size_t begin = lines.size();
    for (std::size_t i = 0; i < lines.size(); i++)
        if (section_name(lines[i]) == name) {
            begin = i;
            break;
        }
    if (begin == lines.size())
        return text;
    std::size_t end = begin + 1;
    while (end < lines.size() && section_name(lines[end]).empty())
        end++;
    // The comments and blank lines just above the next section belong to it.
    if (end < lines.size())
        while (end > begin + 1) {
            const std::string t = trim(lines[end - 1]);
            if (!t.empty() && t[0] != '#' && t[0] != ';')
                break;
            end--;
        }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); i++)
        if (i < begin || i >= end)
            out += lines[i] + "\n";
    return out;
}

std::string section_text(const Section &section)
{
    std::string text = "[" + section.name + "]\npath = " + section.path + "\ntype = " +
                       std::string(1, section.type) + "\n";
    if (!section.description.empty() && section.description != section.name)
        text += "description = " + section.description + "\n";
    if (!section.inflect)
        text += "inflect = no\n";
    return text;
}

bool write_config(const std::string &file, const std::string &text, std::string &error)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash);
    auto fail = [&](const std::string &path) {
        error = path + ": " + strerror(errno);
        return false;
    };
    if (!make_folders(folder))
        return fail(folder);
    std::string temporary = file + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return fail(file);
    const char *at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            close(fd);
            unlink(temporary.c_str());
            errno = saved ? saved : ENOSPC;
            return fail(file);
        }
        at += n;
        left -= (std::size_t)n;
    }
    bool ok = fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        errno = saved;
        return fail(file);
    }
    return true;
}

} // namespace yrconfig
