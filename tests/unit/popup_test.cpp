// The popup's window, its paint, and the sizing and placing of the text,
// against a fake text measurer and work area given through DicSetHost.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "host/popup.h"
#include "readdic.h"

namespace {

// Text of `natural` pixels on one line, wrapped into lines of `lineHeight`;
// no line is narrower than `minWidth` (the widest single word).
struct FakeMonitor {
    DicRect bounds, work;
};

struct FakeScreen {
    bool hasWorkArea = true;
    DicRect workArea = {0, 30, 1024, 768};
    // When not empty, asked first: the monitor that holds the point, or else the first.
    std::vector<FakeMonitor> monitors;
    std::vector<std::pair<int, int>> monitorPoints;
    int natural = 300;
    int minWidth = 0;
    int lineHeight = 16;
    std::vector<int> widthsTried;
    std::vector<std::string> events;
    std::string measuredText, drawnText;
    DicFont measureFont = nullptr, drawFont = nullptr;
    DicRect drawRect = {};
    DicColor drawText = 0, drawBack = 0;
    DicColor paintBack = 0, paintFrame = 0;
};

FakeScreen *screen;

int fake_work_area(void *, DicRect *area)
{
    if (!screen->hasWorkArea)
        return 0;
    *area = screen->workArea;
    return 1;
}

int fake_monitor_work_area(void *, int x, int y, DicRect *work, DicRect *bounds)
{
    screen->monitorPoints.push_back({x, y});
    if (screen->monitors.empty())
        return 0;
    const FakeMonitor *found = &screen->monitors[0];
    for (const FakeMonitor &m : screen->monitors)
        if (x >= m.bounds.left && x < m.bounds.right && y >= m.bounds.top && y < m.bounds.bottom)
            found = &m;
    *work = found->work;
    *bounds = found->bounds;
    return 1;
}

void fake_measure(void *, DicFont font, const char *text, int length, DicRect *rect)
{
    const int width = rect->right - rect->left;
    screen->widthsTried.push_back(width);
    screen->measuredText.assign(text, length);
    screen->measureFont = font;
    const int lineWidth = std::max(width, screen->minWidth);
    const int lines = (screen->natural + lineWidth - 1) / lineWidth;
    rect->right = rect->left + std::max(std::min(width, screen->natural), screen->minWidth);
    rect->bottom = rect->top + lines * screen->lineHeight;
}

void fake_draw(void *, DicFont font, const char *text, int length, const DicRect *rect,
               DicColor textColor, DicColor backColor)
{
    screen->events.push_back("draw");
    screen->drawnText.assign(text, length);
    screen->drawFont = font;
    screen->drawRect = *rect;
    screen->drawText = textColor;
    screen->drawBack = backColor;
}

void fake_moved(void *, int x, int y, int width, int height)
{
    screen->events.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " +
                             std::to_string(width) + " " + std::to_string(height));
}

void fake_visible(void *, int visible) { screen->events.push_back(visible ? "show" : "hide"); }

void fake_painted(void *, int, int, DicColor backColor, DicColor frameColor)
{
    screen->events.push_back("paint");
    screen->paintBack = backColor;
    screen->paintFrame = frameColor;
}

class PopupTest : public ::testing::Test {
protected:
    FakeScreen fake;
    DicSettings settings = {};
    // The one window of the process, kept across tests as a host keeps it.
    DicWindow popup = nullptr;
    DicWindowProc baseProc = nullptr;
    char text[256] = "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n"; // "■take → 取る\n"

    void SetUp() override
    {
        screen = &fake;
        DicHost host = {};
        host.work_area = fake_work_area;
        host.monitor_work_area = fake_monitor_work_area;
        host.measure_text = fake_measure;
        host.draw_text = fake_draw;
        host.popup_moved = fake_moved;
        host.popup_visible = fake_visible;
        host.popup_painted = fake_painted;
        DicSetHost(&host);
        ASSERT_NE(InitDictionary(), nullptr);
        popup = dic_default_engine()->host.popup;
        baseProc = dic_default_engine()->host.popupBaseProc;
        settings.textColor = 0x000000FF;
        settings.backColor = 0x00E0FFFF;
        settings.font = reinterpret_cast<DicFont>(0x1234);
        dic_default_engine()->lookup.activeSettings = settings;
        dic_default_engine()->lookup.resultText = text;
    }

