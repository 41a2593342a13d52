// What yrdic lookup writes for programs: a JSON document per word (--json)
// or a line per entry from a template (--format).
#ifndef YRDIC_CLI_LOOKUP_OUTPUT_H
#define YRDIC_CLI_LOOKUP_OUTPUT_H

#include <string>
#include <vector>

#include "yrdic_engine.h"

namespace lookup_output {

// "" when the template is one that format_lines can fill; otherwise why not.
std::string check_template(const std::string &format);

// One JSON document on one line, ending in a newline: the word, its entries
// (each with its database, databases[record.dict], how it was reached and
// the limits that cut it) and the limits that cut the look-up (cuts, as
// yrdic_cuts gives them). Text is UTF-8; bytes that are not become U+FFFD.
std::string json_line(const std::string &word, const yrdic_record *records, int count, unsigned cuts,
                      const std::vector<std::string> &databases);

// format filled in once per record, each followed by a newline.
std::string format_lines(const std::string &format, const std::string &word, const yrdic_record *records,
                         int count, const std::vector<std::string> &databases);

} // namespace lookup_output

#endif
