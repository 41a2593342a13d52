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
// with " / " into joined. A line ends at CR or LF (an empty line between
// the two of CR LF is left out as any other).
void join_definition(const std::vector<std::string> &lines, std::string &joined, std::vector<std::string> &notes)
{
    joined.clear();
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
}

// How much of a line the builder reads whole: text up to the last whole
// Shift-JIS character within kMaxLineBytes.
size_t cut_length(std::string_view text)
{
    if (text.size() <= kMaxLineBytes)
        return text.size();
    size_t keep = 0;
    while (keep < text.size()) {
        size_t step = is_sjis_lead((unsigned char)text[keep]) && keep + 1 < text.size() ? 2 : 1;
        if (keep + step > kMaxLineBytes)
            break;
        keep += step;
    }
    return keep;
}

std::string cut_note(size_t from, size_t to)
{
    return "cut from " + std::to_string(from) + " to " + std::to_string(to) + " bytes, the longest line that a dictionary holds";
}

OutLine make_line(std::string text, const std::string &place, std::vector<std::string> notes, const Sjis &counts)
{
    OutLine line{std::move(text), place, std::move(notes), counts.unmappable, counts.transliterated};
    const size_t keep = cut_length(line.text);
    if (keep < line.text.size()) {
        line.cut = true;
        line.notes.push_back(cut_note(line.text.size(), keep));
        line.text.resize(keep);
    }
    return line;
}

// A headword as the type's comparison sees it once written in Shift-JIS,
// into form: transliterated, ASCII case folded but in types F and P. Two
// headwords are one when their forms are equal.
void compared_form(int type, const std::string &headword, std::string &form)
{
    if (is_ascii(headword))
        form = headword;
    else
        form = transliterated_for_cp932(headword);
    if (type != 'F' && type != 'P')
        for (char &c : form)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c + 32);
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

void LaidOut::clear()
{
    texts.clear();
    notes.clear();
    lines.clear();
    place.clear();
    entries = 0;
    leftOut.clear();
}

void EntryLayout::begin_line()
{
    out_.lines.push_back({out_.texts.size(), 0, out_.notes.size(), 0, 0, 0, false});
}

void EntryLayout::add_note(std::string_view note)
{
    out_.notes.append(note);
    out_.notes += '\0';
    out_.lines.back().notesSize += note.size() + 1;
}

// Ends the line begun last, its text all that was appended to texts since:
// cut to a line that the builder reads whole (noted).
void EntryLayout::end_line(size_t unmappable, size_t transliterated)
{
    LaidLine &line = out_.lines.back();
    line.textSize = out_.texts.size() - line.text;
    line.unmappable = unmappable;
    line.transliterated = transliterated;
    const size_t keep = cut_length(out_.text(line));
    if (keep < line.textSize) {
        line.cut = true;
        add_note(cut_note(line.textSize, keep));
        line.textSize = keep;
        out_.texts.resize(line.text + keep);
    }
}

