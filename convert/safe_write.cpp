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
    std::string failure = prepare_file(path, data);
    if (failure.empty())
        failure = replace_together({{path}});
    return failure;
}

std::string write_file_safely(const std::string &path, const std::function<void(const PieceSink &put)> &produce)
{
    std::string failure = prepare_file(path, produce);
    if (failure.empty())
        failure = replace_together({{path}});
    return failure;
}

std::string prepare_file(const std::string &path, std::string_view data)
{
    // Written in pieces, so that a full disk is seen where it happens.
    return prepare_file(path, [&](const PieceSink &put) {
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < data.size(); at += kPiece)
            if (!put(data.substr(at, std::min(kPiece, data.size() - at))))
                return;
    });
}

std::string prepare_file(const std::string &path, const std::function<void(const PieceSink &put)> &produce)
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
    return "";
}

std::string replace_together(const std::vector<Replacement> &group)
{
    // The old file of each member, kept under a name of its own until all are in place.
    std::vector<std::string> kept(group.size());
    std::string failure;
    size_t done = 0;
    for (; done < group.size(); done++) {
        const Replacement &member = group[done];
        const std::string &path = member.path;
        struct stat status;
        if (lstat(path.c_str(), &status) == 0) {
            const std::string keep = path + "." + std::to_string(getpid()) + ".old";
            unlink(keep.c_str());
            if (link(path.c_str(), keep.c_str()) == 0)
                kept[done] = keep;
            else {
                const int error = errno;
                failure = "cannot keep " + path + " while it is replaced" + reason(error);
                break;
            }
        }
        if (member.remove) {
            if (unlink(path.c_str()) != 0 && errno != ENOENT) {
                const int error = errno;
                failure = "cannot remove " + path + reason(error);
            }
        } else if (plat_files.replace(temporary_path(path).c_str(), path.c_str()) != 0) {
            const int error = errno;
            failure = "cannot rename " + temporary_path(path) + " to " + path + reason(error);
        }
        if (!failure.empty())
            break;
    }
    if (!failure.empty()) {
        // The member that failed is as it was; the ones before it go back.
        for (size_t k = done; k-- > 0;) {
            const std::string &path = group[k].path;
            if (!kept[k].empty())
                plat_files.replace(kept[k].c_str(), path.c_str());
            else if (!group[k].remove)
                plat_files.remove(path.c_str());
        }
        if (done < group.size() && !kept[done].empty())
            plat_files.remove(kept[done].c_str());
        std::string names;
        for (const Replacement &member : group)
            names += (names.empty() ? "" : ", ") + member.path;
        failure += "; " + names + (group.size() > 1 ? " are" : " is") + " unchanged";
    }
    for (size_t k = 0; k < group.size(); k++) {
        if (!group[k].remove)
            plat_files.remove(temporary_path(group[k].path).c_str());
        if (failure.empty() && !kept[k].empty())
            plat_files.remove(kept[k].c_str());
    }
    return failure;
}

} // namespace yrconv
