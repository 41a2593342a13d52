// The text of each DICT answer, made from what the look-ups and the registry
// say; every line ends in CR LF and every text is dot-stuffed.
#ifndef YRDIC_SERVER_DICT_ANSWERS_H
#define YRDIC_SERVER_DICT_ANSWERS_H

#include <string>

#include "query.h"
#include "registry.h"
#include "server.h"

namespace yrserve {

// "220 HOST yrdic VERSION <mime> <msg-id>"; the msg-id is unique per connection.
std::string banner_line(unsigned long long connection);

// 150, a 151 block per answer, 250; or the 55x / 420 line of a result without answers.
std::string define_answer(const Result &result, bool mime);
// 152, a "db "word"" line per answer, 250; or the 55x / 420 line.
std::string match_answer(const Result &result, bool mime);

std::string show_db(const DbList &list, bool mime);
std::string show_strat(bool mime);
std::string show_info(const DbReport &report, bool mime);
std::string show_server(const Stats &stats, std::size_t databases, bool mime);
std::string status_line(const Stats &stats);
std::string help_text(bool mime);

// A database's time as "YYYY-MM-DD HH:MM:SS" from its MS-DOS form.
std::string dos_time_text(std::uint32_t time);

} // namespace yrserve

#endif
