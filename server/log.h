// The server's log: lines of four levels, to standard error or to a file that
// SIGHUP opens again (for log rotation). At the default level, info, a
// connection takes one line (its commands, bytes and time); debug adds one per
// command. Under systemd (JOURNAL_STREAM names standard error) the lines carry
// the journal's "<N>" priority prefix instead of a time.
#ifndef YRDIC_SERVER_LOG_H
#define YRDIC_SERVER_LOG_H

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace yrserve {

enum class Level { error = 0, warn = 1, info = 2, debug = 3 };

// The level a name (error, warn, info, debug) stands for; false when it is none.
bool parse_level(const std::string &name, Level &level);

class Log {
public:
    // path empty: standard error. False when the file cannot be opened.
    bool open(const std::string &path, std::string &error);
    ~Log();

    void set_level(Level level) { level_ = level; }
    // Whether lines of level are written.
    bool enabled(Level level) const { return level <= level_.load(); }

    // Writes "TIME TEXT\n" (or "<N>TEXT\n" for the journal) when level is
    // enabled; control bytes in text are shown as \xNN. Any thread.
    void write(Level level, std::string_view text);
    void error(std::string_view text) { write(Level::error, text); }
    void warn(std::string_view text) { write(Level::warn, text); }
    void info(std::string_view text) { write(Level::info, text); }
    // A command's line at debug: client, the command (cut to 200 bytes), its status code and time.
    void command(const std::string &client, std::string_view command, int status, double ms);
    // Writes out what is buffered (called once a second and at the end).
    void flush();
    // Opens the file again (SIGHUP); standard error stays.
    void reopen();

private:
    std::mutex mutex_;
    std::string path_;
    FILE *file_ = stderr;
    bool journal_ = false; // standard error is the journal's stream
    std::atomic<Level> level_{Level::info};
};

// text with its control and non-ASCII-safe bytes escaped, at most max bytes of it.
std::string printable(std::string_view text, std::size_t max);

// Whether standard error is the stream that systemd's JOURNAL_STREAM names.
bool stderr_is_journal();

} // namespace yrserve

#endif
