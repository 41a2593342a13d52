// The command line's own messages, in English or, under a Japanese locale,
// in Japanese. The engine's messages come in the language it is opened with
// (engine_flags()).
#ifndef YRDIC_CLI_MESSAGES_H
#define YRDIC_CLI_MESSAGES_H

#include <cstdio>
#include <string>

namespace messages {

enum Id {
    WRITE_ERROR,       // %s: the system's reason
    FILE_ERROR,        // %s file, %s reason
    IS_FOLDER,         // the reason for a folder given as a file
    NOT_REGULAR,       // the reason for a device, a pipe or a socket given as a dictionary
    EMPTY_FILE,        // the reason for an empty dictionary
    NO_INDEX,          // %s dict, %s dict: has no index; the command that builds it
    INDEX_STALE,       // %s dict, %s dict: changed since its index was built
    INDEX_UNUSABLE,    // %s dict, %s what is wrong (the engine's code name), %s dict
    INDEX_REBUILT,     // %s name, %s dict: an out-of-date or missing index was built again
    INTERRUPTED,       // %s: what was left as it was
    CONFIG_ERROR,      // %s: the config file's error
    NO_CONFIG_DICTS,   // %s config file: lookup without --dict and no dictionary configured
    UNKNOWN_NAME,      // %s name, %s config file
    NAME_TAKEN,        // %s name, %s config file
    ADDED,             // %s name, %s path, %s config file
    REMOVED,           // %s name, %s config file
    NO_MEMORY,
    SORTED,            // %zu lines, %s dict, %c type, %s target
    LONG_LINES,        // %zu lines, %zu bytes, %zu the first's line number, %s dict
    MESSAGE_COUNT
};

// True when the locale is Japanese, as the engine decides it (LC_ALL,
// LC_MESSAGES, LANG; on Windows also the ANSI code page).
bool japanese();

// The text of id in the chosen language, a printf format as the comment of
// its Id says.
const char *text(Id id);

// The text of id filled in with args, as printf fills a format.
template <typename... Args> std::string format(Id id, Args... args)
{
    char out[8192];
    snprintf(out, sizeof out, text(id), args...);
    return out;
}

// The yrdic_open flags that give the engine's messages in the same language.
unsigned engine_flags();

// The system's reason for errno value error, as strerror words it.
std::string reason(int error);

} // namespace messages

#endif
