// The order in which the index builder of a type wants a dictionary's lines.
#ifndef YRDIC_CONVERT_DICT_SORT_H
#define YRDIC_CONVERT_DICT_SORT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yrconv {

// The lines of text as the builder reads them: each ends at CR LF, LF or a
// lone CR; a last line without a line end is a line too.
std::vector<std::string_view> split_lines(std::string_view text);

// The order of lines (indices into lines) that the builder of type checks
// for: entries (type P: pairs of lines) by their sort forms, then by their
// headwords, equal ones in the order they came; each comment or line
// without a headword stays in front of the entry that followed it, and
// those after the last entry stay at the end, as does a type P file's
// last line that has no second line.
std::vector<size_t> sort_order(const std::vector<std::string_view> &lines, int type);

// The text of lines in order, each ending in CR LF.
std::string join_lines(const std::vector<std::string_view> &lines, const std::vector<size_t> &order);

} // namespace yrconv

#endif
