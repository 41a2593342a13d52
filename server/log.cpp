/*
 * Writes UTC-stamped lines to one FILE pointer, with a mutex held around each write, flush and
 * reopen so that lines from several threads do not mix. open() sets the pointer without that lock,
 * so it belongs before the threads start logging.
 */
#include "log.h"

#include <chrono>
#include <ctime>

namespace yrserve {

bool Log::open(const std::string &path, std::string &error)
{
    path_ = path;
    if (path.empty() || path == "-") {
        path_.clear();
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

void Log::line(std::string_view text)
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm;
    gmtime_r(&t, &tm);
    char stamp[40];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::lock_guard<std::mutex> lock(mutex_);
    fprintf(file_, "%s.%03dZ %.*s\n", stamp, ms, int(text.size()), text.data());
    if (file_ == stderr)
        fflush(file_);
}

void Log::command(const std::string &client, std::string_view command, int status, double ms)
{
    char tail[64];
    snprintf(tail, sizeof tail, "\" %d %.3fms", status, ms);
    line(client + " \"" + printable(command, 200) + tail);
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
