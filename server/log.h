// The server's log: one line per connection and per command, to standard error
// or a file that SIGHUP opens again (for log rotation).
#ifndef YRDIC_SERVER_LOG_H
#define YRDIC_SERVER_LOG_H

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace yrserve {

class Log {
public:
    // path empty: standard error. False when the file cannot be opened.
    bool open(const std::string &path, std::string &error);
    ~Log();

    // Writes "TIME TEXT\n"; control bytes in text are shown as \xNN. Any thread.
    void line(std::string_view text);
    // A command's line: client, the command (cut to 200 bytes), its status code and time.
    void command(const std::string &client, std::string_view command, int status, double ms);
    // Writes out what is buffered (called once a second and at the end).
    void flush();
    // Opens the file again (SIGHUP); standard error stays.
    void reopen();

private:
    std::mutex mutex_;
    std::string path_;
    FILE *file_ = stderr;
};

// text with its control and non-ASCII-safe bytes escaped, at most max bytes of it.
std::string printable(std::string_view text, std::size_t max);

} // namespace yrserve

#endif
