// Write errors on standard output.
#include "output.h"

#include <cerrno>
#include <cstdio>

#include "console.h"
#include "messages.h"

namespace output {

namespace {

bool reported = false;

bool fail(int error)
{
    if (!reported) {
        reported = true;
        const std::string why = error ? messages::reason(error) : "unknown";
        console::print(stderr, "yrdic: ");
        console::print(stderr, messages::text(messages::WRITE_ERROR), why.c_str());
        console::print(stderr, "\n");
    }
    return false;
}

} // namespace

bool flush()
{
    if (reported)
        return false;
    errno = 0;
    // A failed buffered write leaves the stream's error flag; the flush that
    // follows it gives the reason again, as the same write fails once more.
    const bool failedBefore = ferror(stdout) != 0;
    if (fflush(stdout) != 0 || failedBefore || ferror(stdout))
        return fail(errno);
    return true;
}

int finish(int status)
{
    if (!flush())
        return 2;
    errno = 0;
    if (fclose(stdout) != 0)
        return fail(errno), 2;
    return status;
}

} // namespace output
