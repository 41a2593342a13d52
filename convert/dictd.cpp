// dictd databases: NAME.index (headword, offset and length in base 64, one
// entry a line) with NAME.dict or NAME.dict.dz (dictzip, which is gzip).
#include <algorithm>
#include <exception>

#include <sys/stat.h>

#include "encoding.h"
#include "source.h"
#include "written_headword.h"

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
    if (digits.empty() || digits.size() > 10)
        return false;
    value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= 'A' && c <= 'Z')
            d = (unsigned)(c - 'A');
        else if (c >= 'a' && c <= 'z')
            d = (unsigned)(c - 'a') + 26;
        else if (c >= '0' && c <= '9')
            d = (unsigned)(c - '0') + 52;
        else if (c == '+' || c == '/')
            d = c == '+' ? 62 : 63;
        else
            return false;
        value = value << 6 | d;
    }
    return true;
}

// The fields of an index line between its tabs: the first four in fields,
// and how many there are.
size_t split_tabs(std::string_view line, std::string_view (&fields)[4])
{
    size_t n = 0;
    for (size_t start = 0;; n++) {
        const size_t tab = line.find('\t', start);
        if (n < 4)
            fields[n] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos)
            return n + 1;
        start = tab + 1;
    }
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The database's own entries; their text describes the dictionary.
bool is_database_entry(std::string_view headword)
{
    return starts_with(headword, "00database") || starts_with(headword, "00-database-");
}

// The written form without the parentheses around it ("(TM)", "(押す)"):
// what is typed.
std::string_view without_parentheses(std::string_view word)
{
    if (word.size() > 2 && word.front() == '(' && word.back() == ')' && word.find('(', 1) == std::string_view::npos &&
        word.find(')') == word.size() - 1)
        return trimmed_view(word.substr(1, word.size() - 2));
    return word;
}

// The written form without an ellipsis that ends it ("für den Fall, dass
// …"): the phrase as it is typed.
std::string_view without_ellipsis(std::string_view word)
{
    for (std::string_view end : {std::string_view(" \xE2\x80\xA6"), std::string_view(" ...")}) // " …"
        if (word.size() > end.size() && word.substr(word.size() - end.size()) == end)
            return trimmed_view(word.substr(0, word.size() - end.size()));
    return word;
}

const std::string_view kRightQuote = "\xE2\x80\x99"; // ’, an apostrophe as typeset

// Whether word may hold a hyphen or an apostrophe: false only where
// without_joiners(word) is word (the first byte of ’ is taken for one).
bool has_joiners(std::string_view word)
{
    for (char c : word)
        if (c == '-' || c == '\'' || c == kRightQuote[0])
            return true;
    return false;
}

// The written form without its hyphens and apostrophes ("T-shirt" -> "Tshirt").
std::string without_joiners(std::string_view word)
{
    std::string out;
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] == '-' || word[i] == '\'')
            continue;
        if (word.substr(i, 3) == kRightQuote) {
            i += 2;
            continue;
        }
        out += word[i];
    }
    return out;
}

// The text of a database entry without the line that repeats its name.
std::string database_text(const std::string &body)
{
    size_t firstEnd = body.find('\n');
    if (firstEnd != std::string::npos && body.compare(0, 12, "00-database-") == 0)
        return body.substr(firstEnd + 1);
    return body;
}

} // namespace

