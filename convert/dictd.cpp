// dictd databases: NAME.index (headword, offset and length in base 64, one
// entry a line) with NAME.dict or NAME.dict.dz (dictzip, which is gzip).
#include <sys/stat.h>

#include <unicode/uchar.h>

#include "encoding.h"
#include "source.h"
#include "translit.h"

namespace yrconv {

namespace {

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
    if (digits.empty() || digits.size() > 10)
        return false;
    value = 0;
    for (char c : digits) {
        size_t d = alphabet.find(c);
        if (d == std::string_view::npos)
            return false;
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

// The letters and digits of UTF-8 text, lower-cased and without accents
// where Shift-JIS has none: what dictd's index keeps of a headword, so that
// a written form and its key can be matched.
std::u32string letters(std::string_view utf8)
{
    std::u32string out;
    size_t ascii = 0;
    while (ascii < utf8.size() && (unsigned char)utf8[ascii] < 0x80)
        ascii++;
    if (ascii == utf8.size()) { // the common case, without a transliteration
        for (char c : utf8)
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out += (char32_t)c;
            else if (c >= 'A' && c <= 'Z')
                out += (char32_t)(c + 32);
        return out;
    }
    const std::string plain = transliterated_for_cp932(utf8);
    std::string_view text = plain;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + n > text.size())
            break;
        UChar32 cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; k++)
            cp = cp << 6 | ((unsigned char)text[i + k] & 0x3F);
        if (u_isalnum(cp))
            out += (char32_t)u_tolower(cp);
        i += n;
    }
    return out;
}

std::string trimmed(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// letters(text) == want, without the transliteration of a text whose
// letters before its first non-ASCII character already differ: those are
// written as they are (all but the last, which a combining mark after it
// may change).
bool same_letters(std::string_view text, const std::u32string &want)
{
    size_t k = 0, i = 0;
    while (i < text.size() && (unsigned char)text[i] < 0x80)
        i++;
    const size_t plain = i == text.size() ? i : i > 0 ? i - 1 : 0;
    for (size_t at = 0; at < plain; at++) {
        char c = text[at];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (k == want.size() || want[k] != (char32_t)c)
                return false;
            k++;
        }
    }
    return i == text.size() ? k == want.size() : letters(text) == want;
}

// The headword as the article writes it: one of its first lines, or the
// start of one before a pronunciation, part of speech or note ("Abfallen
// /ˈapfalən/ <neut>", "Actinia \\Ac*tin\"i*a\\, n."), or one of the forms a
// line lists ("葦船 /.../, あしぶね /.../"), whose letters are the key's.
// "" when none is.
std::string written_headword(std::string_view key, std::string_view body)
{
    const std::u32string want = letters(key);
    if (want.empty())
        return "";
    size_t start = 0;
    for (int line = 0; line < 3 && start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string text = trimmed(body.substr(start, end - start));
        start = end + 1;
        if (text.empty())
            continue;
        line++;
        std::vector<std::string> pieces = {text};
        for (size_t from = 0, comma; (comma = text.find(", ", from)) != std::string::npos; from = comma + 2)
            pieces.push_back(trimmed(text.substr(from, comma - from))), pieces.push_back(trimmed(text.substr(comma + 2)));
        for (const std::string &piece : pieces) {
            size_t cut = piece.size();
            for (const char *mark : {" /", " \\", " <", " [", " (", "\t"})
                cut = std::min(cut, piece.find(mark));
            std::vector<std::string> candidates = {piece, trimmed(piece.substr(0, cut))};
            // Its first words: "café \"quoted\" ..." writes café.
            for (size_t space = piece.find(' '), n = 0; space != std::string::npos && n < 6; space = piece.find(' ', space + 1), n++)
                candidates.push_back(trimmed(piece.substr(0, space)));
            // One far longer than the key is not its written form (and not worth
            // a transliteration); gcide's pronunciations (Ab*bre"vi*ate between
            // backslashes) and cross references ({Abased}) are never headwords.
            for (const std::string &candidate : candidates)
                if (!candidate.empty() && candidate.size() <= 4 * key.size() + 16 &&
                    candidate.find_first_of("\\*{}") == std::string::npos && same_letters(candidate, want))
                    return candidate;
        }
    }
    return "";
}

