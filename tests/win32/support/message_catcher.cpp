/*
 * Answers message boxes on the thread that made the catcher: when one is activated, the CBT hook
 * records its text, title and owner and posts IDOK to it. The static hook reaches the object
 * through one shared pointer, so a second catcher is refused while the first lives.
 */
#include "message_catcher.h"

#include <stdexcept>

static MessageCatcher *active;

static std::string window_text(HWND window)
{
    char text[4096];
    int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? n : 0);
}

MessageCatcher::MessageCatcher()
{
    if (active)
        throw std::logic_error("one MessageCatcher at a time");
    handle = SetWindowsHookExA(WH_CBT, hook, nullptr, GetCurrentThreadId());
    if (!handle)
        throw std::runtime_error("SetWindowsHookExA(WH_CBT) failed");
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
            active->caught.push_back({window_text(text), window_text(box), GetWindow(box, GW_OWNER)});
            // Posted, not sent, so that the activation finishes before the box handles its OK.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(active ? active->handle : nullptr, code, wParam, lParam);
}
