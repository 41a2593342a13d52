// Converting UTF-8 text to Shift-JIS, and the notes of what it changed.
#include "sjis_text.h"

#include <algorithm>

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

// One character of UTF-8 text at i: its length in bytes (text is valid UTF-8).
size_t char_length(const std::string &s, size_t i)
{
    unsigned char c = (unsigned char)s[i];
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// characters as a note lists them: "U+02C8 ˈ, U+0251 ɑ".
std::string character_list(const std::vector<char32_t> &characters)
{
    std::string list;
    for (const char32_t cp : characters) {
        char name[8];
        const size_t digits = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4;
        for (size_t d = 0; d < digits; d++)
            name[digits - 1 - d] = "0123456789ABCDEF"[cp >> (4 * d) & 0xF];
        if (!list.empty())
            list += ", ";
        list += "U+";
        list.append(name, digits);
        list += ' ';
        append_utf8(list, cp);
    }
    return list;
}

// The characters of utf8 (valid UTF-8) that code page 932 has no form for,
// each once, in the order they come.
std::vector<char32_t> unwritable_characters(const std::string &utf8)
{
    std::vector<char32_t> seen;
    for (size_t i = 0; i < utf8.size();) {
        i += translit_writable_span(utf8.data() + i, utf8.size() - i);
        if (i == utf8.size())
            break;
        const size_t n = char_length(utf8, i);
        char32_t cp = (unsigned char)utf8[i] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < n; k++)
            cp = cp << 6 | ((unsigned char)utf8[i + k] & 0x3F);
        if (std::find(seen.begin(), seen.end(), cp) == seen.end())
            seen.push_back(cp);
        i += n;
    }
    return seen;
}

} // namespace

Sjis to_sjis(const std::string &utf8, std::vector<std::string> &notes)
{
    if (is_ascii(utf8))
        return {utf8, 0, 0};
    TranslitCounts counts;
    std::vector<char32_t> unwritable;
    const std::string written = transliterated_for_cp932(utf8, &counts, &unwritable);
    Cp932Issues issues;
    std::string text = utf8_to_sjis(written, &issues);
    if (counts.transliterated)
        notes.push_back(std::to_string(counts.transliterated) +
                        (counts.transliterated == 1 ? " character" : " characters") +
                        " without a Shift-JIS form transliterated (" + character_list(unwritable) + ")");
    if (issues.unmappable)
        notes.push_back(std::to_string(issues.unmappable) + (issues.unmappable == 1 ? " character" : " characters") +
                        " without a Shift-JIS form or a rule written as '?' (" +
                        character_list(unwritable_characters(written)) + ")");
    return {std::move(text), issues.unmappable, counts.transliterated};
}

} // namespace yrconv
