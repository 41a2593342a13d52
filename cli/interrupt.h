// SIGINT and SIGTERM during the commands that write files (index, sort,
// convert): the temporary files they name are removed, the files that were
// there before are left as they were, and the program ends with 128 plus
// the signal's number (130 for Ctrl-C, 143 for SIGTERM), as a shell reports
// a program that a signal ended.
#ifndef YRDIC_CLI_INTERRUPT_H
#define YRDIC_CLI_INTERRUPT_H

#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace interrupt {

// While a Guard lives, SIGINT and SIGTERM are caught. With cooperative
// true the handler only notes the signal (signal() gives it), for work
// that stops itself at its next step and cleans up after itself (an index
// build); otherwise the handler removes the files of remove_on_signal and
// ends the program at once. A second signal ends it at once in either way.
// A Guard within another keeps the outer one's files, and the outer one's
// way comes back when it ends.
class Guard {
public:
    explicit Guard(bool cooperative = false);
    ~Guard();
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    bool outerCooperative;
    void (*previousInt)(int);
    void (*previousTerm)(int);
};

// While a Hold lives, SIGINT and SIGTERM wait (on Windows, where a console's
// Ctrl-C comes on a thread of its own, nothing is held): for steps that must
// not be cut in two, such as renaming several files into place.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
#ifndef _WIN32
    sigset_t before;
#endif
};

// The signal caught since the Guard began, or 0.
int signal();

// The status to end with after signal number: 128 + number.
int status_after(int number);

// path is removed if a signal ends the program (at most 8 such paths at a
// time); forget() takes it off the list again.
void remove_on_signal(const std::string &path);
void forget(const std::string &path);

} // namespace interrupt

#endif
