// Entries of a source dictionary written as the lines of a Shift-JIS
// dictionary of one of the five types, with a note for everything that the
// text or the layout could not keep.
#ifndef YRDIC_CONVERT_LAYOUT_H
#define YRDIC_CONVERT_LAYOUT_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sjis_text.h"
#include "source.h"

namespace yrconv {

// The longest line the index builder reads whole (its line end not counted).
constexpr size_t kMaxLineBytes = 4085;

// One line of the dictionary that is written.
struct OutLine {
    std::string text;               // Shift-JIS, without its line end
    std::string place;              // where it came from
    std::vector<std::string> notes; // what changed on the way, in UTF-8
    size_t unmappable = 0;          // characters written as '?'
    size_t transliterated = 0;      // characters written in another form (translit.h)
    bool cut = false;               // cut to kMaxLineBytes
};

struct Converted {
    std::vector<OutLine> comments; // lines that lead the file (types E and F only)
    std::vector<OutLine> lines;    // the dictionary's lines (type P: two for each entry)
    std::vector<std::string> leftOut; // entries that could not be written, with why
    size_t entries = 0;            // entries written (each repeat under another headword counted)
};

// One line of an entry as EntryLayout lays it out: its text and its notes
// are ranges of the LaidOut's buffers.
struct LaidLine {
    size_t text, textSize;      // in LaidOut::texts
    size_t notes, notesSize;    // in LaidOut::notes, each note ending in a NUL
    size_t unmappable = 0;      // as OutLine's
    size_t transliterated = 0;
    bool cut = false;
};

// One entry's lines, in buffers that are cleared rather than freed between
// entries, so that laying out an entry allocates next to nothing.
struct LaidOut {
    std::string texts;             // every line's text, one after another
    std::string notes;             // every line's notes
    std::vector<LaidLine> lines;
    std::string place;             // where the entry came from: every line's place
    size_t entries = 0;            // as Converted's
    std::vector<std::string> leftOut;

    std::string_view text(const LaidLine &line) const { return {texts.data() + line.text, line.textSize}; }
    std::string_view notes_of(const LaidLine &line) const { return {notes.data() + line.notes, line.notesSize}; }
    void clear();
};

// Entries laid out one after another, each into the same LaidOut, the
// Shift-JIS of a definition kept for the entries after it that have the
// same (a dictionary's article under each of its keys).
class EntryLayout {
public:
    explicit EntryLayout(int type) : type_(type) {}

    // The entry's lines in the type (one a line, definition lines joined
    // with " / "; P: a headword line and a definition line; an entry longer
    // than a line holds continues on further lines of the same headword, so
    // that the engine joins their definitions back into one; each of its
    // alsoUnder headwords that differs from the others under the type's
    // comparison repeats the entry); they last until the next call.
    const LaidOut &lay_out(const Entry &entry);

private:
    void write_entry(const std::string &headword, const Sjis &def, std::vector<std::string> &notes, bool first);
    void begin_line();
    void add_note(std::string_view note);
    void end_line(size_t unmappable, size_t transliterated);

    int type_;
    LaidOut out_;
    std::vector<std::string> notes_, lineNotes_, headwords_, ignored_;
    std::vector<std::string> forms_; // each headword's compared form (compared_form)
    std::string definition_, prefix_, text_, form_;
    std::vector<size_t> ends_;
    // The last definition's lines, the notes of joining them (each once,
    // before those of the entry's own are left out), the definition
    // converted last, its Shift-JIS and the notes of that.
    std::vector<std::string> lastLines_, joinNotes_;
    std::string lastDefinition_;
    Sjis lastDef_ = {};
    std::vector<std::string> defNotes_;
    bool haveLast_ = false;
};

// The type that suits a dictionary of entries headwords, japanese of which
// hold Japanese (holds_japanese): P when they are most, else E.
int default_type(size_t japanese, size_t entries);

// The description's comment lines (types E and F; none in the others),
// added to out.
void lay_out_description(const std::vector<std::string> &description, int type, Converted &out);

// A dictionary already in one of the types, in UTF-8 (or encoding, as
// encoding.h names them): each line converted as it is and given to take;
// returns the entries (type P: half the lines). Throws InputError at the
// first line that is not in the encoding.
size_t transcode_lines(const std::string &path, int type, const std::string &encoding,
                       const std::function<void(OutLine &&line)> &take);

} // namespace yrconv

#endif
