// yrdic serve: the dictionaries as databases of a DICT server.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "cli.h"
#include "dict_listener.h"
#include "engine_backend.h"
#include "http_listener.h"
#include "options.h"
#include "server.h"

namespace {

// Turns the command line into a running server. cmd_serve fills one Options from the arguments,
// settles where to listen, opens the listening addresses, has the server load its databases, then
// hands over the listeners and runs. Bad arguments end the command through usage_error and later
// failures through fail, both with status 2. Until the load has succeeded the listeners stay in
// local vectors, so an early return drops them with the other locals.
const char serve_description[] =
    "Serves the dictionaries as the databases of a DICT server (RFC 2229), for the\n"
    "dict command, GoldenDict and every other DICT client, and with --http a reader\n"
    "page for the browser and its JSON API.";

const char serve_footer[] =
    "Each --dict is NAME=PATH[:TYPE] (TYPE one of E F P S T, default E); the config\n"
    "file holds [NAME] sections with path, type, description and inflect lines\n"
    "(see docs/serve.md). Missing or stale indexes are built at start unless\n"
    "--no-build. SIGHUP rereads the config and the indexes; SIGINT and SIGTERM stop\n"
    "once the commands in progress are answered.\n"
    "\n"
    "Exit status: 0 after a stop by signal, 2 when the server cannot start (an\n"
    "option, a database, an address in use).\n"
    "\n"
    "Examples:\n"
    "  yrdic serve --dict eiwa=samples/eiwa.txt\n"
    "  yrdic serve --dict eiwa=samples/eiwa.txt --dict names=samples/names.txt:F --listen [::1]:2628\n"
    "  dict -h 127.0.0.1 went\n"
    "  yrdic serve --no-dict --http --dict eiwa=samples/eiwa.txt   (then open http://127.0.0.1:8628/)\n";

// More descriptors, where the hard limit allows: each connection takes one.
void raise_descriptor_limit()
{
    // A process may raise its soft limit up to the hard one without privileges. Failure is
    // ignored: the server then runs with the limit it already had.
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// For failures after the arguments were accepted, so unlike usage_error it does not point to
// --help. The 2 is the status that serve_footer promises.
int fail(const std::string &message)
{
    fprintf(stderr, "yrdic serve: %s\n", message.c_str());
    return 2;
}

} // namespace

int cmd_serve(int argc, char **argv)
{
    yrserve::Options options;
    std::vector<std::string> dicts;
    CLI::App app{serve_description, "serve"};
    describe_command(app, "usage: yrdic serve [--dict NAME=PATH[:TYPE]]... [--config FILE] [options]", serve_footer);
    app.add_option("--dict", dicts, "a database NAME=PATH[:TYPE] (repeatable)")->type_name("NAME=PATH[:TYPE]");
    app.add_option("--config", options.config_file, "the databases from a config file (reread on SIGHUP)")
        ->type_name("FILE");
    app.add_option("--listen", options.listen,
                   "where DICT clients connect, ADDR:PORT or [V6ADDR]:PORT (repeatable; default 127.0.0.1:2628)")
        ->type_name("ADDR:PORT");
    app.add_option("--threads", options.threads, "worker threads for the longer look-ups (default: one per core)")->type_name("N")
        ->check(CLI::Range(1, 256).description(""));
    app.add_option("--max-connections", options.limits.connections, "connections at once; more get 420")
        ->type_name("N")->default_val(options.limits.connections)->check(CLI::Range(1, 1000000).description(""));
    app.add_option("--idle-timeout", options.limits.idle_seconds, "seconds a silent connection stays open")
        ->type_name("S")->default_val(options.limits.idle_seconds)->check(CLI::Range(1, 86400 * 7).description(""));
    app.add_option("--header-timeout", options.limits.header_seconds,
                   "seconds an HTTP request may take from its first byte to its last header")
        ->type_name("S")->default_val(options.limits.header_seconds)->check(CLI::Range(1, 3600).description(""));
    app.add_option("--check-interval", options.limits.check_ms,
                   "milliseconds in which a dictionary's freshness is not checked again (0: every look-up)")
        ->type_name("MS")->default_val(options.limits.check_ms)->check(CLI::Range(0, 86400000).description(""));
    app.add_option("--max-commands", options.limits.commands, "commands per connection")
        ->type_name("N")->default_val(options.limits.commands)->check(CLI::Range(1, 1 << 30).description(""));
    app.add_option("--max-line", options.limits.line_bytes, "longest command line in bytes (at least 6144)")
        ->type_name("BYTES")->default_val(options.limits.line_bytes)->check(CLI::Range(6144, 1 << 24).description(""));
    app.add_option("--max-matches", options.limits.matches, "lines of one MATCH answer")
        ->type_name("N")->default_val(options.limits.matches)->check(CLI::Range(1, 1 << 24).description(""));
    app.add_option("--max-definitions", options.limits.definitions, "definitions of one DEFINE answer")
        ->type_name("N")->default_val(options.limits.definitions)->check(CLI::Range(1, 1 << 20).description(""));
    app.add_flag("--no-build", options.no_build, "a missing or stale index at start is an error");
    app.add_option("--log", options.log_file, "the log file (default: standard error)")->type_name("FILE");
    std::string level = "info";
    app.add_option("--log-level", level,
                   "error, warn, info (a line per connection) or debug (and one per command)")
        ->type_name("LEVEL")->default_val(level)->check(CLI::IsMember({"error", "warn", "info", "debug"}));
    app.add_option("--http", options.http_listen,
                   "also serve the reader page and its JSON API over HTTP on ADDR:PORT (repeatable)")
        ->type_name("[ADDR:PORT]")
        ->expected(0, 1)
        ->default_str(HttpListener::defaultAddress)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--no-dict", options.no_dict, "no DICT listener (with --http)");
    app.add_option("--cors", options.cors, "the one origin whose pages may read the HTTP API (CORS)")->type_name("ORIGIN");
    if (int status = parse_command(app, argc, argv); status >= 0)
        return status;
    yrserve::parse_level(level, options.log_level);
    for (const std::string &text : dicts) {
        yrserve::DbSettings settings;
        std::string error;
        if (!yrserve::parse_db_settings(text, settings, error))
            return usage_error(app, error);
        options.dicts.push_back(settings);
    }
    if (options.listen.empty() && !options.no_dict)
        options.listen.push_back("127.0.0.1:2628");
    if (options.no_dict)
        options.listen.clear();
    if (options.listen.empty() && options.http_listen.empty())
        return usage_error(app, "nothing to listen on");

    std::signal(SIGPIPE, SIG_IGN);
    raise_descriptor_limit();
    yrserve::Server server(options, yrserve::engine_backends(options.limits.check_ms));
    std::string error;
    std::vector<std::unique_ptr<yrserve::DictListener>> listeners;
    for (const std::string &address : options.listen) {
        auto listener = yrserve::DictListener::open(server, address, error);
        if (!listener)
            return fail(error);
        listeners.push_back(std::move(listener));
    }
    std::vector<std::unique_ptr<HttpListener>> httpListeners;
    for (const std::string &address : options.http_listen) {
        auto listener = HttpListener::open(server, address, error);
        if (!listener)
            return fail(error);
        httpListeners.push_back(std::move(listener));
    }
    if (!server.load(error, isatty(STDERR_FILENO)))
        return fail(error);
    for (auto &listener : listeners)
        server.add_listener(std::move(listener));
    for (auto &listener : httpListeners)
        server.add_listener(std::move(listener));
    return server.run();
}