// The entry's lines: one, or, when the definition is longer than a line
// holds, lines of the same headword field, each but the last exactly full
// (kMaxLineBytes or one byte less, which tells the engine that the next line
// continues it) and none of the later ones beginning with a space, which
// the engine skips; the definitions of the lines joined in order are the
// definition itself. The last line is never full, so that an entry of the
// same headword after it stays an entry of its own (a definition that
// would end a line exactly full ends on one more, empty, line). The first
// line carries notes.
void EntryLayout::write_entry(const std::string &headword, const Sjis &def, std::vector<std::string> &notes, bool first)
{
    const int type = type_;
    Sjis head = to_sjis(headword, notes);
    prefix_.clear();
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
        prefix_ += "\x81\xA1"; /* ■ */
        if (guard)
            prefix_ += ' ';
        prefix_ += head.text;
        prefix_ += " : ";
    } else if (type == 'S' || type == 'T') {
        if (first && type == 'S' && headword.find(' ') != std::string::npos)
            notes.push_back("the headword holds a space, which ends a headword of type S");
        prefix_ += head.text;
        prefix_ += type == 'S' ? ' ' : '\t';
    }
    out_.entries++;
    const size_t unmappable = head.unmappable + (first ? def.unmappable : 0);
    const size_t transliterated = head.transliterated + (first ? def.transliterated : 0);
    const size_t room = type == 'P' ? kMaxLineBytes : kMaxLineBytes > prefix_.size() + 16 ? kMaxLineBytes - prefix_.size() : 0;
    // What a last line holds: a line of full length would continue.
    const size_t last = room ? room - (kMaxLineBytes + 1 - YRDIC_FULL_LINE) : 0;

    // Where the lines end in the definition (text_): each but the last
    // ends at the last character start at room or one byte before it that
    // is no space.
    std::string_view text = def.text;
    ends_.clear();
    if (room && def.text.size() > last) {
        text_ = def.text;
        for (size_t start = 0; text_.size() - start > last;) {
            size_t end = 0, lastStart = start;
            for (size_t at = start; at <= text_.size() && at - start <= room;) {
                lastStart = at;
                if (at - start + 1 >= room && text_[at] != ' ')
                    end = at;
                at += is_sjis_lead((unsigned char)text_[at]) && at + 1 < text_.size() ? 2 : 1;
            }
            if (!end) {
                // A run of spaces where the line must end: the engine would skip
                // what begins the next line, so the run loses a space (noted
                // where the first line still takes the note).
                text_.erase(lastStart, 1);
                if (ends_.empty())
                    notes.push_back("a space of a run of spaces left out where the entry continues on the next line");
                continue;
            }
            ends_.push_back(end);
            start = end;
        }
        text = text_;
    }
    const size_t parts = ends_.size();
    for (size_t k = 0, start = 0; k <= parts; k++) {
        const size_t end = k < parts ? ends_[k] : text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end;
        begin_line();
        if (type == 'P')
            out_.texts += head.text;
        else
            out_.texts += prefix_;
        if (k == 0)
            for (const std::string &note : notes)
                add_note(note);
        if (type != 'P')
            out_.texts += part;
        end_line(k ? 0 : unmappable, k ? 0 : transliterated);
        if (k == 0 && parts)
            add_note("continued on " + std::to_string(parts) + (parts == 1 ? " more line" : " more lines") +
                     ", the longest a dictionary holds being " + std::to_string(kMaxLineBytes) + " bytes");
        if (type == 'P') {
            begin_line();
            out_.texts += part;
            end_line(0, 0);
        }
    }
}

const LaidOut &EntryLayout::lay_out(const Entry &entry)
{
    out_.clear();
    out_.place = entry.place;
    notes_ = entry.notes;
    std::string headword = clean_field(entry.headword, notes_, false);
    if (headword.empty()) {
        out_.leftOut.push_back(entry.place + ": an entry without a headword, left out");
        return out_;
    }
    // An article under each of its keys comes as entries one after another:
    // it is joined and converted once for them all.
    const bool again = haveLast_ && entry.lines == lastLines_;
    if (!again) {
        joinNotes_.clear();
        join_definition(entry.lines, definition_, joinNotes_);
        lastLines_ = entry.lines;
    }
    for (const std::string &note : joinNotes_)
        if (std::find(notes_.begin(), notes_.end(), note) == notes_.end())
            notes_.push_back(note);
    headwords_.clear();
    headwords_.push_back(std::move(headword));
    if (!entry.alsoUnder.empty()) {
        forms_.resize(1);
        compared_form(type_, headwords_[0], forms_[0]);
    }
    for (const std::string &other : entry.alsoUnder) {
        ignored_.clear();
        std::string h = clean_field(other, ignored_, false);
        if (h.empty())
            continue;
        compared_form(type_, h, form_);
        if (std::find(forms_.begin(), forms_.end(), form_) == forms_.end()) {
            headwords_.push_back(std::move(h));
            forms_.push_back(form_);
        }
    }
    if (!again && (!haveLast_ || definition_ != lastDefinition_)) {
        defNotes_.clear();
        lastDef_ = to_sjis(definition_, defNotes_);
        lastDefinition_.swap(definition_);
        haveLast_ = true;
    }
    for (size_t k = 0; k < headwords_.size(); k++) {
        lineNotes_.clear();
        if (k == 0) {
            lineNotes_ = notes_;
            lineNotes_.insert(lineNotes_.end(), defNotes_.begin(), defNotes_.end());
        }
        write_entry(headwords_[k], lastDef_, lineNotes_, k == 0);
    }
    return out_;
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

} // namespace yrconv
