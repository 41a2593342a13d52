// The text of HTML and the XML-like markups of StarDict entries.
#ifndef YRDIC_CONVERT_MARKUP_H
#define YRDIC_CONVERT_MARKUP_H

#include <string>
#include <string_view>

namespace yrconv {

// markup without its tags: a line break where br, p, div, li, tr or a
// heading ends a line, the character references (&amp; &#233; &#x3042;
// and the common named ones) as their characters. An unknown reference
// stays as it is written.
std::string markup_to_text(std::string_view markup);

// Appends code point cp to out in UTF-8 (no check that it is a scalar value).
void append_utf8(std::string &out, unsigned long cp);

} // namespace yrconv

#endif
