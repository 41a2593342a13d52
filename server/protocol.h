// The DICT protocol's lexical rules: command lines split into parameters with
// their quoting, and the quoting, dot-stuffing and line ends of what is sent.
#ifndef YRDIC_SERVER_PROTOCOL_H
#define YRDIC_SERVER_PROTOCOL_H

#include <string>
#include <string_view>
#include <vector>

namespace yrserve {

// The parameters of a command line: separated by spaces and tabs; within one,
// "..." and '...' quote, adjacent pieces make one parameter ("two"' words' is
// one), and a backslash takes the next byte as it is when that is the quote,
// a backslash (or, outside quotes, a space, a tab or a quote); any other
// backslash stays, as in the patterns that the dict client sends as they were
// typed ("^t\(a\|o\)"), which dictd reads so too. An unterminated quote runs
// to the end of the line.
std::vector<std::string> split_command(std::string_view line);

// True when text is UTF-8 and holds no control byte (tab aside).
bool clean_utf8(std::string_view text);

// text as a dqstring: in double quotes, with " and \ escaped by a backslash.
std::string dqstring(std::string_view text);

// A description made safe for the clients, which take the second parameter of
// SHOW DB and 151 lines up to the next quote: " becomes ' and \ becomes /.
std::string description_text(std::string_view text);

// Appends body as a text response: each line (split at LF, a CR before it
// dropped) with CR LF, a line longer than 1000 bytes wrapped at a character
// boundary, a leading '.' doubled; then the closing ".\r\n". mime: the empty
// MIME header line first.
void append_text(std::string &out, std::string_view body, bool mime);

// The longest text line sent, the stuffing dot and CR LF not counted.
constexpr std::size_t text_line_bytes = 1000;

} // namespace yrserve

#endif
