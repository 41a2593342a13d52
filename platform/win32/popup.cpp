// The popup's window operations over USER32 and GDI32.
#include <windows.h>

#include "platform.h"

// Creates the popup from the system's static control class and gives the library the calls to
// subclass, place, measure and paint it. Messages reach the thunk first, which forwards them to
// the procedure held in one static variable; that procedure can hand them on through
// plat_call_window_proc with the value plat_subclass_window returned. Text is measured and drawn
// with the same wrapping flags, so a measured rectangle fits the later drawing if font and width
// are unchanged.
DicWindow plat_create_popup(DicInstance instance)
{
    return CreateWindowExA(0, "static", "", WS_POPUP | WS_BORDER, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

/* The library subclasses one window, the popup: the thunk gives its messages
 * to the procedure installed last. */
static DicWindowProc subclass_procedure;

static LRESULT CALLBACK subclass_thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return subclass_procedure(window, message, wParam, lParam);
}

/* The previous procedure comes back as an opaque value (for a window of the
 * other character set, a handle that only CallWindowProcA understands): it is
 * only ever handed to plat_call_window_proc, never called. */
DicWindowProc plat_subclass_window(DicWindow window, DicWindowProc procedure)
{
    // Stored before the thunk is installed, since the thunk calls it without a null test.
    subclass_procedure = procedure;
    return reinterpret_cast<DicWindowProc>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_thunk)));
}

intptr_t plat_call_window_proc(DicWindowProc procedure, DicWindow window, unsigned message,
                               uintptr_t wParam, intptr_t lParam)
{
    return CallWindowProcA(reinterpret_cast<WNDPROC>(procedure), window, message, wParam, lParam);
}

void plat_paint_frame(DicWindow window, DicColor backColor, DicColor frameColor)
{
    PAINTSTRUCT paint;
    RECT client;
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(window, &paint);
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(backColor);
    HPEN pen = CreatePen(PS_SOLID, 1, frameColor);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Fills and outlines in one call; right and bottom are exclusive, so a client area 200 wide
    // has its right edge in column 199.
    Rectangle(dc, 0, 0, client.right, client.bottom);
    // The old objects go back first: a pen or brush still selected into a device context must not
    // be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    EndPaint(window, &paint);
}

DicDC plat_get_dc(DicWindow window) { return GetDC(window); }

void plat_release_dc(DicWindow window, DicDC dc) { ReleaseDC(window, dc); }

/* A null font leaves the device context's font as it is. */
DicFont plat_select_font(DicDC dc, DicFont font)
{
    return font ? static_cast<DicFont>(SelectObject(dc, font)) : nullptr;
}

static RECT to_rect(const PlatRect *rect) { return {rect->left, rect->top, rect->right, rect->bottom}; }

static void from_rect(const RECT &r, PlatRect *rect)
{
    rect->left = (int)r.left;
    rect->top = (int)r.top;
    rect->right = (int)r.right;
    rect->bottom = (int)r.bottom;
}

int plat_work_area(PlatRect *area)
{
    RECT work;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return 0;
    from_rect(work, area);
    return 1;
}

int plat_monitor_work_area(int x, int y, PlatRect *area, int *monitorTop)
{
    MONITORINFO info = {};
    // GetMonitorInfoA fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoA(monitor, &info))
        return 0;
    // The area leaves out the taskbar, monitorTop does not: with a 40-pixel bar at the top of a
    // monitor starting at 0, area->top is 40 and *monitorTop 0.
    from_rect(info.rcWork, area);
    *monitorTop = info.rcMonitor.top;
    return 1;
}

int plat_system_metric(int index) { return GetSystemMetrics(index); }

void plat_measure_text(DicDC dc, const char *text, int length, PlatRect *rect)
{
    RECT r = to_rect(rect);
    // DT_CALCRECT draws nothing: it wraps at the given width and moves the bottom to fit.
    // DT_NOPREFIX keeps '&' an ordinary character.
    DrawTextA(dc, text, length, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    from_rect(r, rect);
}

void plat_draw_text(DicDC dc, const char *text, int length, PlatRect *rect, DicColor textColor,
                    DicColor backColor)
{
    RECT r = to_rect(rect);
    SetTextColor(dc, textColor);
    SetBkColor(dc, backColor);
    SetBkMode(dc, OPAQUE);
    DrawTextA(dc, text, length, &r, DT_WORDBREAK | DT_NOPREFIX);
}

void plat_move_window(DicWindow window, int x, int y, int width, int height, int repaint)
{
    MoveWindow(window, x, y, width, height, repaint);
}

void plat_repaint_now(DicWindow window)
{
    // Invalidating only marks the window; UpdateWindow then sends WM_PAINT at once, past the
    // message queue.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}
