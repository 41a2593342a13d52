// dictd databases: NAME.index (headword, offset and length in base 64, one
// entry a line) with NAME.dict or NAME.dict.dz (dictzip, which is gzip).
#include <sys/stat.h>

#include "source.h"

namespace yrconv {

namespace {

// A failed stat counts as absent, so a path that cannot be looked up is treated like one that is
// not there.
bool exists(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// dictd's numbers: base 64 digits, most significant first.
bool decode_number(std::string_view digits, uint64_t &value)
{
    static const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Ten digits of 6 bits make 60 bits, so the shifts below lose nothing from a uint64_t. An
    // empty field is refused, not read as 0.
    if (digits.empty() || digits.size() > 10)
        return false;
    value = 0;
    for (char c : digits) {
        size_t d = alphabet.find(c);
        if (d == std::string_view::npos)
            return false;
        // Each digit moves the earlier ones up by 6 bits: "Bk" is 1, then 1 * 64 + 36 = 100.
        value = value << 6 | d;
    }
    return true;
}

std::vector<std::string_view> split_tabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // When no tab is left, npos itself serves as the length and takes the rest of the line.
        // Empty fields are kept, so n tabs give n + 1 fields, which the caller's test of the field
        // count relies on.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// The database's own entries; their text describes the dictionary.
bool is_database_entry(std::string_view headword)
{
    return headword.rfind("00database", 0) == 0 || headword.rfind("00-database-", 0) == 0;
}

} // namespace

Source read_dictd(const std::string &indexPath)
{
    const std::string stem = strip_suffix(indexPath, {".index", ".dict.dz", ".dict"});
    const std::string index = stem + ".index";
    std::string dataPath = stem + ".dict";
    std::string data;
    // The plain file wins when both are there.
    if (exists(dataPath)) {
        data = read_file(dataPath);
    } else if (exists(dataPath + ".dz")) {
        // The name changes too, so that later messages name the file that was read. The index's
        // offsets count bytes of the unpacked data.
        dataPath += ".dz";
        data = gunzip(read_file(dataPath), dataPath);
    } else {
        throw InputError(index, "", "has neither " + stem + ".dict nor " + stem + ".dict.dz beside it");
    }
    const std::string text = read_file(index);

    Source source;
    for_each_line(text, [&](std::string_view line, size_t lineNo) {
        if (line.empty())
            return;
        const std::string place = line_place(lineNo);
        std::vector<std::string_view> fields = split_tabs(line);
        if (fields.size() != 3 && fields.size() != 4)
            throw InputError(index, place, "not a headword, an offset and a length separated by tabs");
        uint64_t offset, length;
        if (!decode_number(fields[1], offset) || !decode_number(fields[2], length))
            throw InputError(index, place, "the offset or length is not a dictd number");
        // The test of offset has to come first: it keeps data.size() - offset from wrapping
        // around. With 100 bytes of data, offset 90 and length 20, the length is more than the 10
        // bytes left and the entry is refused.
        if (offset > data.size() || length > data.size() - offset)
            throw InputError(index, place,
                             "the entry points past the end of " + dataPath + " (bytes " +
                                 std::to_string(offset) + " to " + std::to_string(offset + length) +
                                 " of " + std::to_string(data.size()) + ")");
        // A fourth field is the headword as written, where the first is the form that is searched.
        std::string headword(fields.size() == 4 ? fields[3] : fields[0]);
        require_utf8(headword, index, place);
        std::string body = data.substr(offset, length);
        require_utf8(body, dataPath, "the entry of " + place + " of " + index + " (bytes " + std::to_string(offset) + " on)");
        if (is_database_entry(fields[0])) {
            if (fields[0] == "00databaseshort" || fields[0] == "00-database-short" ||
                fields[0] == "00databaseurl" || fields[0] == "00-database-url" ||
                fields[0] == "00databaseinfo" || fields[0] == "00-database-info") {
                size_t from = 0;
                // The first line repeats the entry's own name.
                size_t firstEnd = body.find('\n');
                // "00-database-short\nMy words" leaves "My words". A body that starts otherwise,
                // or has no line break, is kept whole.
                if (firstEnd != std::string::npos && body.compare(0, 12, "00-database-") == 0)
                    from = firstEnd + 1;
                source.description.push_back(body.substr(from));
            }
            // Database entries of other names are dropped here, and none of them becomes a
            // headword.
            return;
        }
        source.entries.push_back({std::move(headword), {std::move(body)}, index + " " + place});
    });
    return source;
}

} // namespace yrconv