    void TearDown() override
    {
        DicSetHost(nullptr);
        dic_default_engine()->host.popup = popup;
        dic_default_engine()->host.popupBaseProc = baseProc;
        dic_default_engine()->lookup.resultText = nullptr;
        dic_default_engine()->lookup.activeSettings = DicSettings{};
    }

    // The popup's final outer rectangle, from the last move.
    std::string placed() const
    {
        for (auto it = fake.events.rbegin(); it != fake.events.rend(); ++it)
            if (it->rfind("move ", 0) == 0)
                return it->substr(5);
        return "";
    }

    int show(int x, int y) { return show_popup(dic_default_engine(), x, y, &settings); }
};

TEST_F(PopupTest, ShowsTheTextInOrderAndReportsIt)
{
    EXPECT_EQ(show(100, 200), 1);
    EXPECT_EQ(settings.popupShown, 1);
    // Placed small first, shown, moved to size, painted, and only then drawn on.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"move 100 200 1 1", "show",
                                                      "move 100 200 310 26", "paint", "draw"}));
    EXPECT_EQ(fake.widthsTried, std::vector<int>{512});
    EXPECT_EQ(fake.paintBack, settings.backColor);
    EXPECT_EQ(fake.paintFrame, settings.textColor);
    EXPECT_EQ(fake.drawRect.left, 5);
    EXPECT_EQ(fake.drawRect.top, 5);
    // The text's own rectangle, 5 pixels in: the whole of its last line is drawn.
    EXPECT_EQ(fake.drawRect.right, 305);
    EXPECT_EQ(fake.drawRect.bottom, 21);
    EXPECT_EQ(fake.monitorPoints, (std::vector<std::pair<int, int>>{{100, 200}}));
    EXPECT_EQ(fake.drawText, settings.textColor);
    EXPECT_EQ(fake.drawBack, settings.backColor);
    EXPECT_EQ(fake.measureFont, settings.font);
    EXPECT_EQ(fake.drawFont, settings.font);
    EXPECT_EQ(fake.drawnText, "\x81\xA1take \x81\xA8 \x8E\xE6\x82\xE9\n"); // "■take → 取る\n"
}

TEST_F(PopupTest, ControlBytesBecomeSpacesInTheHostsBuffer)
{
    strcpy(text, "\x81\xA1" "a\r\n \x81\xA8 b\tc\x01\x1f\n"); // "■a\r\n → b\tc\x01\x1f\n"
    show(0, 100);
    EXPECT_STREQ(text, "\x81\xA1" "a \n \x81\xA8 b c  \n"); // "■a \n → b c  \n"
    EXPECT_EQ(fake.measuredText, text);
    EXPECT_EQ(fake.drawnText, text);
}

TEST_F(PopupTest, EmptyTextHidesThePopup)
{
    settings.popupShown = 0;
    text[0] = 0;
    EXPECT_EQ(show(100, 100), 1);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_EQ(fake.events, std::vector<std::string>{"hide"});
    EXPECT_TRUE(fake.widthsTried.empty());
}

TEST_F(PopupTest, WithoutAWindowNothingIsShown)
{
    dic_default_engine()->host.popup = nullptr;
    strcpy(text, "\x81\xA1" "a\r\n"); // "■a\r\n"
    EXPECT_EQ(show(100, 100), 1);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_TRUE(fake.events.empty());
    EXPECT_TRUE(fake.widthsTried.empty());
}

struct WidthCase {
    const char *name;
    DicRect workArea;
    int natural, minWidth, lineHeight;
    std::vector<int> tries;
    int windowWidth;
};

