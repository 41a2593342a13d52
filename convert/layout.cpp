// Joining, converting, cutting and laying out the lines.
#include "layout.h"

#include <algorithm>
#include <cstdio>

#include "encoding.h"
#include "markup.h"
#include "sjis_text.h"
#include "translit.h"
#include "wstr.h"
#include "yrdic_engine.h"

namespace yrconv {

namespace {

// Control characters would end or split a line.
bool is_control(unsigned char u, bool keepTabs) { return (u < 0x20 && !(keepTabs && u == '\t')) || u == 0x7F; }

// Each control character becomes a space (noted).
std::string without_controls(std::string_view s, std::vector<std::string> &notes, bool keepTabs)
{
    std::string out(s);
    for (char &c : out) {
        unsigned char u = (unsigned char)c;
        if (is_control(u, keepTabs)) {
            char note[64];
            snprintf(note, sizeof note, "control character U+%04X written as a space", u);
            if (std::find(notes.begin(), notes.end(), note) == notes.end())
                notes.push_back(note);
            c = ' ';
        }
    }
    return out;
}

// s without its control characters (each noted, as without_controls does) and trimmed.
std::string clean_field(std::string_view s, std::vector<std::string> &notes, bool keepTabs)
{
    for (unsigned char u : s)
        if (is_control(u, keepTabs))
            return trimmed(without_controls(s, notes, keepTabs));
    return trimmed(s);
}

// The lines of a definition, each trimmed, the empty ones left out, joined
// with " / ". A line ends at CR or LF (an empty line between the two of CR
// LF is left out as any other).
std::string join_definition(const std::vector<std::string> &lines, std::vector<std::string> &notes)
{
    std::string joined;
    size_t total = 0;
    for (const std::string &text : lines)
        total += text.size();
    joined.reserve(total + 16);
    for (const std::string &text : lines) {
        const size_t size = text.size();
        for (size_t start = 0; start <= size;) {
            size_t end = start;
            bool controls = false;
            for (; end < size; end++) {
                const unsigned char u = (unsigned char)text[end];
                if (u < 0x20 || u == 0x7F) {
                    if (u == '\n' || u == '\r')
                        break;
                    controls = controls || u != '\t';
                }
            }
            const std::string_view line = std::string_view(text).substr(start, end - start);
            std::string clean;
            if (controls)
                clean = without_controls(line, notes, true);
            const std::string_view piece = trimmed_view(controls ? std::string_view(clean) : line);
            if (!piece.empty()) {
                if (!joined.empty())
                    joined += " / ";
                joined += piece;
            }
            start = end + 1;
        }
    }
    return joined;
}

// Cuts a line that the builder would read in pieces, between characters.
void cut_to_limit(OutLine &line)
{
    if (line.text.size() <= kMaxLineBytes)
        return;
    size_t keep = 0;
    while (keep < line.text.size()) {
        size_t step = is_sjis_lead((unsigned char)line.text[keep]) && keep + 1 < line.text.size() ? 2 : 1;
        if (keep + step > kMaxLineBytes)
            break;
        keep += step;
    }
    line.cut = true;
    line.notes.push_back("cut from " + std::to_string(line.text.size()) + " to " + std::to_string(keep) +
                         " bytes, the longest line that a dictionary holds");
    line.text.resize(keep);
}

OutLine make_line(std::string text, const std::string &place, std::vector<std::string> notes, const Sjis &counts)
{
    OutLine line{std::move(text), place, std::move(notes), counts.unmappable, counts.transliterated};
    cut_to_limit(line);
    return line;
}

// Whether two headwords are one under the type's comparison once written
// in Shift-JIS: ASCII case ignored but in types F and P.
bool same_headword(int type, const std::string &a, const std::string &b)
{
    if (is_ascii(a) && is_ascii(b)) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++) {
            char x = a[i], y = b[i];
            if (type != 'F' && type != 'P') {
                x = x >= 'A' && x <= 'Z' ? (char)(x + 32) : x;
                y = y >= 'A' && y <= 'Z' ? (char)(y + 32) : y;
            }
            if (x != y)
                return false;
        }
        return true;
    }
    std::string x = transliterated_for_cp932(a), y = transliterated_for_cp932(b);
    if (type != 'F' && type != 'P')
        for (std::string *s : {&x, &y})
            for (char &c : *s)
                if (c >= 'A' && c <= 'Z')
                    c = (char)(c + 32);
    return x == y;
}

