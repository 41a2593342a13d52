// The settings of `yrdic serve`: databases, listeners, threads and limits.
#ifndef YRDIC_SERVER_OPTIONS_H
#define YRDIC_SERVER_OPTIONS_H

#include <string>
#include <vector>

#include "log.h"

namespace yrserve {

// One database: a dictionary file served under a name.
struct DbSettings {
    std::string name;        // the database name clients use (an atom, case-sensitive)
    std::string path;        // the dictionary text file; never shown to clients
    char type = 'E';         // E F P S T
    std::string description; // shown in SHOW DB and in each 151 line
    bool inflect = true;     // English base forms and the past-tense redirect
};

bool operator==(const DbSettings &a, const DbSettings &b);

// Limits on what one client or all clients together may use.
struct Limits {
    int connections = 500;        // open at once; one more gets 420 and is closed
    int idle_seconds = 600;       // without a byte read or written, a connection is closed
    int header_seconds = 10;      // HTTP: from a request's first byte to the end of its headers
    int check_ms = 0;             // a dictionary's freshness is checked again only after this
    int commands = 10000;         // per connection; the next gets 420 and the connection closes
    int line_bytes = 6144;        // longest command line, CR LF not counted (at least 6144)
    int matches = 2000;           // lines of one 152 answer
    int definitions = 200;        // 151 blocks of one 150 answer
    int write_buffer = 1 << 20;   // bytes of answers waiting for a slow reader before its
                                  // further commands wait too
};

struct Options {
    std::vector<DbSettings> dicts;        // from --dict, before those of the config file
    std::string config_file;          // --config; reread on SIGHUP
    std::vector<std::string> listen;  // DICT listeners, ADDR:PORT or [V6ADDR]:PORT
    int threads = 0;                  // look-up workers; 0: one per core
    int loops = 0;                    // threads the connections are spread over, each
                                      // with a backend; 0: one per core
    Limits limits;
    bool no_build = false;            // a missing or stale index at start is an error
    std::string log_file;             // empty: standard error
    Level log_level = Level::info;
    // For the HTTP listener (yrdic serve --http), parsed by cmd_serve and read by that
    // listener; the DICT side only reads no_dict.
    std::vector<std::string> http_listen;
    bool no_dict = false;             // no DICT listener (HTTP only)
    std::string cors;                 // Access-Control-Allow-Origin value; empty: none
};

// Parses NAME=PATH[:TYPE] into settings (description: the file's name). False with
// the reason in error when it is malformed.
bool parse_db_settings(const std::string &text, DbSettings &settings, std::string &error);

// Reads the databases of a config file (format in docs/serve.md) and appends them.
// False with "FILE:LINE: reason" in error.
bool read_config(const std::string &file, std::vector<DbSettings> &out, std::string &error);

// The databases of options: --dict ones, then the config file's; one without a
// description of its own takes the name in the converter's metadata beside its
// dictionary, if any. False when the config cannot be read, a name is used
// twice or is not an atom.
bool collect_databases(const Options &options, std::vector<DbSettings> &out, std::string &error);

// Splits ADDR:PORT ([ADDR]:PORT for IPv6); false when malformed.
bool split_address(const std::string &text, std::string &host, unsigned short &port);

} // namespace yrserve

#endif
