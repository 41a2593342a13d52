// The MATCH strategies: their names and descriptions, and those that search
// every headword of a database, run over its headword table.
#ifndef YRDIC_SERVER_STRATEGIES_H
#define YRDIC_SERVER_STRATEGIES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "headwords.h"

namespace yrserve {

struct Strategy {
    const char *name;
    const char *description;
    bool whole; // searches the headword table (else the engine's look-up or listing)
};

// The strategies in SHOW STRAT order.
const std::vector<Strategy> &strategies();
// The strategy a name stands for (case ignored, "." is lev); null when unknown.
const Strategy *find_strategy(const std::string &name);

// The numbers of the headwords of table that strategy (a whole one) finds for
// word, in file order, at most room of them. False with the reason in error
// when word is a pattern that cannot be used (re, regexp).
bool match_table(const Headwords &table, const Strategy &strategy, std::string_view word, std::size_t room,
                 std::vector<std::uint32_t> &out, std::string &error);

// True when b is at most one insertion, deletion or substitution of a
// character (UTF-8 code point), or one swap of two neighbouring characters,
// away from a; fold: ASCII case ignored.
bool within_one_edit(std::string_view a, std::string_view b, bool fold);

// The soundex code of text: its first ASCII letter, then the digits of the
// letters after it (a letter of the same digit as the one before it, or after
// an h or a w that follows such a letter, adds none; vowels separate), three
// in all, padded with 0; "" when text has no ASCII letter.
std::string soundex(std::string_view text);
// A soundex code's four bytes as one number (0 for "").
std::uint32_t soundex_number(const std::string &code);

// The longest pattern that re and regexp take, in bytes.
constexpr std::size_t max_pattern_bytes = 2000;

} // namespace yrserve

#endif
