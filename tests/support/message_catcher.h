// Catches the message boxes that the code under test shows on this thread:
// each box's text, caption and owner are recorded and the box is closed at
// once with OK, so that a test runs without anyone at the screen.
#ifndef YRDIC_MESSAGE_CATCHER_H
#define YRDIC_MESSAGE_CATCHER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct CaughtMessage {
    std::string text;    // the bytes that the box shows (CP932)
    std::string caption;
    HWND owner;          // the window that owns the box, or null
};

// One catcher at a time, for the lifetime of the object (a WH_CBT hook on
// the calling thread). A message box is a #32770 window with the static
// text control 0xFFFF; other dialogs (MAKEINDEX has no such control) are
// left alone.
class MessageCatcher {
public:
    // With a sink, each message goes there instead of into messages().
    explicit MessageCatcher(std::function<void(const CaughtMessage &)> sink = nullptr);
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    const std::vector<CaughtMessage> &messages() const { return caught; }
    void clear() { caught.clear(); }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK handle;
    std::vector<CaughtMessage> caught;
    std::function<void(const CaughtMessage &)> sink;
};

#endif
