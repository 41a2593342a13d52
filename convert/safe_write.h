// Writing a file so that a crash, a full disk or a failed rename at any
// moment leaves either the file that was there or the whole new one.
#ifndef YRDIC_CONVERT_SAFE_WRITE_H
#define YRDIC_CONVERT_SAFE_WRITE_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yrconv {

// Writes data to a temporary file beside path, puts it on the disk and only
// then renames it over path (an existing path keeps its permissions). ""
// on success, else what failed; the temporary file is gone either way and
// path is as it was. All file operations go through the platform's file
// table.
std::string write_file_safely(const std::string &path, std::string_view data);

// The same for data made as it is written, so that it is never held whole:
// produce calls put with each piece in order (put returns false once a
// write failed; produce may stop then).
using PieceSink = std::function<bool(std::string_view)>;
std::string write_file_safely(const std::string &path, const std::function<void(const PieceSink &put)> &produce);

// The temporary file that write_file_safely(path, ...) and prepare_file
// write in this process, so that a program can remove it when a signal ends
// it.
std::string temporary_path(const std::string &path);

// write_file_safely without its rename: the data is on the disk in
// temporary_path(path), with path's permissions when path is there, and
// path is untouched. "" on success, else what failed (the temporary file
// then gone).
std::string prepare_file(const std::string &path, const std::function<void(const PieceSink &put)> &produce);
std::string prepare_file(const std::string &path, std::string_view data);

// One file of a group that replace_together puts in place: path's prepared
// temporary file renamed over it, or with remove, path removed.
struct Replacement {
    std::string path;
    bool remove = false;
};

// Puts a group of files in place in its order, all of them or none: each
// old file is first linked to a name of its own beside it, so that when a
// rename fails the ones already done are undone (the old files back, the
// new ones that had none before removed). The temporary files and the
// links are gone either way. "" on success, else what failed. A caller
// that removes temporary files on a signal holds the signal meanwhile.
std::string replace_together(const std::vector<Replacement> &group);

} // namespace yrconv

#endif
