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
    // The plain file wins when both are there; the compressed one is then not opened.
    if (exists(path)) {
        used = path;
        return read_file(path);
    }
    if (exists(path + suffix)) {
        used = path + suffix;
        return gunzip(read_file(used), used);
    }
    // The empty name, not the empty result, says that nothing was found: a file may exist and hold
    // no bytes.
    used.clear();
    return {};
}

// The most significant byte comes first: 00 00 01 02 gives 258. The caller must have checked that
// the bytes lie within s. The unsigned char cast keeps a byte above 0x7F from being sign-extended
// over the bits already gathered.
uint64_t big_endian(const std::string &s, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | (unsigned char)s[at + (size_t)i];
    return v;
}

// The .ifo file's KEY=VALUE lines. get returns "" for a key that is missing, so a missing and an
// empty value are treated alike.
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

namespace {

// An entry of the .idx, as the data is read in the order of the offsets.
struct IdxEntry {
    uint64_t offset;
    uint32_t size;
    uint32_t headword; // its headword's first byte in the .idx
};

// The order in which the reader checks what it reads: each entry of the
// .idx, the .ifo's counts of it, each synonym, the count of those.
enum Check : uint64_t { kEntry = 0, kIdxSize = 1ull << 40, kWordCount = 2ull << 40, kSynonym = 3ull << 40, kSynCount = 4ull << 40 };

// The entry of the data item whose headword is headword, n its number: its
// fields as text (types, when not empty, the .ifo's sametypesequence).
Entry stardict_entry(std::string_view item, const std::string &types, std::string headword, size_t n,
                     const TextEncoding &encoding, const std::string &idxPath, const std::string &dictPath)
{
    const std::string place = "entry " + std::to_string(n);
    const std::string dataPlace = "the data of " + place + " of " + idxPath;
    Entry entry{std::move(headword), {}, idxPath + " " + place};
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
            uint64_t size = big_endian(std::string(item.substr(0, 4)), 0, 4);
            if (size > item.size() - 4)
                throw InputError(dictPath, dataPlace, "a binary field longer than the entry");
            take(type, item.substr(4, size));
            item.remove_prefix(4 + size);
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
    return entry;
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

    std::string idxPath, synPath;
    const std::string idx = read_maybe_compressed(stem + ".idx", ".gz", idxPath);
    if (idxPath.empty())
        throw InputError(ifoFile, "", "has neither " + stem + ".idx nor " + stem + ".idx.gz beside it");
    if (idx.size() >= UINT32_MAX)
        throw InputError(idxPath, "", "is larger than an index can be (4 GB)");
    std::string dictPath = stem + ".dict";
    const bool gzip = !exists(dictPath);
    if (gzip)
        dictPath += ".dz";
    if (!exists(dictPath))
        throw InputError(ifoFile, "", "has neither " + stem + ".dict nor " + stem + ".dict.dz beside it");
    DataStream stream(dictPath, gzip, false);

    // The .idx, each entry checked as far as it can be without the data;
    // the reading would stop at the first that is cut short.
    FirstFailure failure;
    std::vector<IdxEntry> entries;
    for (size_t at = 0, n = 1; at < idx.size(); n++) {
        const std::string place = "entry " + std::to_string(n);
        size_t nul = idx.find('\0', at);
        if (nul == std::string::npos || idx.size() - nul - 1 < (size_t)offsetBytes + 4) {
            failure.note(kEntry + n, std::make_exception_ptr(InputError(
                                         idxPath, place + " (byte " + std::to_string(at) + ")", "the entry is cut short")));
            break;
        }
        try {
            encoding.decode(std::string_view(idx).substr(at, nul - at), idxPath, place);
        } catch (const InputError &) {
            failure.note(kEntry + n, std::current_exception());
        }
        const uint64_t size = big_endian(idx, nul + 1 + (size_t)offsetBytes, 4);
        entries.push_back({big_endian(idx, nul + 1, offsetBytes), (uint32_t)size, (uint32_t)at});
        at = nul + 1 + (size_t)offsetBytes + 4;
    }

    // The synonyms, each a headword of the entry it names.
    std::string syn;
    std::vector<std::pair<uint32_t, std::string>> synonyms; // by entry, in the .syn's order
    if (!failure.error) {
        try {
            syn = read_maybe_compressed(stem + ".syn", ".gz", synPath);
        } catch (const InputError &) {
            failure.note(kSynonym, std::current_exception());
        }
        for (size_t at = 0, n = 1; at < syn.size(); n++) {
            const std::string place = "entry " + std::to_string(n);
            size_t nul = syn.find('\0', at);
            if (nul == std::string::npos || syn.size() - nul - 1 < 4) {
                failure.note(kSynonym + n, std::make_exception_ptr(InputError(
                                               synPath, place + " (byte " + std::to_string(at) + ")", "the entry is cut short")));
                break;
            }
            try {
                std::string word = encoding.decode(std::string_view(syn).substr(at, nul - at), synPath, place);
                uint64_t target = big_endian(syn, nul + 1, 4);
                if (target >= entries.size())
                    throw InputError(synPath, place + " (" + word + ")",
                                     "names entry " + std::to_string(target) + " of " + idxPath + ", which has " +
                                         std::to_string(entries.size()));
                synonyms.emplace_back((uint32_t)target, std::move(word));
            } catch (const InputError &) {
                failure.note(kSynonym + n, std::current_exception());
                break;
            }
            at = nul + 5;
        }
        std::stable_sort(synonyms.begin(), synonyms.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    // The entries in the order of their data, each once the data holds it.
    const std::vector<uint32_t> byOffset = offset_order(entries);
    std::vector<uint32_t> pastTheEnd;
    for (uint32_t k : byOffset) {
        const IdxEntry &e = entries[k];
        const size_t n = (size_t)k + 1;
        if (kEntry + n >= failure.place)
            continue; // the reading stops before it
        std::string_view item;
        if (!stream.bytes(e.offset, e.size, item)) {
            pastTheEnd.push_back(k);
            continue;
        }
        try {
            const size_t nul = idx.find('\0', e.headword);
            Entry entry = stardict_entry(item, types, encoding.decode(std::string_view(idx).substr(e.headword, nul - e.headword), idxPath, ""),
                                         n, encoding, idxPath, dictPath);
            auto synonym = std::lower_bound(synonyms.begin(), synonyms.end(), k,
                                            [](const auto &s, uint32_t target) { return s.first < target; });
            for (; synonym != synonyms.end() && synonym->first == k; ++synonym)
                entry.alsoUnder.push_back(synonym->second);
            sink(std::move(entry), k);
        } catch (const InputError &) {
            failure.note(kEntry + n, std::current_exception());
        }
    }
    stream.finish(); // the rest is read for gzip's check of its length and CRC
    for (uint32_t k : pastTheEnd) {
        const IdxEntry &e = entries[k];
        const size_t nul = idx.find('\0', e.headword);
        failure.note(kEntry + k + 1,
                     std::make_exception_ptr(InputError(
                         idxPath, "entry " + std::to_string(k + 1) + " (" + encoding.decode(std::string_view(idx).substr(e.headword, nul - e.headword), idxPath, "") + ")",
                         "the entry points past the end of " + dictPath + " (bytes " + std::to_string(e.offset) + " to " +
                             std::to_string(e.offset + e.size) + " of " + std::to_string(stream.size()) + ")")));
    }
    const long long wordcount = ifo_number(ifo, "wordcount", ifoFile);
    const long long idxfilesize = ifo_number(ifo, "idxfilesize", ifoFile);
    const long long synwordcount = ifo_number(ifo, "synwordcount", ifoFile);
    if (idxfilesize >= 0 && idxPath == stem + ".idx" && (unsigned long long)idxfilesize != idx.size())
        failure.note(kIdxSize, std::make_exception_ptr(InputError(ifoFile, "idxfilesize",
                                                                  "says " + std::to_string(idxfilesize) + " bytes, but " +
                                                                      idxPath + " has " + std::to_string(idx.size()))));
    if (wordcount >= 0 && (size_t)wordcount != entries.size())
        failure.note(kWordCount, std::make_exception_ptr(InputError(ifoFile, "wordcount",
                                                                    "says " + std::to_string(wordcount) + " entries, but " +
                                                                        idxPath + " has " + std::to_string(entries.size()))));
    if (synwordcount >= 0 && (size_t)synwordcount != synonyms.size())
        failure.note(kSynCount, std::make_exception_ptr(InputError(ifoFile, "synwordcount",
                                                                   "says " + std::to_string(synwordcount) + " synonyms, but " +
                                                                       synPath + " has " + std::to_string(synonyms.size()))));
    failure.rethrow();

    about = Source();
    about.meta.encoding = encoding.name();
    about.meta.name = ifo.get("bookname");
    about.meta.description = markup_to_text(ifo.get("description"));
    about.meta.url = ifo.get("website");
    about.meta.licence = ifo.get("copyright");
    if (about.meta.licence.empty())
        about.meta.licence = licence_paragraph(about.meta.description);
    if (!ifo.get("bookname").empty())
        about.description.push_back(ifo.get("bookname"));
    if (!ifo.get("description").empty())
        about.description.push_back(ifo.get("description"));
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
