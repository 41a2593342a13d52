#include "dict_commands.h"

#include "dict_answers.h"
#include "protocol.h"
#include "wstr.h"

namespace yrserve {

namespace {

std::string lower(std::string text)
{
    for (char &c : text)
        c = char(ascii_lower((unsigned char)c));
    return text;
}

const char syntax_error[] = "501 syntax error, illegal parameters\r\n";

} // namespace

void run_dict_command(Server &server, boost::asio::io_context &loop, DictState &state, std::string_view line,
                      DictReply reply)
{
    std::vector<std::string> params = split_command(line);
    if (params.empty()) {
        reply("500 syntax error, command not recognized\r\n", false);
        return;
    }
    std::string command = lower(params[0]);
    std::size_t n = params.size();
    bool mime = state.mime;
    auto clean = [&]() {
        for (std::size_t i = 1; i < n; i++)
            if (!clean_utf8(params[i]))
                return false;
        return true;
    };

    if (command == "define" || command == "match") {
        bool define = command == "define";
        if (n != (define ? 3u : 4u) || !clean()) {
            reply(syntax_error, false);
            return;
        }
        Request request;
        request.kind = define ? Request::define : Request::match;
        request.db = params[1];
        if (!define)
            request.strategy = params[2];
        request.word = params[n - 1];
        int limit = define ? server.limits().definitions : server.limits().matches;
        server.query(std::move(request), limit, [define, mime, reply](Result result) {
            reply(define ? define_answer(result, mime) : match_answer(result, mime), false);
        }, &loop);
        return;
    }
    if (command == "show") {
        std::string what = n >= 2 ? lower(params[1]) : std::string();
        if (n == 2 && (what == "db" || what == "databases")) {
            reply(show_db(*server.registry().snapshot(), mime), false);
        } else if (n == 2 && (what == "strat" || what == "strategies")) {
            reply(show_strat(mime), false);
        } else if (n == 2 && what == "server") {
            reply(show_server(server.stats(), server.registry().snapshot()->size(), mime), false);
        } else if (n == 3 && what == "info" && clean()) {
            server.report(params[2], [mime, reply](std::optional<DbReport> report) {
                reply(report ? show_info(*report, mime)
                             : "550 invalid database, use \"SHOW DB\" for list of databases\r\n",
                      false);
            }, &loop);
        } else {
            reply(syntax_error, false);
        }
        return;
    }
    if (command == "client") {
        reply("250 ok\r\n", false);
    } else if (command == "status") {
        reply(status_line(server.stats()), false);
    } else if (command == "help") {
        reply(help_text(mime), false);
    } else if (command == "quit") {
        reply("221 bye\r\n", true);
    } else if (command == "option") {
        if (n == 2 && lower(params[1]) == "mime") {
            state.mime = true;
            reply("250 ok - using MIME headers\r\n", false);
        } else {
            reply(syntax_error, false);
        }
    } else if (command == "auth") {
        // No user has credentials here: the answer a DICT server gives a wrong secret.
        reply(n == 3 ? "531 access denied, use \"SHOW INFO\" for server information\r\n" : syntax_error, false);
    } else if (command == "saslauth" || command == "saslresp") {
        reply("502 command not implemented\r\n", false);
    } else {
        reply("500 syntax error, command not recognized\r\n", false);
    }
}

} // namespace yrserve