// The places where a line of prefix and definition bytes from start on may
// end: the start of each whole Shift-JIS character, up to limit bytes on.
std::vector<size_t> char_starts(const std::string &text, size_t start, size_t limit)
{
    std::vector<size_t> starts;
    for (size_t at = start; at <= text.size() && at - start <= limit;) {
        starts.push_back(at);
        at += is_sjis_lead((unsigned char)text[at]) && at + 1 < text.size() ? 2 : 1;
    }
    return starts;
}

// The entry's lines: one, or, when the definition is longer than a line
// holds, lines of the same headword field, each but the last exactly full
// (kMaxLineBytes or one byte less, which tells the engine that the next line
// continues it) and none of the later ones beginning with a space, which
// the engine skips; the definitions of the lines joined in order are the
// definition itself. The last line is never full, so that an entry of the
// same headword after it stays an entry of its own (a definition that
// would end a line exactly full ends on one more, empty, line).
void write_entry(Converted &out, int type, const std::string &headword, const Sjis &def, const std::string &place,
                 std::vector<std::string> notes, bool first)
{
    Sjis head = to_sjis(headword, notes);
    std::string prefix;
    if (type == 'E' || type == 'F') {
        // A headword ends at its first ':', ',' or ';': one at its start
        // (":-)", a „ written as ",,") would leave it empty, unfindable.
        const size_t start = head.text.find_first_not_of(":,; ");
        if (start && start != std::string::npos) {
            notes.push_back("the ':', ',' or ';' that began the headword left out: a headword of type " +
                            std::string(1, (char)type) + " ends at the first");
            head.text.erase(0, start);
        }
        if (first && headword.find(':') != std::string::npos)
            notes.push_back("the headword holds ':', which ends a headword of type " + std::string(1, (char)type));
        // Right after the mark, '-' or a digit would make the line a comment.
        const bool guard = head.text[0] == '-' || (head.text[0] >= '0' && head.text[0] <= '9');
        prefix = "\x81\xA1" /* ■ */ + std::string(guard ? " " : "") + head.text + " : ";
    } else if (type == 'S' || type == 'T') {
        if (first && type == 'S' && headword.find(' ') != std::string::npos)
            notes.push_back("the headword holds a space, which ends a headword of type S");
        prefix = head.text + (type == 'S' ? " " : "\t");
    }
    out.entries++;
    const Sjis counts{"", head.unmappable + (first ? def.unmappable : 0),
                      head.transliterated + (first ? def.transliterated : 0)};
    const size_t room = type == 'P' ? kMaxLineBytes : kMaxLineBytes > prefix.size() + 16 ? kMaxLineBytes - prefix.size() : 0;
    // What a last line holds: a line of full length would continue.
    const size_t last = room ? room - (kMaxLineBytes + 1 - YRDIC_FULL_LINE) : 0;
    if (!room || def.text.size() <= last) {
        // One line: the common case, without a copy of the definition.
        if (type == 'P') {
            out.lines.push_back(make_line(head.text, place, std::move(notes), counts));
            out.lines.push_back(make_line(def.text, place, {}, Sjis{}));
        } else {
            prefix += def.text;
            out.lines.push_back(make_line(std::move(prefix), place, std::move(notes), counts));
        }
        return;
    }
    std::string text = def.text;
    size_t start = 0, parts = 0;
    while (room && text.size() - start > last) {
        size_t end = 0;
        for (size_t at : char_starts(text, start, room))
            if (at - start + 1 >= room && text[at] != ' ')
                end = at;
        if (!end) {
            // A run of spaces where the line must end: the engine would skip
            // what begins the next line, so the run loses a space.
            std::vector<size_t> ends = char_starts(text, start, room);
            text.erase(ends.back(), 1);
            notes.push_back("a space of a run of spaces left out where the entry continues on the next line");
            continue;
        }
        const std::string part = text.substr(start, end - start);
        if (type == 'P') {
            out.lines.push_back(make_line(head.text, place, parts ? std::vector<std::string>() : notes, parts ? Sjis{} : counts));
            out.lines.push_back(make_line(part, place, {}, Sjis{}));
        } else {
            out.lines.push_back(make_line(prefix + part, place, parts ? std::vector<std::string>() : notes, parts ? Sjis{} : counts));
        }
        parts++;
        start = end;
    }
    if (parts)
        out.lines[out.lines.size() - (type == 'P' ? 2 * parts : parts)].notes.push_back(
            "continued on " + std::to_string(parts) + (parts == 1 ? " more line" : " more lines") + ", the longest a dictionary holds being " +
            std::to_string(kMaxLineBytes) + " bytes");
    if (type == 'P') {
        out.lines.push_back(make_line(head.text, place, parts ? std::vector<std::string>() : notes, parts ? Sjis{} : counts));
        out.lines.push_back(make_line(text.substr(start), place, {}, Sjis{}));
    } else {
        out.lines.push_back(make_line(prefix + text.substr(start), place, parts ? std::vector<std::string>() : notes, parts ? Sjis{} : counts));
    }
}

} // namespace

