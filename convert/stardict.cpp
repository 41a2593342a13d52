// StarDict dictionaries: NAME.ifo (the description), NAME.idx or NAME.idx.gz
// (headword, offset and size of each entry), NAME.dict or NAME.dict.dz (the
// entries' data) and, when there is one, NAME.syn (further headwords, each
// naming an entry of the .idx).
#include <map>

#include <sys/stat.h>

#include "encoding.h"
#include "markup.h"
#include "source.h"

namespace yrconv {

namespace {

bool exists(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// The file path, or path.gz (path.dz for data) decompressed; null name when neither exists.
std::string read_maybe_compressed(const std::string &path, const char *suffix, std::string &used)
{
    if (exists(path)) {
        used = path;
        return read_file(path);
    }
    if (exists(path + suffix)) {
        used = path + suffix;
        return gunzip(read_file(used), used);
    }
    used.clear();
    return {};
}

uint64_t big_endian(const std::string &s, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | (unsigned char)s[at + (size_t)i];
    return v;
}

struct Ifo {
    std::map<std::string, std::string> values;
    std::string get(const std::string &key) const
    {
        auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
};

Ifo read_ifo(const std::string &path, const TextEncoding &encoding)
{
    const std::string text = encoding.decode(read_file(path), path, "");
    Ifo ifo;
    size_t lineNo = 0, start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            if (line != "StarDict's dict ifo file")
                throw InputError(path, line_place(lineNo), "not a StarDict .ifo file (its first line is not \"StarDict's dict ifo file\")");
            first = false;
            continue;
        }
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            ifo.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (first)
        throw InputError(path, "", "is empty, not a StarDict .ifo file");
    return ifo;
}

// The text of one field of an entry's data, by its type letter.
bool is_text_type(char type) { return type && std::string_view("mltywghxk").find(type) != std::string_view::npos; }

// The text of one text field of an entry's data, by its type letter.
std::string field_text(char type, std::string_view data, const TextEncoding &encoding, const std::string &file,
                       const std::string &place)
{
    const std::string text = encoding.decode(data, file, place);
    switch (type) {
    case 'g': // Pango markup
    case 'h': // HTML
    case 'x': // XDXF
    case 'k': // XML
        return markup_to_text(text);
    default: // plain text, locale text, phonetics, readings, wiki markup
        return text;
    }
}

// A number field of the .ifo: its value, or -1 when it is absent. Throws
// InputError naming the field when it is not a number.
long long ifo_number(const Ifo &ifo, const std::string &key, const std::string &path)
{
    const std::string v = ifo.get(key);
    if (v.empty())
        return -1;
    if (v.find_first_not_of("0123456789") != std::string::npos || v.size() > 18)
        throw InputError(path, key, "\"" + v + "\" is not a number");
    return std::stoll(v);
}

} // namespace

void stream_stardict(const std::string &ifoPath, const std::string &encodingName, Source &about, const EntrySink &sink)
{
    const std::string stem = strip_suffix(ifoPath, {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn"});
    const std::string ifoFile = stem + ".ifo";
    // The format's texts are UTF-8; --encoding reads a dictionary made otherwise.
    const TextEncoding encoding(encodingName);
    const Ifo ifo = read_ifo(ifoFile, encoding);
    const std::string types = ifo.get("sametypesequence");
    const int offsetBytes = ifo.get("idxoffsetbits") == "64" ? 8 : 4;

    std::string idxPath, dictPath, synPath;
    const std::string idx = read_maybe_compressed(stem + ".idx", ".gz", idxPath);
    if (idxPath.empty())
        throw InputError(ifoFile, "", "has neither " + stem + ".idx nor " + stem + ".idx.gz beside it");
    const std::string data = read_maybe_compressed(stem + ".dict", ".dz", dictPath);
    if (dictPath.empty())
        throw InputError(ifoFile, "", "has neither " + stem + ".dict nor " + stem + ".dict.dz beside it");

    const long long wordcount = ifo_number(ifo, "wordcount", ifoFile);
    const long long idxfilesize = ifo_number(ifo, "idxfilesize", ifoFile);
    const long long synwordcount = ifo_number(ifo, "synwordcount", ifoFile);

    Source source;
    source.meta.encoding = encoding.name();
    source.meta.name = ifo.get("bookname");
    source.meta.description = markup_to_text(ifo.get("description"));
    source.meta.url = ifo.get("website");
    source.meta.licence = ifo.get("copyright");
    if (source.meta.licence.empty())
        source.meta.licence = licence_paragraph(source.meta.description);
    if (!ifo.get("bookname").empty())
        source.description.push_back(ifo.get("bookname"));
    if (!ifo.get("description").empty())
        source.description.push_back(ifo.get("description"));

    std::vector<std::string> headwords;
    for (size_t at = 0, n = 1; at < idx.size(); n++) {
        const std::string place = "entry " + std::to_string(n);
        size_t nul = idx.find('\0', at);
        if (nul == std::string::npos || idx.size() - nul - 1 < (size_t)offsetBytes + 4)
            throw InputError(idxPath, place + " (byte " + std::to_string(at) + ")", "the entry is cut short");
        std::string headword = encoding.decode(std::string_view(idx).substr(at, nul - at), idxPath, place);
        uint64_t offset = big_endian(idx, nul + 1, offsetBytes);
        uint64_t size = big_endian(idx, nul + 1 + (size_t)offsetBytes, 4);
        at = nul + 1 + (size_t)offsetBytes + 4;
        if (offset > data.size() || size > data.size() - offset)
            throw InputError(idxPath, place + " (" + headword + ")",
                             "the entry points past the end of " + dictPath + " (bytes " +
                                 std::to_string(offset) + " to " + std::to_string(offset + size) + " of " +
                                 std::to_string(data.size()) + ")");
        const std::string dataPlace = "the data of " + place + " of " + idxPath;
        std::string_view item(data.data() + offset, size);
        Entry entry{headword, {}, idxPath + " " + place};
        auto take = [&](char type, std::string_view field) {
            if (!is_text_type(type)) {
                entry.notes.push_back(std::string("a field of type '") + type + "' (no text) left out");
                return;
            }
            std::string text = field_text(type, field, encoding, dictPath, dataPlace);
            if (!text.empty())
                entry.lines.push_back(std::move(text));
        };
        // Text fields but the entry's last end at a NUL; binary ones have their size first.
        auto next_field = [&](char type, bool last) {
            if (last) {
                take(type, item);
                item = {};
            } else if (type >= 'a' && type <= 'z') {
                size_t end = item.find('\0');
                if (end == std::string_view::npos)
                    throw InputError(dictPath, dataPlace, "a text field without its terminating NUL");
                take(type, item.substr(0, end));
                item.remove_prefix(end + 1);
            } else {
                if (item.size() < 4)
                    throw InputError(dictPath, dataPlace, "a binary field cut short");
                uint64_t n = big_endian(std::string(item.substr(0, 4)), 0, 4);
                if (n > item.size() - 4)
                    throw InputError(dictPath, dataPlace, "a binary field longer than the entry");
                take(type, item.substr(4, n));
                item.remove_prefix(4 + n);
            }
        };
        if (!types.empty()) {
            // The types are given once, in the .ifo; the last field runs to the entry's end.
            for (size_t k = 0; k < types.size(); k++)
                next_field(types[k], k + 1 == types.size());
        } else {
            // Each field has its type letter first; a last text field may lack its NUL.
            while (!item.empty()) {
                char type = item[0];
                item.remove_prefix(1);
                if (type >= 'a' && type <= 'z' && item.find('\0') == std::string_view::npos)
                    next_field(type, true);
                else
                    next_field(type, false);
            }
        }
        headwords.push_back(headword);
        source.entries.push_back(std::move(entry));
    }
    if (idxfilesize >= 0 && idxPath == stem + ".idx" && (unsigned long long)idxfilesize != idx.size())
        throw InputError(ifoFile, "idxfilesize", "says " + std::to_string(idxfilesize) + " bytes, but " + idxPath +
                                                     " has " + std::to_string(idx.size()));
    if (wordcount >= 0 && (size_t)wordcount != headwords.size())
        throw InputError(ifoFile, "wordcount", "says " + std::to_string(wordcount) + " entries, but " + idxPath +
                                                   " has " + std::to_string(headwords.size()));

    const std::string syn = read_maybe_compressed(stem + ".syn", ".gz", synPath);
    size_t synonyms = 0;
    for (size_t at = 0, n = 1; at < syn.size(); n++) {
        const std::string place = "entry " + std::to_string(n);
        size_t nul = syn.find('\0', at);
        if (nul == std::string::npos || syn.size() - nul - 1 < 4)
            throw InputError(synPath, place + " (byte " + std::to_string(at) + ")", "the entry is cut short");
        std::string word = encoding.decode(std::string_view(syn).substr(at, nul - at), synPath, place);
        uint64_t target = big_endian(syn, nul + 1, 4);
        at = nul + 5;
        if (target >= headwords.size())
            throw InputError(synPath, place + " (" + word + ")",
                             "names entry " + std::to_string(target) + " of " + idxPath + ", which has " +
                                 std::to_string(headwords.size()));
        // A synonym is a headword of the entry it names.
        source.entries[target].alsoUnder.push_back(std::move(word));
        synonyms++;
    }
    if (synwordcount >= 0 && (size_t)synwordcount != synonyms)
        throw InputError(ifoFile, "synwordcount", "says " + std::to_string(synwordcount) + " synonyms, but " + synPath +
                                                      " has " + std::to_string(synonyms));
    // The synonyms come after every entry they name, so the entries go out once all are read.
    std::vector<Entry> entries = std::move(source.entries);
    about = std::move(source);
    for (size_t k = 0; k < entries.size(); k++) {
        sink(std::move(entries[k]), k);
        entries[k] = Entry();
    }
}

Source read_stardict(const std::string &ifoPath, const std::string &encoding)
{
    return collect_entries([&](Source &about, const EntrySink &sink) { stream_stardict(ifoPath, encoding, about, sink); });
}

HeadwordGuess guess_stardict(const std::string &ifoPath, const std::string &)
{
    // The .idx's headwords: a NUL after each, then its offset and size.
    const std::string stem = strip_suffix(ifoPath, {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn"});
    const std::string ifoFile = stem + ".ifo";
    std::string idxPath;
    const std::string idx = read_maybe_compressed(stem + ".idx", ".gz", idxPath);
    const int offsetBytes = read_file(ifoFile).find("idxoffsetbits=64") != std::string::npos ? 8 : 4;
    HeadwordGuess guess;
    for (size_t at = 0; at < idx.size();) {
        const size_t nul = idx.find('\0', at);
        if (nul == std::string::npos)
            break;
        guess.entries++;
        guess.japanese += holds_japanese(std::string_view(idx).substr(at, nul - at));
        at = nul + 1 + (size_t)offsetBytes + 4;
    }
    return guess;
}

} // namespace yrconv
