// POSIX regular expressions, as the DICT strategies "re" (extended) and "regexp"
// (basic) take them, rewritten in the syntax of RE2, which matches in linear
// time whatever the pattern.
#ifndef YRDIC_SERVER_POSIX_REGEX_H
#define YRDIC_SERVER_POSIX_REGEX_H

#include <string>
#include <string_view>

namespace yrserve {

// Rewrites pattern (POSIX extended when extended, else basic, with the GNU
// operators \w \W \s \S \b \B \< \> \` \' and, in basic ones, \+ \? \|) as an RE2
// pattern that matches the same texts: bracket expressions with their literal
// ']' and '\', '*' and intervals taken literally where POSIX takes them so, a
// repetition of a repetition grouped. ^ and $ are left to match at line ends.
// False with the reason in error for what RE2 cannot do (back-references,
// collating elements of several characters) and for a malformed bracket or
// escape; other faults (an unmatched parenthesis, a repetition over 1000) are
// left for RE2 to name. fold: the text searched has its ASCII letters lowered,
// so the pattern's are too (those of its literal characters and bracket
// expressions; [:upper:] and [:lower:] stand for [:alpha:]), which spares RE2
// the slower search that ignores case.
bool posix_to_re2(std::string_view pattern, bool extended, bool fold, std::string &out, std::string &error);

} // namespace yrserve

#endif
