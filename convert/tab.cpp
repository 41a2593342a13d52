// Tab files: headword, a tab and the definition, one entry a line, in
// UTF-8, as StarDict's tabfile reads them: "\n" in a definition is a line
// break and "\\" a backslash.
#include "encoding.h"
#include "source.h"

namespace yrconv {

namespace {

std::string unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

void stream_tab(const std::string &path, const std::string &encodingName, Source &source, const EntrySink &sink)
{
    std::string text = read_file(path);
    const TextEncoding encoding(encodingName);
    source = Source();
    uint64_t order = 0;
    source.meta.encoding = encoding.name();
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a byte order mark
    for_each_line(std::string_view(text).substr(start), [&](std::string_view line, size_t lineNo) {
        const std::string place = line_place(lineNo);
        const std::string decoded = encoding.decode(line, path, place);
        line = decoded;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            return;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            throw InputError(path, place, "no tab between the headword and the definition");
        sink(Entry{std::string(line.substr(0, tab)), {unescape(line.substr(tab + 1))}, path + " " + place}, order++);
    });
}

HeadwordGuess guess_tab(const std::string &path, const std::string &)
{
    // The bytes before each line's tab, as UTF-8 writes them.
    HeadwordGuess guess;
    for_each_line(read_file(path), [&](std::string_view line, size_t) {
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            return;
        guess.entries++;
        guess.japanese += holds_japanese(line.substr(0, line.find('\t')));
    });
    return guess;
}

} // namespace yrconv
