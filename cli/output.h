// Standard output as the system's tools treat it: a write that fails (a full
// disk, a closed pipe when SIGPIPE is ignored) ends the program with a
// message and status 2; with SIGPIPE at its default a closed pipe ends it
// as it ends any tool.
#ifndef YRDIC_CLI_OUTPUT_H
#define YRDIC_CLI_OUTPUT_H

namespace output {

// Flushes standard output; false (after the message "yrdic: write error:
// REASON" on standard error, once) when a write to it has failed.
bool flush();

// What a command ends with: status, or 2 when standard output could not be
// written to the end (flushed and closed here).
int finish(int status);

} // namespace output

#endif
