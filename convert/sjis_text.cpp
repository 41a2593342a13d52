// Converting UTF-8 text to Shift-JIS, and the notes of what it changed.
#include "sjis_text.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "translit.h"

namespace yrconv {

bool is_ascii(std::string_view s)
{
    size_t i = 0;
    for (uint64_t eight; i + 8 <= s.size(); i += 8) {
        memcpy(&eight, s.data() + i, 8);
        if (eight & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); i++)
        if ((unsigned char)s[i] >= 0x80)
            return false;
    return true;
}

namespace {

size_t utf8_length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// cp in UTF-8 at o; returns the end.
char *write_utf8(char *o, char32_t cp)
{
    const size_t n = utf8_length(cp);
    static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t k = n; k-- > 1; cp >>= 6)
        o[k] = (char)(0x80 | (cp & 0x3F));
    o[0] = (char)(n == 1 ? cp : leads[n] | cp);
    return o + n;
}

// The note of count characters, listed: "3 characters without a Shift-JIS
// form transliterated (U+02C8 ˈ, U+0251 ɑ)"; written in one piece, as
// nearly every line of some dictionaries has one.
std::string character_note(size_t count, std::string_view what, const std::vector<char32_t> &characters)
{
    char number[24];
    size_t digits = 0;
    for (size_t n = count; digits == 0 || n; n /= 10)
        number[digits++] = (char)('0' + n % 10);
    const std::string_view noun = count == 1 ? " character" : " characters";
    // ", " but before the first, "U+", four to six digits, a space and the
    // character in UTF-8.
    size_t length = digits + noun.size() + what.size() + 3;
    for (const char32_t cp : characters)
        length += 2 + 2 + (cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4) + 1 + utf8_length(cp);
    length -= characters.empty() ? 0 : 2;
    std::string note(length, '\0');
    char *o = &note[0];
    while (digits)
        *o++ = number[--digits];
    o = std::copy(noun.begin(), noun.end(), o);
    o = std::copy(what.begin(), what.end(), o);
    *o++ = ' ';
    *o++ = '(';
    for (const char32_t cp : characters) {
        if (cp != characters.front()) {
            *o++ = ',';
            *o++ = ' ';
        }
        *o++ = 'U';
        *o++ = '+';
        for (size_t d = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4; d-- > 0;)
            *o++ = "0123456789ABCDEF"[cp >> (4 * d) & 0xF];
        *o++ = ' ';
        o = write_utf8(o, cp);
    }
    *o = ')';
    return note;
}

} // namespace

Sjis to_sjis(const std::string &utf8, std::vector<std::string> &notes)
{
    // Many texts are ASCII alone (headwords, whole English articles).
    if (is_ascii(utf8))
        return {utf8, 0, 0};
    // Its lists' room kept from text to text.
    thread_local Cp932Text written;
    transliterated_to_cp932(utf8, written);
    if (written.counts.transliterated)
        notes.push_back(character_note(written.counts.transliterated, " without a Shift-JIS form transliterated",
                                       written.unwritable));
    if (written.unmappable)
        notes.push_back(character_note(written.unmappable, " without a Shift-JIS form or a rule written as '?'",
                                       written.unmapped));
    return {std::move(written.text), written.unmappable, written.counts.transliterated};
}

} // namespace yrconv
