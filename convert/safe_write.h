// Writing a file so that a crash, a full disk or a failed rename at any
// moment leaves either the file that was there or the whole new one.
#ifndef YRDIC_CONVERT_SAFE_WRITE_H
#define YRDIC_CONVERT_SAFE_WRITE_H

#include <functional>
#include <string>
#include <string_view>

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

// The temporary file that write_file_safely(path, ...) writes in this
// process, so that a program can remove it when a signal ends it.
std::string temporary_path(const std::string &path);

} // namespace yrconv

#endif
