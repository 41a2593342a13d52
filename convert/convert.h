// yrdic convert's work: source dictionaries in, one sorted Shift-JIS
// dictionary and its log out.
#ifndef YRDIC_CONVERT_CONVERT_H
#define YRDIC_CONVERT_CONVERT_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "safe_write.h"

namespace yrconv {

struct ConvertOptions {
    std::string from;                // utf8, tab, dictd, stardict, edict
    int type = 0;                    // 'E' 'F' 'P' 'S' 'T'; 0: chosen from the headwords
    std::vector<std::string> inputs;
    std::string output;
    std::string encoding;            // the inputs' encoding; "": as the format and the bytes say
    // Called as the conversion goes with its share done (0 to 1) and what it
    // is doing ("reading", "sorting", "writing"); may be empty.
    std::function<void(double, const char *)> progress;
    bool strict = false;             // a character without a Shift-JIS form is an error, even one
                                     // that a rule transliterates
};

struct ConvertResult {
    int type = 0;                    // the type written
    size_t entries = 0;              // entries written (comment lines not counted)
    size_t lines = 0;                // lines written
    size_t unmappableLines = 0;      // lines with characters written as '?': no rule gives them a form
    size_t unmappableCharacters = 0;
    size_t transliteratedLines = 0;  // lines with characters transliterated (translit.h)
    size_t transliteratedCharacters = 0;
    size_t cutLines = 0;
    size_t leftOut = 0;              // entries that could not be written
    std::string log;                 // the log's path; "" when nothing needed saying
    std::string meta;                // the metadata file's path
};

// The input formats, as --from names them.
inline constexpr const char *kInputFormats[] = {"utf8", "tab", "dictd", "stardict", "edict"};

// The files a conversion reads: each input and, for dictd and StarDict,
// the companions beside it that it may read (whether they are there or not).
std::vector<std::string> input_files(const ConvertOptions &options);

// The log that goes with a converted dictionary: OUT with the extension
// .convert.log.
std::string log_path_for(const std::string &output);

// What the dictionary says of itself, beside it: OUT with the extension
// .meta.json, a JSON object of strings "name", "description", "url",
// "licence", "format", "encoding", "type", the array "sources" (the inputs)
// and the number "entries".
std::string meta_path_for(const std::string &output);

// Reads the inputs, lays them out, sorts them and writes the output, its
// metadata and its log, each to its temporary file (temporary_path), with
// nothing put in place yet: group is then the files to put in place with
// replace_together, in that order (the output first; an old log of OUT's
// that this conversion has nothing for is to be removed). Throws InputError
// for input that cannot be read as its format says, std::runtime_error for
// anything else that stops the conversion (an output that names an input,
// inputs without entries, a file that cannot be written); no temporary file
// is left then.
ConvertResult prepare_conversion(const ConvertOptions &options, std::vector<Replacement> &group);

// Removes the temporary files of a prepared group that is not to be put in place.
void discard_conversion(const std::vector<Replacement> &group);

// prepare_conversion with its group put in place, all or none; throws as
// prepare_conversion does, and std::runtime_error when the files cannot be
// put in place (those that were there then unchanged).
ConvertResult convert_dictionary(const ConvertOptions &options);

} // namespace yrconv

#endif