TEST_F(PopupTest, WidthSearch)
{
    const WidthCase cases[] = {
        {"half of 1024", {0, 30, 1024, 768}, 300, 0, 16, {512}, 310},
        {"never less than 450", {0, 0, 800, 600}, 300, 0, 16, {450}, 310},
        {"odd width rounds down", {0, 0, 1025, 768}, 300, 0, 16, {512}, 310},
        // 912 + 50 is not past 1004, so a sixth try runs and is cut to 1004.
        {"never fits", {0, 30, 1024, 768}, 100000, 0, 1000, {512, 612, 712, 812, 912, 1012, 1004},
         1014},
        // Wrapped narrower than the width tried: the sixth try is not cut.
        {"never fits, wraps narrow", {0, 30, 1024, 768}, 500, 0, 1000,
         {512, 612, 712, 812, 912, 1012}, 510},
        {"fits on the third try", {0, 30, 1024, 768}, 2000, 0, 200, {512, 612, 712}, 722},
        // The look-ahead ends the search before the width reaches the edge.
        {"look-ahead on 800", {0, 0, 800, 600}, 100000, 0, 1000, {450, 550, 650, 750}, 760},
        {"cut on 830", {0, 0, 830, 600}, 100000, 0, 1000, {450, 550, 650, 750, 850, 810}, 820},
        {"single word wider than the line", {0, 30, 1024, 768}, 100, 1100, 16, {512, 1004}, 1110},
        {"ten tries at most", {0, 0, 4000, 600}, 100000, 0, 1000,
         {2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900}, 2910},
    };
    for (const WidthCase &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeScreen{};
        fake.workArea = c.workArea;
        fake.natural = c.natural;
        fake.minWidth = c.minWidth;
        fake.lineHeight = c.lineHeight;
        show(0, 0);
        EXPECT_EQ(fake.widthsTried, c.tries);
        std::string rect = placed();
        EXPECT_EQ(std::stoi(rect.substr(rect.find(' ', rect.find(' ') + 1))), c.windowWidth)
            << rect;
    }
}

struct PlaceCase {
    const char *name;
    bool hasWorkArea;
    DicRect workArea;
    int natural, minWidth, lineHeight, yOffset;
    int x, y;
    const char *placed;
};

TEST_F(PopupTest, Placement)
{
    const PlaceCase cases[] = {
        // The window is the text's height plus 10.
        {"stays where anchored", true, {0, 30, 1024, 768}, 300, 0, 90, 0, 100, 620,
         "100 620 310 100"},
        // 660 + 100 > 738 (the height, not the bottom edge 768): bottom on 768.
        {"moved onto the bottom edge", true, {0, 30, 1024, 768}, 300, 0, 90, 0, 100, 660,
         "100 668 310 100"},
        {"taller than the work area", true, {0, 30, 1024, 768}, 300, 0, 900, 0, 100, 400,
         "100 30 310 910"},
        {"yOffset moves it down", true, {0, 30, 1024, 768}, 300, 0, 16, 20, 100, 100,
         "100 120 310 26"},
        {"negative yOffset", true, {0, 30, 1024, 768}, 300, 0, 16, -20, 100, 100,
         "100 80 310 26"},
        {"right edge", true, {0, 30, 1024, 768}, 300, 0, 16, 0, 900, 100, "714 100 310 26"},
        {"right edge, work area not at 0", true, {100, 30, 1124, 768}, 300, 0, 16, 0, 1000, 100,
         "814 100 310 26"},
        {"exactly at the right edge", true, {0, 30, 1024, 768}, 300, 0, 16, 0, 714, 100,
         "714 100 310 26"},
        {"never left of the work area", true, {100, 30, 1124, 768}, 100, 1100, 16, 0, 500, 100,
         "100 100 1110 26"},
        // Without a work area: the full-screen metrics, 1024 by 749 + 19, from 0, 0.
        {"metrics when there is no work area", false, {}, 300, 0, 90, 0, 900, 700,
         "714 668 310 100"},
    };
    // Each case as the primary monitor's work area, and as the one monitor
    // (top 0) of a host that knows monitors: the same numbers either way.
    for (bool asMonitor : {false, true}) {
        for (const PlaceCase &c : cases) {
            if (asMonitor && !c.hasWorkArea)
                continue;
            SCOPED_TRACE(std::string(c.name) + (asMonitor ? ", as a monitor" : ""));
            fake = FakeScreen{};
            fake.hasWorkArea = c.hasWorkArea;
            fake.workArea = c.workArea;
            if (asMonitor) {
                fake.hasWorkArea = false;
                fake.monitors = {{{c.workArea.left, 0, c.workArea.right, c.workArea.bottom},
                                  c.workArea}};
            }
            fake.natural = c.natural;
            fake.minWidth = c.minWidth;
            fake.lineHeight = c.lineHeight;
            dic_default_engine()->lookup.activeSettings.yOffset = c.yOffset;
            show(c.x, c.y);
            EXPECT_EQ(placed(), c.placed);
        }
    }
}

