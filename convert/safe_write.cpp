// Temporary file, flush to disk, rename.
#include "safe_write.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

namespace yrconv {

namespace {

// What errno says, when it says anything.
std::string reason(int error) { return error ? std::string(" (") + strerror(error) + ")" : ""; }

} // namespace

std::string temporary_path(const std::string &path) { return path + "." + std::to_string(getpid()) + ".tmp"; }

std::string write_file_safely(const std::string &path, std::string_view data)
{
    // Write in pieces, so that a full disk is seen where it happens.
    return write_file_safely(path, [&](const PieceSink &put) {
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < data.size(); at += kPiece)
            if (!put(data.substr(at, std::min(kPiece, data.size() - at))))
                return;
    });
}

std::string write_file_safely(const std::string &path, const std::function<void(const PieceSink &put)> &produce)
{
    const std::string temp = temporary_path(path);
    FILE *f = plat_files.open(temp.c_str(), "wb");
    if (!f)
        return "cannot create " + temp + reason(errno);
    bool written = true;
    errno = 0;
    produce([&](std::string_view piece) {
        written = written && plat_files.write(piece.data(), piece.size(), f) == piece.size();
        return written;
    });
    const bool flushed = written && plat_files.flush(f) == 0;
    int writeError = errno;
    const bool closed = plat_files.close(f) == 0;
    if (!writeError)
        writeError = errno;
    if (!written || !flushed || !closed) {
        plat_files.remove(temp.c_str());
        return "cannot write " + temp + reason(writeError) + "; " + path + " is unchanged";
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        chmod(temp.c_str(), status.st_mode & 07777);
    if (plat_files.replace(temp.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        plat_files.remove(temp.c_str());
        return "cannot rename " + temp + " to " + path + reason(renameError) + "; " + path + " is unchanged";
    }
    return "";
}

} // namespace yrconv
