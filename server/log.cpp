#include "log.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

namespace yrserve {

bool parse_level(const std::string &name, Level &level)
{
    static const char *const names[] = {"error", "warn", "info", "debug"};
    for (int i = 0; i < 4; i++)
        if (name == names[i]) {
            level = Level(i);
            return true;
        }
    return false;
}

bool stderr_is_journal()
{
    const char *stream = std::getenv("JOURNAL_STREAM");
    struct stat st;
    if (!stream || !*stream || fstat(2, &st) != 0)
        return false;
    unsigned long long device = 0, inode = 0;
    return sscanf(stream, "%llu:%llu", &device, &inode) == 2 && device == (unsigned long long)st.st_dev &&
           inode == (unsigned long long)st.st_ino;
}

bool Log::open(const std::string &path, std::string &error)
{
    path_ = path;
    if (path.empty() || path == "-") {
        path_.clear();
        journal_ = stderr_is_journal();
        return true;
    }
    FILE *f = fopen(path.c_str(), "a");
    if (!f) {
        error = "cannot open the log file " + path;
        return false;
    }
    file_ = f;
    return true;
}

Log::~Log()
{
    flush();
    if (file_ != stderr)
        fclose(file_);
}

std::string printable(std::string_view text, std::size_t max)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < max; i++) {
        unsigned char c = text[i];
        // The backslash is escaped too, so a real newline, shown as \x0A, differs from those four
        // characters typed by a client. max counts input bytes, so the output can be longer.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    if (text.size() > max)
        out += "...";
    return out;
}

void Log::write(Level level, std::string_view text)
{
    if (!enabled(level))
        return;
    if (journal_) {
        // The journal stamps each line itself; the prefix is its syslog priority.
        static const int priorities[] = {3, 4, 6, 7};
        std::lock_guard<std::mutex> lock(mutex_);
        fprintf(file_, "<%d>%.*s\n", priorities[int(level)], int(text.size()), text.data());
        fflush(file_);
        return;
    }
    static const char *const tags[] = {"error: ", "warning: ", "", ""};
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm;
    gmtime_r(&t, &tm);
    char stamp[40];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::lock_guard<std::mutex> lock(mutex_);
    fprintf(file_, "%s.%03dZ %s%.*s\n", stamp, ms, tags[int(level)], int(text.size()), text.data());
    if (file_ == stderr)
        fflush(file_);
}

void Log::command(const std::string &client, std::string_view command, int status, double ms)
{
    if (!enabled(Level::debug))
        return;
    char tail[64];
    snprintf(tail, sizeof tail, "\" %d %.3fms", status, ms);
    write(Level::debug, client + " \"" + printable(command, 200) + tail);
}

void Log::flush()
{
    std::lock_guard<std::mutex> lock(mutex_);
    fflush(file_);
}

void Log::reopen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty())
        return;
    // Opened before the old file is closed: if this fails, logging goes on in the old one.
    FILE *f = fopen(path_.c_str(), "a");
    if (!f)
        return;
    fclose(file_);
    file_ = f;
}

} // namespace yrserve