struct MonitorCase {
    const char *name;
    int natural, lineHeight;
    int x, y;
    std::vector<int> tries;
    const char *placed;
};

TEST_F(PopupTest, PlacedOnTheMonitorThatHoldsTheAnchor)
{
    // The primary with a task bar at its top, one monitor to its right with a
    // task bar at its bottom, and one below it.
    const std::vector<FakeMonitor> monitors = {
        {{0, 0, 1024, 768}, {0, 30, 1024, 768}},
        {{1024, 0, 2048, 768}, {1024, 0, 2048, 738}},
        {{0, 768, 1024, 1536}, {0, 768, 1024, 1536}},
    };
    // The tries of a text that never fits in height.
    const std::vector<int> all = {512, 612, 712, 812, 912, 1012};
    const MonitorCase cases[] = {
        {"kept inside the monitor on the right", 300, 16, 1900, 100, {512}, "1738 100 310 26"},
        {"onto the bottom of the right one's work area", 300, 90, 1100, 700, all,
         "1100 638 310 100"},
        // (1450 - 768) + 100 > 768: its bottom on that monitor's bottom edge.
        {"onto the bottom edge of the one below", 300, 90, 100, 1450, all, "100 1436 310 100"},
        {"stays on the one below", 300, 90, 100, 1000, {512}, "100 1000 310 100"},
        // (800 - 768) + 600 + 10 < 768 on the third try.
        {"fits on the one below", 2000, 200, 100, 800, {512, 612, 712}, "100 800 722 610"},
        {"on the primary as without monitors", 300, 90, 100, 660, all, "100 668 310 100"},
    };
    for (const MonitorCase &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeScreen{};
        fake.hasWorkArea = false;
        fake.monitors = monitors;
        fake.natural = c.natural;
        fake.lineHeight = c.lineHeight;
        show(c.x, c.y);
        EXPECT_EQ(fake.widthsTried, c.tries);
        EXPECT_EQ(placed(), c.placed);
    }
}

intptr_t recording_base(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    screen->events.push_back("base " + std::to_string(message) + " " + std::to_string(wParam) +
                             " " + std::to_string(lParam));
    return 77;
}

TEST_F(PopupTest, OneWindowAndItsProcedure)
{
    DicWindow window = dic_default_engine()->host.popup;
    EXPECT_EQ(InitDictionary(), window);
    EXPECT_EQ(InitDictionary(), window);

    dic_default_engine()->host.popupBaseProc = recording_base;
    EXPECT_EQ(popup_proc(window, 0x0200, 3, -4), 77);
    // The paint uses the colours of the latest look-up and stays with the frame.
    dic_default_engine()->lookup.activeSettings.textColor = 0x00112233;
    dic_default_engine()->lookup.activeSettings.backColor = 0x00445566;
    EXPECT_EQ(popup_proc(window, PLAT_WM_PAINT, 0, 0), 0);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"base 512 3 -4", "paint"}));
    EXPECT_EQ(fake.paintFrame, 0x00112233u);
    EXPECT_EQ(fake.paintBack, 0x00445566u);
}

} // namespace
#endif
