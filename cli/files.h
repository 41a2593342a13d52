// The checks a file named on the command line gets before any work starts,
// so that a folder, a device or a missing file is refused at once with the
// file named and the system's reason.
#ifndef YRDIC_CLI_FILES_H
#define YRDIC_CLI_FILES_H

#include <string>

namespace files {

// "" when path is a regular, non-empty file that can be opened for
// reading, or a named pipe; otherwise the message "PATH: REASON" (PATH as
// shown to the user): a folder, a device or a socket, an empty file, one
// that is missing or cannot be read.
std::string check_dictionary(const std::string &path);

// As check_dictionary, but an empty file is allowed (an input to convert or sort).
std::string check_input(const std::string &path);

// True when path names something (a file, a folder, a device).
bool exists(const std::string &path);

// The whole of a small file ("" when it cannot be read), and writing one back.
std::string read_small(const std::string &path);
void write_small(const std::string &path, const std::string &text);

} // namespace files

#endif