// The written form without its hyphens and apostrophes ("T-shirt" -> "Tshirt").
std::string without_joiners(const std::string &word)
{
    std::string out;
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] == '-' || word[i] == '\'')
            continue;
        if (word.compare(i, 3, "\xE2\x80\x99") == 0) { // ’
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

void stream_dictd(const std::string &indexPath, const std::string &encodingName, Source &source, const EntrySink &sink)
{
    const std::string stem = strip_suffix(indexPath, {".index", ".dict.dz", ".dict"});
    const std::string index = stem + ".index";
    std::string dataPath = stem + ".dict";
    std::string data;
    if (exists(dataPath)) {
        data = read_file(dataPath);
    } else if (exists(dataPath + ".dz")) {
        dataPath += ".dz";
        data = gunzip(read_file(dataPath), dataPath);
    } else {
        throw InputError(index, "", "has neither " + stem + ".dict nor " + stem + ".dict.dz beside it");
    }
    const std::string text = read_file(index);

    // The database says it is UTF-8 with an entry of that name; without one,
    // its bytes tell (dictd's older databases are Latin-1).
    const bool saysUtf8 = text.find("\n00databaseutf8\t") != std::string::npos ||
                          text.find("\n00-database-utf8\t") != std::string::npos ||
                          text.rfind("00databaseutf8\t", 0) == 0 || text.rfind("00-database-utf8\t", 0) == 0;
    TextEncoding encoding = !encodingName.empty() ? TextEncoding(encodingName, !TextEncoding(encodingName).is_utf8())
                            : saysUtf8           ? TextEncoding("UTF-8")
                                                 : encoding_of_bytes(data);

    source = Source();
    source.meta.encoding = encoding.name();
    uint64_t order = 0;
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
        if (offset > data.size() || length > data.size() - offset)
            throw InputError(index, place,
                             "the entry points past the end of " + dataPath + " (bytes " +
                                 std::to_string(offset) + " to " + std::to_string(offset + length) +
                                 " of " + std::to_string(data.size()) + ")");
        const std::string key = encoding.decode(fields[0], index, place);
        std::string body = encoding.decode(std::string_view(data).substr(offset, length), dataPath,
                                           "the entry of " + place + " of " + index + " (bytes " +
                                               std::to_string(offset) + " on)");
        if (is_database_entry(fields[0])) {
            const std::string name(fields[0]);
            const std::string what = name.substr(name[2] == '-' ? 12 : 10);
            const std::string value = database_text(body);
            if (what == "short" || what == "url" || what == "info")
                source.description.push_back(value);
            if (what == "short")
                source.meta.name = trimmed(value.substr(0, value.find('\n')));
            else if (what == "url")
                source.meta.url = trimmed(value.substr(0, value.find('\n')));
            else if (what == "info") {
                source.meta.description = value;
                source.meta.licence = licence_paragraph(value);
            }
            return;
        }
        // A fourth field is the headword as written, where the first is the form that is searched.
        std::string headword = fields.size() == 4 ? encoding.decode(fields[3], index, place) : written_headword(key, body);
        if (headword.empty())
            headword = key;
        Entry entry{std::move(headword), {std::move(body)}, index + " " + place};
        for (const std::string &other : {key, without_joiners(entry.headword)})
            if (other != entry.headword && (entry.alsoUnder.empty() || entry.alsoUnder[0] != other))
                entry.alsoUnder.push_back(other);
        sink(std::move(entry), order++);
    });
}

Source read_dictd(const std::string &indexPath, const std::string &encoding)
{
    return collect_entries([&](Source &about, const EntrySink &sink) { stream_dictd(indexPath, encoding, about, sink); });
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
        std::vector<std::string_view> fields = split_tabs(line);
        if (fields.size() < 3 || is_database_entry(fields[0]))
            return;
        std::string_view headword = fields.size() == 4 && !fields[3].empty() ? fields[3] : fields[0];
        guess.entries++;
        try {
            guess.japanese += holds_japanese(decode ? encoding.decode(headword, "", "") : std::string(headword));
        } catch (const InputError &) {
        }
    });
    return guess;
}

} // namespace yrconv
