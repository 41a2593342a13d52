// Converting UTF-8 text to Shift-JIS, and the notes of what it changed.
#include "sjis_text.h"

#include "cp932_utf8.h"
#include "markup.h"
#include "translit.h"

namespace yrconv {

bool is_ascii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

namespace {

// The note of count characters, listed: "3 characters without a Shift-JIS
// form transliterated (U+02C8 ˈ, U+0251 ɑ)".
std::string character_note(size_t count, const char *what, const std::vector<char32_t> &characters)
{
    std::string note;
    note.reserve(64 + 14 * characters.size());
    note += std::to_string(count);
    note += count == 1 ? " character" : " characters";
    note += what;
    note += " (";
    for (const char32_t cp : characters) {
        // ", U+" and up to six digits, a space and up to four bytes of UTF-8.
        char one[16];
        size_t n = 0;
        if (note.back() != '(') {
            one[n++] = ',';
            one[n++] = ' ';
        }
        one[n++] = 'U';
        one[n++] = '+';
        for (size_t d = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4; d-- > 0;)
            one[n++] = "0123456789ABCDEF"[cp >> (4 * d) & 0xF];
        one[n++] = ' ';
        note.append(one, n);
        append_utf8(note, cp);
    }
    note += ')';
    return note;
}

} // namespace

Sjis to_sjis(const std::string &utf8, std::vector<std::string> &notes)
{
    Cp932Text written = transliterated_to_cp932(utf8);
    if (written.counts.transliterated)
        notes.push_back(character_note(written.counts.transliterated, " without a Shift-JIS form transliterated",
                                       written.unwritable));
    if (written.unmappable)
        notes.push_back(character_note(written.unmappable, " without a Shift-JIS form or a rule written as '?'",
                                       written.unmapped));
    return {std::move(written.text), written.unmappable, written.counts.transliterated};
}

} // namespace yrconv
