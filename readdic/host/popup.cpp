// The result popup: its creation, its painting, and the sizing and placing of
// the result text inside the screen's work area.
#include <string.h>

#include "engine.h"
#include "popup.h"
#include "readdic.h"

enum {
    POPUP_MIN_START_WIDTH = 450,
    POPUP_WIDTH_STEP = 100,
    POPUP_INITIAL_BOTTOM = 100,
    POPUP_MAX_TRIES = 10,
    POPUP_EDGE_ROOM = 20,
    POPUP_LOOK_AHEAD = 50,
    POPUP_ROOM = 10,
    POPUP_INSET = 5
};

extern "C" DicWindow DICAPI InitDictionary(void)
{
    yrdic_engine *engine = dic_default_engine();
    if (engine->host.popup)
        return engine->host.popup;
    DicWindow window = plat_create_popup(engine->instance);
    if (!window)
        return nullptr;
    engine->host.popup = window;
    engine->host.popupBaseProc = plat_subclass_window(window, popup_proc);
    return window;
}

// The popup belongs to the default engine, the one InitDictionary creates it for.
intptr_t popup_proc(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    const yrdic_engine *engine = dic_default_engine();
    if (message != PLAT_WM_PAINT)
        return plat_call_window_proc(engine->host.popupBaseProc, window, message, wParam, lParam);
    plat_paint_frame(window, engine->lookup.activeSettings.backColor, engine->lookup.activeSettings.textColor);
    return 0;
}

int show_popup(yrdic_engine *engine, int x, int y, DicSettings *settings)
{
    char *text = engine->lookup.resultText;
    for (char *p = text; *p; p++)
        if ((unsigned char)*p < 0x20 && *p != '\n')
            *p = ' ';

    // Without a window (no InitDictionary yet, or it failed) there is nothing
    // to show; popupShown stays 0.
    DicWindow popup = engine->host.popup;
    if (!popup)
        return 1;
    if (!text[0]) {
        plat_show_window(popup, PLAT_SW_HIDE);
        return 1;
    }
    const int length = (int)strlen(text);

    DicDC dc = plat_get_dc(popup);
    DicFont previousFont = plat_select_font(dc, settings->font);

    // The work area of the monitor that holds the anchor point. The vertical
    // tests measure y from that monitor's top edge, which is 0 on the primary
    // monitor: there they read exactly as with the primary's work area.
    int workLeft, workTop, workWidth, workHeight, monitorTop = 0;
    PlatRect area;
    if (plat_monitor_work_area(x, y, &area, &monitorTop) == 1 || plat_work_area(&area) == 1) {
        workLeft = area.left;
        workTop = area.top;
        workWidth = area.right - area.left;
        workHeight = area.bottom - area.top;
    } else {
        workLeft = 0;
        workTop = 0;
        workWidth = plat_system_metric(PLAT_SM_CXFULLSCREEN);
        workHeight = plat_system_metric(PLAT_SM_CYFULLSCREEN) +
                     plat_system_metric(PLAT_SM_CYCAPTION);
    }

    PlatRect rect = {0, 0, 0, POPUP_INITIAL_BOTTOM};
    int startWidth = workWidth / 2;
    if (startWidth < POPUP_MIN_START_WIDTH)
        startWidth = POPUP_MIN_START_WIDTH;
    y += engine->lookup.activeSettings.yOffset;

    const int widest = workWidth - POPUP_EDGE_ROOM;
    for (int k = 0; k < POPUP_MAX_TRIES; k++) {
        const int width = startWidth + POPUP_WIDTH_STEP * k;
        rect.right = width;
        plat_measure_text(dc, text, length, &rect);
        if (rect.right > widest) {
            rect.right = widest;
            plat_measure_text(dc, text, length, &rect);
            break;
        }
        if (y - monitorTop + rect.bottom + POPUP_ROOM < workHeight)
            break;
        // Only 50 pixels ahead, not the full step of the next try.
        if (width + POPUP_LOOK_AHEAD > widest)
            break;
    }

    plat_move_window(popup, x, y, 1, 1, 0);
    plat_show_window(popup, PLAT_SW_SHOWNA);

    if (x + rect.right + POPUP_ROOM - workLeft > workWidth) {
        x = workLeft + workWidth - rect.right - POPUP_ROOM;
        if (x < workLeft)
            x = workLeft;
    }
    // The window has the inset above and below the text as it has left and
    // right, so that the last line is not cut off.
    const int height = rect.bottom + POPUP_ROOM;
    // Compared with the height, not the bottom edge; the move then puts the
    // window's bottom on that edge.
    if (y - monitorTop + height > workHeight) {
        y = workTop + workHeight - height;
        if (y < workTop)
            y = workTop;
    }
    plat_move_window(popup, x, y, rect.right + POPUP_ROOM, height, 1);

    // The frame is painted before the text, which the paint would wipe out.
    plat_repaint_now(popup);

    rect.left = POPUP_INSET;
    rect.top = POPUP_INSET;
    rect.right += POPUP_INSET;
    rect.bottom += POPUP_INSET;
    plat_draw_text(dc, text, length, &rect, engine->lookup.activeSettings.textColor,
                   engine->lookup.activeSettings.backColor);

    plat_select_font(dc, previousFont);
    plat_release_dc(popup, dc);
    settings->popupShown = 1;
    return 1;
}
