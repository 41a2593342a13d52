// The popup, over the host's callbacks. Without a host the popup is never
// seen, but it is measured as if on a 1024 x 768 screen in fixed 8 x 16 pixel
// cells, so that the layout runs as on Windows.
#include <string.h>

#include "posix.h"

/* The device context of a drawing: only the selected font matters here. */
struct DicDCObject {
    DicFont font;
};

enum {
    SCREEN_WIDTH = 1024,
    SCREEN_HEIGHT = 768,
    CAPTION_HEIGHT = 19,
    CELL_WIDTH = 8,
    CELL_HEIGHT = 16,
    BORDER = 1
};

DicWindowObject posix_popup;
static DicDCObject popup_dc;

/* What the popup does before it is subclassed, and for every message it
 * hands on: nothing. */
static intptr_t base_procedure(DicWindow window, unsigned message, uintptr_t wParam,
                               intptr_t lParam)
{
    return 0;
}

DicWindow plat_create_popup(DicInstance instance)
{
    if (!posix_popup.alive) {
        memset(&posix_popup, 0, sizeof posix_popup);
        posix_popup.procedure = base_procedure;
        posix_popup.alive = 1;
    }
    return &posix_popup;
}

DicWindowProc plat_subclass_window(DicWindow window, DicWindowProc procedure)
{
    if (!window)
        return nullptr;
    DicWindowProc previous = window->procedure;
    window->procedure = procedure;
    return previous;
}

intptr_t plat_call_window_proc(DicWindowProc procedure, DicWindow window, unsigned message,
                               uintptr_t wParam, intptr_t lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

/* The popup's paint runs at once, as UpdateWindow makes it run on Windows. */
void plat_repaint_now(DicWindow window)
{
    if (window && window->alive && window->procedure)
        window->procedure(window, PLAT_WM_PAINT, 0, 0);
}

/* The frame is drawn over the client area: the window less its thin border. */
void plat_paint_frame(DicWindow window, DicColor backColor, DicColor frameColor)
{
    if (window != &posix_popup || !posix_host.popup_painted)
        return;
    int width = window->width - 2 * BORDER, height = window->height - 2 * BORDER;
    posix_host.popup_painted(posix_host.context, width > 0 ? width : 0, height > 0 ? height : 0,
                             backColor, frameColor);
}

void plat_move_window(DicWindow window, int x, int y, int width, int height, int repaint)
{
    if (!window)
        return;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if (window == &posix_popup && posix_host.popup_moved)
        posix_host.popup_moved(posix_host.context, x, y, width, height);
}

DicDC plat_get_dc(DicWindow window) { return &popup_dc; }

void plat_release_dc(DicWindow window, DicDC dc) {}

DicFont plat_select_font(DicDC dc, DicFont font)
{
    DicFont previous = dc->font;
    dc->font = font;
    return previous;
}

int plat_work_area(PlatRect *area)
{
    DicRect rect = {area->left, area->top, area->right, area->bottom};
    if (!posix_host.work_area || !posix_host.work_area(posix_host.context, &rect))
        return 0;
    *area = {rect.left, rect.top, rect.right, rect.bottom};
    return 1;
}

int plat_monitor_work_area(int x, int y, PlatRect *area, int *monitorTop)
{
    DicRect work, monitor;
    if (!posix_host.monitor_work_area ||
        !posix_host.monitor_work_area(posix_host.context, x, y, &work, &monitor))
        return 0;
    *area = {work.left, work.top, work.right, work.bottom};
    *monitorTop = monitor.top;
    return 1;
}

/* A 1024 x 768 screen without task bars, with the classic caption height. */
int plat_system_metric(int index)
{
    switch (index) {
    case PLAT_SM_CXFULLSCREEN:
        return SCREEN_WIDTH;
    case PLAT_SM_CYFULLSCREEN:
        return SCREEN_HEIGHT - CAPTION_HEIGHT;
    case PLAT_SM_CYCAPTION:
        return CAPTION_HEIGHT;
    default:
        return 0;
    }
}

/*
 * The measure of text without a host, in cells of CELL_WIDTH x CELL_HEIGHT
 * pixels per byte. Lines end at line feeds (one at the very end of the text
 * starts no further line) and wrap at spaces to the rectangle's width: the
 * spaces at a wrap are dropped, and a word wider than the width keeps a line
 * of its own. Right becomes left plus the widest line, bottom top plus the
 * lines' height; empty text has no lines.
 */
static void default_measure(const char *text, int length, PlatRect *rect)
{
    const long columns = (rect->right - rect->left) / CELL_WIDTH;
    long widest = 0, lines = 0;
    for (int i = 0; i < length;) {
        int end = i;
        while (end < length && text[end] != '\n')
            end++;
        long width = 0;
        int started = 0;
        for (int p = i; p < end;) {
            int spaces = 0;
            while (p + spaces < end && text[p + spaces] == ' ')
                spaces++;
            int word = 0;
            while (p + spaces + word < end && text[p + spaces + word] != ' ')
                word++;
            if (!word)
                break;
            if (!started) {
                width = spaces + word;
                started = 1;
            } else if (width + spaces + word <= columns) {
                width += spaces + word;
            } else {
                if (width > widest)
                    widest = width;
                lines++;
                width = word;
            }
            p += spaces + word;
        }
        if (width > widest)
            widest = width;
        lines++;
        i = end + 1;
    }
    rect->right = (int)(rect->left + widest * CELL_WIDTH);
    rect->bottom = (int)(rect->top + lines * CELL_HEIGHT);
}

/* A negative length means the text runs to its terminator, as for DrawText. */
void plat_measure_text(DicDC dc, const char *text, int length, PlatRect *rect)
{
    if (length < 0)
        length = (int)strlen(text);
    if (!posix_host.measure_text) {
        default_measure(text, length, rect);
        return;
    }
    DicRect area = {rect->left, rect->top, rect->right, rect->bottom};
    posix_host.measure_text(posix_host.context, dc->font, text, length, &area);
    *rect = {area.left, area.top, area.right, area.bottom};
}

void plat_draw_text(DicDC dc, const char *text, int length, PlatRect *rect, DicColor textColor,
                    DicColor backColor)
{
    if (length < 0)
        length = (int)strlen(text);
    if (!posix_host.draw_text)
        return;
    DicRect area = {rect->left, rect->top, rect->right, rect->bottom};
    posix_host.draw_text(posix_host.context, dc->font, text, length, &area, textColor, backColor);
}