int default_type(size_t japanese, size_t entries) { return japanese * 2 > entries ? 'P' : 'E'; }

void lay_out_description(const std::vector<std::string> &description, int type, Converted &out)
{
    if (type != 'E' && type != 'F')
        return;
    for (const std::string &text : description) {
        std::vector<std::string> notes;
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string piece = trimmed(without_controls(std::string_view(text).substr(start, end - start), notes, true));
            if (!piece.empty()) {
                std::vector<std::string> lineNotes;
                Sjis s = to_sjis(piece, lineNotes);
                out.comments.push_back(make_line("* " + s.text, "the database's description", lineNotes, s));
            }
            start = end + 1;
        }
    }
}

void lay_out_entry(const Entry &entry, int type, Converted &out)
{
    std::vector<std::string> notes = entry.notes;
    std::string headword = clean_field(entry.headword, notes, false);
    if (headword.empty()) {
        out.leftOut.push_back(entry.place + ": an entry without a headword, left out");
        return;
    }
    const std::string definition = join_definition(entry.lines, notes);
    std::vector<std::string> headwords = {headword};
    for (const std::string &other : entry.alsoUnder) {
        std::vector<std::string> ignored;
        std::string h = clean_field(other, ignored, false);
        bool known = h.empty();
        for (const std::string &k : headwords)
            known = known || same_headword(type, h, k);
        if (!known)
            headwords.push_back(std::move(h));
    }
    std::vector<std::string> defNotes;
    const Sjis def = to_sjis(definition, defNotes);
    for (size_t k = 0; k < headwords.size(); k++) {
        std::vector<std::string> lineNotes = k == 0 ? notes : std::vector<std::string>();
        if (k == 0)
            lineNotes.insert(lineNotes.end(), defNotes.begin(), defNotes.end());
        write_entry(out, type, headwords[k], def, entry.place, std::move(lineNotes), k == 0);
    }
}

Converted lay_out(const Source &source, int type, const std::function<void(double)> &progress)
{
    Converted out;
    lay_out_description(source.description, type, out);
    size_t done = 0;
    for (const Entry &entry : source.entries) {
        if (progress && ++done % 4096 == 0)
            progress((double)done / (double)source.entries.size());
        lay_out_entry(entry, type, out);
    }
    return out;
}

size_t transcode_lines(const std::string &path, int type, const std::string &encodingName,
                       const std::function<void(OutLine &&line)> &take)
{
    const std::string text = read_file(path);
    const TextEncoding encoding(encodingName);
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t lineNo = 0;
    // Lines end as the builder ends them: CR LF, LF or a lone CR.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        size_t next = end == std::string::npos ? text.size() : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = next;
        lineNo++;
        const std::string place = path + " " + line_place(lineNo);
        line = encoding.decode(line, path, line_place(lineNo));
        std::vector<std::string> notes;
        Sjis s = to_sjis(line, notes);
        take(make_line(s.text, place, std::move(notes), s));
    }
    return type == 'P' ? lineNo / 2 : lineNo;
}

Converted transcode(const std::string &path, int type, const std::string &encodingName)
{
    Converted out;
    out.entries = transcode_lines(path, type, encodingName, [&](OutLine &&line) { out.lines.push_back(std::move(line)); });
    return out;
}

} // namespace yrconv
