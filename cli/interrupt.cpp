// The signal handler of the writing commands.
#include "interrupt.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace interrupt {

namespace {

enum { MAX_PATHS = 8, PATH_BYTES = 4096 };

// What the handler reads: fixed buffers, so that it calls nothing but
// unlink and _exit, which are safe in a handler.
char paths[MAX_PATHS][PATH_BYTES];
volatile std::sig_atomic_t caught = 0;
bool cooperativeMode = false;
int guards = 0; // the Guards alive, one within another

void on_signal(int number)
{
    if (caught || !cooperativeMode) {
        for (auto &path : paths)
            if (path[0])
                unlink(path);
        _exit(128 + number);
    }
    caught = number;
}

// Runs change with SIGINT and SIGTERM held, so that the handler never sees
// a path half written.
// (Windows runs a console's Ctrl-C handler on a thread of its own and has no
// signal mask.)
template <typename Change> void with_signals_held(Change change)
{
#ifdef _WIN32
    change();
#else
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &before);
    change();
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
}

} // namespace

Guard::Guard(bool cooperative) : outerCooperative(cooperativeMode)
{
    cooperativeMode = cooperative;
    caught = 0;
    previousInt = std::signal(SIGINT, on_signal);
    previousTerm = std::signal(SIGTERM, on_signal);
    guards++;
}

Guard::~Guard()
{
    if (--guards == 0)
        with_signals_held([] {
            for (auto &path : paths)
                path[0] = '\0';
        });
    cooperativeMode = outerCooperative;
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
}

Hold::Hold()
{
#ifndef _WIN32
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &before);
#endif
}

Hold::~Hold()
{
#ifndef _WIN32
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
}

int signal() { return caught; }

int status_after(int number) { return 128 + number; }

void remove_on_signal(const std::string &path)
{
    if (path.size() >= PATH_BYTES)
        return;
    with_signals_held([&] {
        for (auto &slot : paths)
            if (!slot[0]) {
                memcpy(slot, path.c_str(), path.size() + 1);
                return;
            }
    });
}

void forget(const std::string &path)
{
    with_signals_held([&] {
        for (auto &slot : paths)
            if (path == slot)
                slot[0] = '\0';
    });
}

} // namespace interrupt
