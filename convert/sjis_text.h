// UTF-8 text written in Shift-JIS (code page 932), with what could not be
// written as it is counted and noted.
#ifndef YRDIC_CONVERT_SJIS_TEXT_H
#define YRDIC_CONVERT_SJIS_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yrconv {

// Whether s is ASCII alone.
bool is_ascii(std::string_view s);

// Text in Shift-JIS and how many of its characters were written otherwise.
struct Sjis {
    std::string text;
    size_t unmappable;     // written as '?'
    size_t transliterated; // written in another form (translit.h)
};

// utf8 (valid UTF-8) in Shift-JIS: the characters it has no form for
// transliterated where a rule gives them one, '?' where none does; a note
// for each of the two that happened is added to notes, listing the
// characters.
Sjis to_sjis(const std::string &utf8, std::vector<std::string> &notes);

} // namespace yrconv

#endif
