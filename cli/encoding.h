// Shift-JIS (code page 932) <-> UTF-8 for what the command line reads and shows.
#ifndef YRDIC_CLI_ENCODING_H
#define YRDIC_CLI_ENCODING_H

#include <string>
#include <string_view>

// A byte that does not convert becomes '?'; the rest of the text still converts.
std::string sjis_to_utf8(std::string_view text);
std::string utf8_to_sjis(std::string_view text);

#endif
