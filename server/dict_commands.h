// One DICT command line: what it asks for and its answer.
#ifndef YRDIC_SERVER_DICT_COMMANDS_H
#define YRDIC_SERVER_DICT_COMMANDS_H

#include <functional>
#include <string>
#include <string_view>

#include "server.h"

namespace yrserve {

// What a connection's earlier commands set.
struct DictState {
    bool mime = false; // OPTION MIME was given
};

// The answer to a command and whether the connection closes after it.
using DictReply = std::function<void(std::string answer, bool close)>;

// Runs one command line (without its line end) and calls reply once, on loop
// (the connection's): at once for what needs no look-up, after a worker's
// look-up otherwise.
void run_dict_command(Server &server, boost::asio::io_context &loop, DictState &state, std::string_view line,
                      DictReply reply);

} // namespace yrserve

#endif
