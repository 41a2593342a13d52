// The one message-box hook of the tests (Windows only).
#ifdef _WIN32
#include "message_catcher.h"

#include <stdexcept>

// Windows passes the hook procedure no user pointer, so hook finds its object here.
static MessageCatcher *active;

static std::string window_text(HWND window)
{
    char text[4096];
    int n = GetWindowTextA(window, text, sizeof text);
    // An empty or unreadable title gives an empty string; longer texts are cut to 4095 bytes.
    return std::string(text, n > 0 ? n : 0);
}

MessageCatcher::MessageCatcher(std::function<void(const CaughtMessage &)> sink) : sink(std::move(sink))
{
    if (active)
        throw std::logic_error("one MessageCatcher at a time");
    handle = SetWindowsHookExA(WH_CBT, hook, nullptr, GetCurrentThreadId());
    if (!handle)
        throw std::runtime_error("SetWindowsHookExA(WH_CBT) failed");
    // Set only once the hook is in place: the destructor does not run after a throwing
    // constructor, so an earlier assignment would leave a dangling pointer.
    active = this;
}

MessageCatcher::~MessageCatcher()
{
    UnhookWindowsHookEx(handle);
    active = nullptr;
}

LRESULT CALLBACK MessageCatcher::hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && active) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[16];
        HWND text = GetDlgItem(box, 0xFFFF);
        if (GetClassNameA(box, className, sizeof className) && !lstrcmpA(className, "#32770") &&
            text) {
            CaughtMessage message = {window_text(text), window_text(box), GetWindow(box, GW_OWNER)};
            if (active->sink)
                active->sink(message);
            else
                active->caught.push_back(message);
            // Posted, not sent, because the box is still being activated; its own message loop
            // handles the OK later.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(active ? active->handle : nullptr, code, wParam, lParam);
}
#endif
