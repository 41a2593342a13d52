// What every subcommand's option parsing shares: the layout of its help and
// what a usage error looks like. Each subcommand builds its own CLI::App.
#ifndef YRDIC_CLI_OPTIONS_H
#define YRDIC_CLI_OPTIONS_H

#include <string>

#include <CLI/CLI.hpp>

// Gives app, the parser of "yrdic NAME", its help: the usage lines, the
// description, the options as CLI11 lists them from their definitions, and
// then footer.
void describe_command(CLI::App &app, const std::string &usage, const std::string &footer);

// Parses the subcommand's arguments (argv[0] is its name). -1 when the
// command is to run; otherwise the exit status to end with: 0 after the help
// was printed, 2 after a usage error was reported.
int parse_command(CLI::App &app, int argc, char **argv);

// Reports a usage error of command ("yrdic NAME: text" and where the help
// is) on stderr; returns the exit status 2.
int usage_error(const CLI::App &app, const std::string &text);

#endif