std::string licence_paragraph(const std::string &text)
{
    size_t at = std::string::npos;
    for (const char *word : {"Licen", "licen", "LICEN", "Copyright", "copyright"})
        at = std::min(at, text.find(word));
    if (at == std::string::npos)
        return "";
    size_t start = text.rfind("\n\n", at);
    start = start == std::string::npos ? 0 : start + 2;
    size_t end = text.find("\n\n", at);
    std::string out;
    for (char c : text.substr(start, end == std::string::npos ? std::string::npos : end - start)) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

namespace {

// An entry of the index, as the data is read in the order of the offsets.
struct IndexLine {
    uint64_t offset;
    uint32_t length;
    uint32_t start; // its first byte in the index
};

// The line of text that begins at start, without its end.
std::string_view line_at(std::string_view text, size_t start)
{
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The database's own entries, which the description is made of in the order of the index.
struct DatabaseEntry {
    uint32_t lineNo;
    std::string what, value;
};

} // namespace

void stream_dictd(const std::string &indexPath, const std::string &encodingName, Source &source, const EntrySink &sink)
{
    const std::string stem = strip_suffix(indexPath, {".index", ".dict.dz", ".dict"});
    const std::string index = stem + ".index";
    std::string dataPath = stem + ".dict";
    bool gzip = false;
    if (!exists(dataPath)) {
        if (!exists(dataPath + ".dz"))
            throw InputError(index, "", "has neither " + stem + ".dict nor " + stem + ".dict.dz beside it");
        dataPath += ".dz";
        gzip = true;
    }
    // The index, each line checked as far as it can be without the data;
    // the reading would stop at the first line that is not an entry. Of
    // each line only its headword and written form are kept, in fields.
    FirstFailure failure;
    std::vector<IndexLine> lines;
    std::string fields; // each entry's "KEY\n" or "KEY\tWRITTEN\n"
    struct stat indexStatus;
    if (stat(index.c_str(), &indexStatus) == 0) {
        // Room for as many lines as the index could hold ("k\tA\tA\n"); the
        // pages that they do not fill take no memory.
        lines.reserve((size_t)indexStatus.st_size / 6 + 1);
        fields.reserve((size_t)indexStatus.st_size);
    }
    std::vector<std::pair<uint32_t, uint64_t>> longer; // the lengths of 4 GB and more
    // Each entry's line number and its number among the entries that are
    // not the database's own, from the few lines that are neither: the
    // entries that follow empty lines, and the database's entries.
    std::vector<uint32_t> afterEmpty, databases;
    auto line_no = [&](uint32_t k) {
        return k + 1 + (uint32_t)(std::upper_bound(afterEmpty.begin(), afterEmpty.end(), k) - afterEmpty.begin());
    };
    auto is_own = [&](uint32_t k) { return std::binary_search(databases.begin(), databases.end(), k); };
    auto order_of = [&](uint32_t k) {
        return k - (uint32_t)(std::lower_bound(databases.begin(), databases.end(), k) - databases.begin());
    };
    // The database says it is UTF-8 with an entry of that name (on any
    // line); without one, its bytes tell (dictd's older databases are
    // Latin-1): the data is taken for UTF-8 while it reads as UTF-8, and
    // read again as Latin-1 when a later byte does not.
    bool saysUtf8 = false;
    for_each_file_line(index, [&](std::string_view line, size_t lineNo) {
        saysUtf8 = saysUtf8 || starts_with(line, "00databaseutf8\t") || starts_with(line, "00-database-utf8\t");
        if (failure.error)
            return;
        if (line.empty()) {
            afterEmpty.push_back((uint32_t)lines.size());
            return;
        }
        std::string_view parts[4];
        const size_t count = split_tabs(line, parts);
        uint64_t offset = 0, length = 0; // used only once decoded; set for the optimiser, which cannot see that
        if (count != 3 && count != 4)
            failure.note((uint32_t)lineNo, std::make_exception_ptr(InputError(
                                               index, line_place(lineNo), "not a headword, an offset and a length separated by tabs")));
        else if (!decode_number(parts[1], offset) || !decode_number(parts[2], length))
            failure.note((uint32_t)lineNo, std::make_exception_ptr(InputError(index, line_place(lineNo),
                                                                              "the offset or length is not a dictd number")));
        else if (fields.size() + line.size() >= UINT32_MAX)
            failure.note((uint32_t)lineNo,
                         std::make_exception_ptr(InputError(index, line_place(lineNo), "the index is too large (4 GB)")));
        if (failure.error)
            return;
        if (is_database_entry(parts[0]))
            databases.push_back((uint32_t)lines.size());
        if (length >= UINT32_MAX) // past the end of any data this reads
            longer.emplace_back((uint32_t)lines.size(), length);
        lines.push_back({offset, (uint32_t)std::min<uint64_t>(length, UINT32_MAX), (uint32_t)fields.size()});
        fields.append(parts[0]);
        if (count == 4)
            fields.append("\t").append(parts[3]);
        fields += '\n';
    });

    const bool known = !encodingName.empty() || saysUtf8;
    DataStream stream(dataPath, gzip, !known);
    if (!known) // the first bytes that are not UTF-8 are most often near the start
        stream.read_ahead(4u << 20);
    TextEncoding encoding = !encodingName.empty() ? TextEncoding(encodingName, !TextEncoding(encodingName).is_utf8())
                            : saysUtf8 || stream.utf8() ? TextEncoding("UTF-8")
                                                        : TextEncoding("CP1252", true);
    const bool mayChange = !known && stream.utf8() && !stream.ended();

    // The entries in the order of their data, each once the data holds it.
    const std::vector<uint32_t> byOffset = offset_order(lines);
    // Their index lines put in that order, gone through from the first to
    // the last where they were read all over: in place, a cycle of the
    // order at a time (position n takes the line byOffset[n]).
    std::vector<IndexLine> &ordered = lines;
    {
        std::vector<bool> placed(ordered.size());
        for (size_t n = 0; n < ordered.size(); n++) {
            if (placed[n])
                continue;
            const IndexLine first = ordered[n];
            for (size_t to = n;;) {
                placed[to] = true;
                const size_t from = byOffset[to];
                if (from == n) {
                    ordered[to] = first;
                    break;
                }
                ordered[to] = ordered[from];
                to = from;
            }
        }
    }
    std::vector<DatabaseEntry> own;
    std::vector<size_t> pastTheEnd; // the positions in ordered of entries past the data's end
    // The keys of an article share its text (the Japanese FreeDicts index
    // most under two or more), which offset_order puts together: it is
    // decoded once for them all.
    std::string article;
    WrittenHeadwordSearch writtenHeadwords;
    const IndexLine *decoded = nullptr; // the entry whose data article holds
    // One entry given to the sink each time, its strings' room kept where
    // the sink leaves them; each of its fields is set anew.
    Entry entry{{}, {""}, {}};
    for (size_t n = 0; n < byOffset.size(); n++) {
        const uint32_t k = byOffset[n];
        const IndexLine &at = ordered[n];
        const uint32_t lineNo = line_no(k);
        if (lineNo >= failure.place)
            continue; // the reading stops before it
        std::string_view bytes;
        const bool there = stream.bytes(at.offset, at.length, bytes);
        if (mayChange && !stream.utf8())
            throw ReadAgain{"CP1252"};
        if (!there) {
            pastTheEnd.push_back(n);
            continue;
        }
        // The fields are in the index's order, not the data's: those of an
        // entry a few ahead are fetched while this one is read.
        if (n + 8 < ordered.size())
            __builtin_prefetch(fields.data() + ordered[n + 8].start);
        std::string_view parts[4];
        const size_t count = split_tabs(line_at(fields, at.start), parts);
        try {
            std::string key;
            std::string fault = encoding.decode_to(parts[0], key);
            if (!fault.empty())
                throw InputError(index, line_place(lineNo), fault);
            if (!decoded || decoded->offset != at.offset || decoded->length != at.length) {
                decoded = nullptr;
                fault = encoding.decode_to(bytes, article);
                if (!fault.empty())
                    throw InputError(dataPath,
                                     "the entry of " + line_place(lineNo) + " of " + index + " (bytes " +
                                         std::to_string(at.offset) + " on)",
                                     fault);
                decoded = &at;
            }
            const bool shared =
                n + 1 < ordered.size() && ordered[n + 1].offset == at.offset && ordered[n + 1].length == at.length;
            if (is_own(k)) {
                const std::string name(parts[0]);
                own.push_back({lineNo, name.substr(name[2] == '-' ? 12 : 10), database_text(article)});
                continue;
            }
            // A fourth field is the headword as written, where the first is the form that is searched.
            std::string headword;
            if (count == 2)
                headword = encoding.decode(parts[1], index, line_place(lineNo));
            else
                headword = writtenHeadwords.find(key, article);
            entry.place.assign(index).append(" line ").append(std::to_string(lineNo)); // the index and line_place(lineNo)
            entry.notes.clear();
            entry.alsoUnder.clear();
            // The searched key is the first of the other spellings, where it is one.
            if (headword.empty()) {
                entry.headword = std::move(key);
            } else {
                entry.headword = std::move(headword);
                if (!key.empty() && key != entry.headword)
                    entry.alsoUnder.push_back(std::move(key));
            }
            entry.lines.resize(1);
            if (shared) {
                entry.lines[0].assign(article);
            } else {
                entry.lines[0].swap(article); // article keeps the room of the text before
                decoded = nullptr;
            }
            // The other spellings that are typed, each once.
            auto also = [&entry](std::string_view other) {
                if (!other.empty() && other != entry.headword &&
                    std::find(entry.alsoUnder.begin(), entry.alsoUnder.end(), other) == entry.alsoUnder.end())
                    entry.alsoUnder.emplace_back(other);
            };
            if (has_joiners(entry.headword))
                also(without_joiners(entry.headword));
            also(without_ellipsis(entry.headword));
            also(without_parentheses(entry.headword));
            sink(std::move(entry), order_of(k));
        } catch (const InputError &) {
            failure.note(lineNo, std::current_exception());
        }
    }
    stream.finish(); // the rest is read for its check (gzip's length and CRC, the bytes' encoding)
    if (mayChange && !stream.utf8())
        throw ReadAgain{"CP1252"};
    for (size_t n : pastTheEnd) {
        const uint32_t k = byOffset[n];
        const IndexLine &at = ordered[n];
        const uint32_t lineNo = line_no(k);
        if (lineNo >= failure.place)
            continue;
        uint64_t length = at.length; // as the index writes it, which may be more than at.length holds
        for (const auto &l : longer)
            if (l.first == k)
                length = l.second;
        failure.note(lineNo, std::make_exception_ptr(InputError(
                                    index, line_place(lineNo),
                                    "the entry points past the end of " + dataPath + " (bytes " + std::to_string(at.offset) +
                                        " to " + std::to_string(at.offset + length) + " of " +
                                        std::to_string(stream.size()) + ")")));
    }
    failure.rethrow();

    source = Source();
    source.meta.encoding = encoding.name();
    std::sort(own.begin(), own.end(), [](const DatabaseEntry &a, const DatabaseEntry &b) { return a.lineNo < b.lineNo; });
    for (const DatabaseEntry &e : own) {
        if (e.what == "short" || e.what == "url" || e.what == "info")
            source.description.push_back(e.value);
        if (e.what == "short")
            source.meta.name = trimmed(e.value.substr(0, e.value.find('\n')));
        else if (e.what == "url")
            source.meta.url = trimmed(e.value.substr(0, e.value.find('\n')));
        else if (e.what == "info") {
            source.meta.description = e.value;
            source.meta.licence = licence_paragraph(e.value);
        }
    }
}

HeadwordGuess guess_dictd(const std::string &indexPath, const std::string &encodingName)
{
    const std::string text = read_file(strip_suffix(indexPath, {".index", ".dict.dz", ".dict"}) + ".index");
    // Headwords in another encoding than UTF-8 are read as it says; without
    // one, a byte of Latin-1 is no Japanese.
    const bool decode = !encodingName.empty() && !TextEncoding(encodingName).is_utf8();
    const TextEncoding encoding(decode ? encodingName : "UTF-8");
    HeadwordGuess guess;
    for_each_line(text, [&](std::string_view line, size_t) {
        std::string_view fields[4];
        const size_t count = split_tabs(line, fields);
        if (count < 3 || is_database_entry(fields[0]))
            return;
        std::string_view headword = count == 4 && !fields[3].empty() ? fields[3] : fields[0];
        guess.entries++;
        try {
            guess.japanese += holds_japanese(decode ? encoding.decode(headword, "", "") : std::string(headword));
        } catch (const InputError &) {
        }
    });
    return guess;
}

} // namespace yrconv
