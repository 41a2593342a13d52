// The popup's window, its paint, and the sizing and placing of the text,
// against a fake text measurer and work area given through DicSetHost.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "readdic.h"

namespace {

// Text of `natural` pixels on one line, wrapped into lines of `lineHeight`;
// no line is narrower than `minWidth` (the widest single word).
struct FakeScreen {
    bool hasWorkArea = true;
    DicRect workArea = {0, 30, 1024, 768};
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
    char text[256] = "■take → 取る\n";

    void SetUp() override
    {
        screen = &fake;
        DicHost host = {};
        host.work_area = fake_work_area;
        host.measure_text = fake_measure;
        host.draw_text = fake_draw;
        host.popup_moved = fake_moved;
        host.popup_visible = fake_visible;
        host.popup_painted = fake_painted;
        DicSetHost(&host);
        ASSERT_NE(InitDictionary(), nullptr);
        popup = dic_default_engine()->popup;
        baseProc = dic_default_engine()->popupBaseProc;
        settings.textColor = 0x000000FF;
        settings.backColor = 0x00E0FFFF;
        settings.font = reinterpret_cast<DicFont>(0x1234);
        dic_default_engine()->activeSettings = settings;
        dic_default_engine()->resultText = text;
    }

    void TearDown() override
    {
        DicSetHost(nullptr);
        dic_default_engine()->popup = popup;
        dic_default_engine()->popupBaseProc = baseProc;
        dic_default_engine()->resultText = nullptr;
        dic_default_engine()->activeSettings = DicSettings{};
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
                                                      "move 100 200 310 16", "paint", "draw"}));
    EXPECT_EQ(fake.widthsTried, std::vector<int>{512});
    EXPECT_EQ(fake.paintBack, settings.backColor);
    EXPECT_EQ(fake.paintFrame, settings.textColor);
    EXPECT_EQ(fake.drawRect.left, 5);
    EXPECT_EQ(fake.drawRect.top, 5);
    EXPECT_EQ(fake.drawRect.right, 305);
    EXPECT_EQ(fake.drawRect.bottom, 16);
    EXPECT_EQ(fake.drawText, settings.textColor);
    EXPECT_EQ(fake.drawBack, settings.backColor);
    EXPECT_EQ(fake.measureFont, settings.font);
    EXPECT_EQ(fake.drawFont, settings.font);
    EXPECT_EQ(fake.drawnText, "■take → 取る\n");
}

TEST_F(PopupTest, ControlBytesBecomeSpacesInTheHostsBuffer)
{
    strcpy(text, "■a\r\n → b\tc\x01\x1f\n");
    show(0, 100);
    EXPECT_STREQ(text, "■a \n → b c  \n");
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
    dic_default_engine()->popup = nullptr;
    strcpy(text, "■a\r\n");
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
        {"stays where anchored", true, {0, 30, 1024, 768}, 300, 0, 100, 0, 100, 620,
         "100 620 310 100"},
        // 660 + 100 > 738 (the height, not the bottom edge 768): bottom on 768.
        {"moved onto the bottom edge", true, {0, 30, 1024, 768}, 300, 0, 100, 0, 100, 660,
         "100 668 310 100"},
        {"taller than the work area", true, {0, 30, 1024, 768}, 300, 0, 900, 0, 100, 400,
         "100 30 310 900"},
        {"yOffset moves it down", true, {0, 30, 1024, 768}, 300, 0, 16, 20, 100, 100,
         "100 120 310 16"},
        {"negative yOffset", true, {0, 30, 1024, 768}, 300, 0, 16, -20, 100, 100,
         "100 80 310 16"},
        {"right edge", true, {0, 30, 1024, 768}, 300, 0, 16, 0, 900, 100, "714 100 310 16"},
        {"right edge, work area not at 0", true, {100, 30, 1124, 768}, 300, 0, 16, 0, 1000, 100,
         "814 100 310 16"},
        {"exactly at the right edge", true, {0, 30, 1024, 768}, 300, 0, 16, 0, 714, 100,
         "714 100 310 16"},
        {"never left of the work area", true, {100, 30, 1124, 768}, 100, 1100, 16, 0, 500, 100,
         "100 100 1110 16"},
        // Without a work area: the full-screen metrics, 1024 by 749 + 19, from 0, 0.
        {"metrics when there is no work area", false, {}, 300, 0, 100, 0, 900, 700,
         "714 668 310 100"},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeScreen{};
        fake.hasWorkArea = c.hasWorkArea;
        fake.workArea = c.workArea;
        fake.natural = c.natural;
        fake.minWidth = c.minWidth;
        fake.lineHeight = c.lineHeight;
        dic_default_engine()->activeSettings.yOffset = c.yOffset;
        show(c.x, c.y);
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
    DicWindow window = dic_default_engine()->popup;
    EXPECT_EQ(InitDictionary(), window);
    EXPECT_EQ(InitDictionary(), window);

    dic_default_engine()->popupBaseProc = recording_base;
    EXPECT_EQ(popup_proc(window, 0x0200, 3, -4), 77);
    // The paint uses the colours of the latest look-up and stays with the frame.
    dic_default_engine()->activeSettings.textColor = 0x00112233;
    dic_default_engine()->activeSettings.backColor = 0x00445566;
    EXPECT_EQ(popup_proc(window, PLAT_WM_PAINT, 0, 0), 0);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"base 512 3 -4", "paint"}));
    EXPECT_EQ(fake.paintFrame, 0x00112233u);
    EXPECT_EQ(fake.paintBack, 0x00445566u);
}

} // namespace
#endif
