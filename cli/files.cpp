// Checks of the files named on the command line.
#include "files.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "console.h"
#include "messages.h"

namespace files {

namespace {

std::string failure(const std::string &path, const std::string &why)
{
    const std::string shown = console::utf8_from_argument(path);
    return messages::format(messages::FILE_ERROR, shown.c_str(), why.c_str());
}

std::string check(const std::string &path, bool emptyAllowed)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return failure(path, messages::reason(errno));
    if (S_ISDIR(status.st_mode))
        return failure(path, messages::text(messages::IS_FOLDER));
    // A pipe is read as a stream, as a build may read one; opening it here would wait for its writer.
    if (S_ISFIFO(status.st_mode))
        return "";
    if (!S_ISREG(status.st_mode))
        return failure(path, messages::text(messages::NOT_REGULAR));
    if (FILE *file = fopen(path.c_str(), "rb"))
        fclose(file);
    else
        return failure(path, messages::reason(errno));
    if (status.st_size == 0 && !emptyAllowed)
        return failure(path, messages::text(messages::EMPTY_FILE));
    return "";
}

} // namespace

std::string check_dictionary(const std::string &path) { return check(path, false); }

std::string check_input(const std::string &path) { return check(path, true); }

std::string read_small(const std::string &path)
{
    std::string text;
    if (FILE *file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        fclose(file);
    }
    return text;
}

void write_small(const std::string &path, const std::string &text)
{
    if (FILE *file = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
}

bool exists(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

} // namespace files
