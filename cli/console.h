// The encodings of what the command line reads and writes. The program's
// own texts are UTF-8 and the dictionaries' Shift-JIS (code page 932).
//
// POSIX: arguments, standard input and what is written are UTF-8.
// Windows: arguments come in the ANSI code page (as the C runtime gives
// them); standard input is read in the console's input code page and what
// is written is in its output code page (932 on a Japanese system), or in
// the ANSI code page when there is no console; after use_utf8() both are
// UTF-8. A character that the target cannot hold becomes '?'.
#ifndef YRDIC_CLI_CONSOLE_H
#define YRDIC_CLI_CONSOLE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace console {

// Standard input and output in UTF-8 from now on (the option --utf8).
void use_utf8();

// An argument (a path, a word) or a line of standard input in UTF-8.
std::string utf8_from_argument(std::string_view text);
std::string utf8_from_input(std::string_view text);

// Dictionary text as it is to be written.
std::string from_sjis(std::string_view text);

// Writes the program's text to stream, formatted like fprintf first.
void write(FILE *stream, std::string_view text);
void print(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace console

#endif
