// What the format readers give: a dictionary's entries in UTF-8, each with
// the place it came from, and the errors that name a file and a place in it.
#ifndef YRDIC_CONVERT_SOURCE_H
#define YRDIC_CONVERT_SOURCE_H

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace yrconv {

// An input that cannot be read as its format says: what() is
// "FILE: PLACE: PROBLEM".
class InputError : public std::runtime_error {
public:
    InputError(const std::string &file, const std::string &place, const std::string &problem);
};

// One entry of a source dictionary, in UTF-8.
struct Entry {
    std::string headword;
    std::vector<std::string> lines; // the definition; a line may hold line breaks of its own
    std::string place;              // where it was read, for the log ("edict line 12")
    std::vector<std::string> notes = {}; // what the reader left out, for the log
    // Further headwords of the same entry, the spellings users type (dictd's
    // searched key, the form without hyphens, StarDict's synonyms): each is
    // written as an entry of its own with the same definition.
    std::vector<std::string> alsoUnder = {};
};

// What a dictionary says of itself, for the metadata file beside the output.
struct Metadata {
    std::string name;        // dictd: 00-database-short; StarDict: bookname
    std::string description; // dictd: 00-database-info; StarDict: description
    std::string url;         // dictd: 00-database-url; StarDict: website
    std::string licence;     // the paragraph of the description that names a licence, or StarDict's copyright
    std::string encoding;    // the encoding the text was read in
};

struct Source {
    std::vector<Entry> entries;
    std::vector<std::string> description; // what the dictionary says of itself, as texts
    Metadata meta = {};
};

// The whole file; throws InputError when it cannot be read.
std::string read_file(const std::string &path);

// The data of a gzip file (dictzip is one), checked to its end.
// Throws InputError naming path and the compressed byte where it broke off.
std::string gunzip(const std::string &compressed, const std::string &path);

// A data file read a piece at a time, plain or gzip (dictzip is gzip), of
// which a window is kept: the bytes from the last offset asked for on.
// gzip data is checked to its end as gunzip checks it.
class DataStream {
public:
    // checkUtf8: utf8() tells whether every byte read so far is UTF-8.
    // Throws InputError when the file cannot be opened.
    DataStream(const std::string &path, bool gzip, bool checkUtf8);
    ~DataStream();
    DataStream(const DataStream &) = delete;
    DataStream &operator=(const DataStream &) = delete;

    // The length bytes from offset on, read as far as they need (what lies
    // before offset is let go: offsets never go down from one call to the
    // next); false when the data ends before them. Throws InputError as
    // read_file and gunzip do.
    bool bytes(uint64_t offset, uint64_t length, std::string_view &out);
    // Reads on while the bytes read are UTF-8, up to size bytes.
    void read_ahead(size_t size);
    // Reads the rest of the data, for its check.
    void finish();

    bool ended() const { return done_; }
    bool utf8() const { return malformed_ == 0; }
    uint64_t size() const { return size_; } // the bytes read so far: at the end, the data's size

private:
    bool more(std::string &to);
    void check(std::string_view piece, bool last);

    std::string path_;
    FILE *file_ = nullptr;
    void *zlib_ = nullptr; // z_stream, for gzip data
    uint64_t compressedSize_ = 0;
    uint64_t size_ = 0;
    bool done_ = false, checkUtf8_;
    std::string carry_; // the end of the last piece, a character not yet whole
    size_t malformed_ = 0;
    std::string input_;
    std::string window_;
    uint64_t windowStart_ = 0;
};

// Of the faults a reader finds out of order (reading the data in the
// order of its offsets), the one that reading in the index's order would
// have stopped at: the least place noted.
struct FirstFailure {
    uint64_t place = UINT64_MAX;
    std::exception_ptr error;

    void note(uint64_t at, std::exception_ptr e)
    {
        if (at < place)
            place = at, error = std::move(e);
    }
    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// "" when text is UTF-8, else where it is not: "bad UTF-8 at byte N (0xXX)".
std::string utf8_fault(std::string_view text);

// path without the first of suffixes that it ends in: the name that a
// dictionary's files share, whichever of them is named.
std::string strip_suffix(const std::string &path, std::initializer_list<const char *> suffixes);

// "line N"
std::string line_place(size_t lineNo);

// s without the spaces and tabs around it; trimmed as a string of its own.
std::string_view trimmed_view(std::string_view s);
inline std::string trimmed(std::string_view s) { return std::string(trimmed_view(s)); }

/* The positions of items (each with an offset into its data) in the order of
 * their offsets, those of the same offset in their own order: the order in
 * which a reader streaming the data meets them. */
template <class Item> std::vector<uint32_t> offset_order(const std::vector<Item> &items)
{
    std::vector<uint32_t> order(items.size());
    for (uint32_t k = 0; k < order.size(); k++)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return items[a].offset < items[b].offset; });
    return order;
}

// Calls visit(line, number) for every line of text, numbered from 1: lines
// end at LF or CR LF, which the line does not hold; a last line may have no
// end.
template <typename Visit> void for_each_line(std::string_view text, Visit visit)
{
    size_t lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line, ++lineNo);
    }
}

// Thrown by stream_dictd when bytes it took for UTF-8 (its database did
// not say) turn out not to be, once it has given entries: what it gave is
// to be dropped and the database read again with --encoding encoding.
struct ReadAgain {
    std::string encoding;
};

// Receives a reader's entries one at a time. order numbers each entry in
// the dictionary's own order (from 0, without gaps) in which the entries
// need not come.
using EntrySink = std::function<void(Entry &&entry, uint64_t order)>;

// How many of a dictionary's entries there are, and how many of their
// headwords hold a character from U+3000 up, as far as what is quick to read
// before the entries tells (the converter checks it once it has them all).
struct HeadwordGuess {
    size_t japanese = 0;
    size_t entries = 0;
};

// for_each_line over the file at path, read a piece at a time rather than
// held; throws InputError as read_file does.
void for_each_file_line(const std::string &path, const std::function<void(std::string_view line, size_t lineNo)> &visit);

// The readers of the source formats. Each takes a file of the dictionary
// (dictd and StarDict: any of its files, or their common name) and finds its
// companions beside it.
// encoding: --encoding's name ("": as the format and the bytes say; see
// encoding.h).
// stream_*: each entry to sink as it is read, and what the dictionary says
// of itself (description, meta) to about, whose entries stay empty; may be
// called again for the same files. guess_*: the HeadwordGuess. All throw
// InputError.
void stream_dictd(const std::string &indexPath, const std::string &encoding, Source &about, const EntrySink &sink);
void stream_stardict(const std::string &ifoPath, const std::string &encoding, Source &about, const EntrySink &sink);
void stream_edict(const std::string &path, Source &about, const EntrySink &sink);
void stream_tab(const std::string &path, const std::string &encoding, Source &about, const EntrySink &sink);
HeadwordGuess guess_dictd(const std::string &indexPath, const std::string &encoding);
HeadwordGuess guess_stardict(const std::string &ifoPath, const std::string &encoding);
HeadwordGuess guess_edict(const std::string &path);
HeadwordGuess guess_tab(const std::string &path, const std::string &encoding);

// Whether text holds a character from U+3000 up in UTF-8 (a byte from 0xE3).
bool holds_japanese(std::string_view text);

// The paragraph of text that names a licence ("Licensed under ..."), its
// lines joined with single spaces; "" when none does.
std::string licence_paragraph(const std::string &text);

} // namespace yrconv

#endif
