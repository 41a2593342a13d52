// The result popup on the real window system: one window however often it is
// created, placed inside the work area by the layout rules, hidden on an
// empty text, painted with its frame, and a screenshot of it with Japanese
// text (popup.png in the working directory).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "message_catcher.h"
#include "engine.h"
#include "readdic.h"
#include "../../examples/screenshot.h"

namespace {

// The directory of the test's dictionary, made once for the whole program.
std::string test_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        dir = std::string(temp) + "yrdic-popup-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    return dir;
}

std::string dictionary()
{
    static std::string path;
    if (path.empty()) {
        path = test_dir() + "\\eiwa.txt";
        FILE *file = fopen(path.c_str(), "wb");
        fputs("\x81\xA1" "cat : \x94\x4C\t\x82\xCB\x82\xB1\r\n\x81\xA1go : \x8D\x73\x82\xAD\r\n\x81\xA1went : go\x82\xCC\x89\xDF\x8B\x8E\r\n", file); // "■cat : 猫\tねこ\r\n■go : 行く\r\n■went : goの過去\r\n"
        fclose(file);
        MessageCatcher catcher;
        EXPECT_EQ(DicMakeIndex(nullptr, path.c_str(), (test_dir() + "\\eiwa.YRI").c_str(), 'E'), 1);
    }
    return path;
}

BOOL CALLBACK count_static_popup(HWND window, LPARAM counter)
{
    char name[16];
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // The class comparison ignores case, since the name reads back as "Static". Comparing the
    // masked style with both bits demands WS_POPUP and WS_BORDER together; a plain non-zero test
    // would accept either one.
    if (GetClassNameA(window, name, sizeof name) && !lstrcmpiA(name, "static") &&
        (style & (WS_POPUP | WS_BORDER)) == (WS_POPUP | WS_BORDER))
        ++*reinterpret_cast<int *>(counter);
    return TRUE;
}

// EnumThreadWindows also reports hidden top-level windows, so a popup that has been created but
// not shown is counted.
int static_popups()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_static_popup, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Lets the window system deliver what the calls above have posted.
void pump()
{
    MSG msg;
    // PeekMessageA returns zero once the queue is empty, which ends the loop; GetMessageA would
    // wait there for another message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class PopupWin32 : public ::testing::Test {
protected:
    DicSettings settings = {};
    // Kept as a member so that the c_str() taken in SetUp stays valid for the whole test.
    std::string path = dictionary();
    std::vector<char> result = std::vector<char>(YRDIC_RESULT_MAX);
    // A negative height asks for characters 16 units high, not for a cell of that height.
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "MS UI Gothic");
    RECT work = {};

    void SetUp() override
    {
        settings.dictPath[0] = path.c_str();
        settings.enabled[0] = 1;
        settings.inflect[0] = 1;
        settings.textColor = RGB(0x20, 0x30, 0x90);
        settings.backColor = RGB(0xFF, 0xFF, 0xE0);
        settings.font = font;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    }

    // The dictionary is ended while the font that settings refers to still exists.
    void TearDown() override
    {
        EndDictionary();
        DeleteObject(font);
    }

    // Looks up word with the popup anchored at x, y, then pumps, so that a test sees the window
    // after its posted messages have been handled. The result is DicStart's own.
    int start(const char *word, int x, int y)
    {
        int r = DicStart(word, "", x, y, 1, 100, result.data(), &settings);
        pump();
        return r;
    }

    // The measure of the text at the starting width, as the layout makes it.
    SIZE measured(const char *text)
    {
        HDC dc = GetDC(dic_default_engine()->host.popup);
        HGDIOBJ old = SelectObject(dc, font);
        RECT r = {0, 0, (work.right - work.left) / 2 > 450 ? (work.right - work.left) / 2 : 450,
                  100};
        DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(dic_default_engine()->host.popup, dc);
        return {r.right + 10, r.bottom + 10};
    }
};

// First, while nothing has created the popup yet.
TEST_F(PopupWin32, InitDictionaryMakesOneHiddenWindow)
{
    // The test compares with this count, so other matching windows on the thread do not disturb
    // it.
    const int before = static_popups();
    HWND popup = InitDictionary();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(InitDictionary(), popup);
    EXPECT_EQ(static_popups(), before + 1);
    EXPECT_FALSE(IsWindowVisible(popup));
    char name[16];
    GetClassNameA(popup, name, sizeof name);
    EXPECT_STREQ(name, "Static");
    EXPECT_EQ(GetParent(popup), nullptr);
}

TEST_F(PopupWin32, PlacedInsideTheWorkArea)
{
    HWND popup = InitDictionary();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(start("went", 100, 100), 1);
    // Measured only after a first lookup, because it needs the text in result. The cases below
    // look up the same word, so one size serves them all.
    const SIZE size = measured(result.data());
    ASSERT_GT(size.cx, 10);
    ASSERT_GT(size.cy, 0);

    struct Case {
        const char *name;
        int x, y, yOffset;
        long left, top;
    };
    // The expected corner is the anchor plus yOffset, moved back where the popup would cross an
    // edge. An anchor at 100 with yOffset 20 gives top 120, and 300 with -50 gives 250. Anchored
    // 20 pixels before the right edge, a wider popup must end exactly at work.right.
    const Case cases[] = {
        {"where anchored, moved down by yOffset", 100, 100, 20, 100, 120},
        {"right edge", work.right - 20, 100, 0, work.right - size.cx, 100},
        {"bottom edge", 100, work.bottom - 10, 0, 100, work.bottom - size.cy},
        {"negative yOffset", 300, 300, -50, 300, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.yOffset = c.yOffset;
        // Cleared so that a 1 left by the case before cannot satisfy the check below.
        settings.popupShown = 0;
        EXPECT_EQ(start("went", c.x, c.y), 1);
        EXPECT_EQ(settings.popupShown, 1);
        EXPECT_TRUE(IsWindowVisible(popup));
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, size.cx);
        EXPECT_EQ(r.bottom - r.top, size.cy);
        EXPECT_GE(r.left, work.left);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
    }
}

TEST_F(PopupWin32, HiddenOnAnEmptyText)
{
    HWND popup = InitDictionary();
    ASSERT_EQ(start("cat", 200, 200), 1);
    ASSERT_TRUE(IsWindowVisible(popup));
    // The dictionary has no such word: the call still returns 1, and the empty result is what must
    // hide the popup left visible by "cat".
    EXPECT_EQ(start("zebra", 200, 200), 1);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_FALSE(IsWindowVisible(popup));
}

TEST_F(PopupWin32, ControlBytesReplacedInTheHostsBuffer)
{
    InitDictionary();
    ASSERT_EQ(start("cat", 200, 200), 1);
    // ■cat → 猫 ねこ, the tab of the definition now a space, and the separator.
    EXPECT_STREQ(result.data(), "\x81\xA1" "cat \x81\xA8 \x94\x4C \x82\xCB\x82\xB1\n\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 " // "■cat → 猫 ねこ\n\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 "
                                "\x81\xAC\x81\xAC\x81\xAC\n");
}

TEST_F(PopupWin32, PaintedWithTheFrameInTheTextColour)
{
    HWND popup = InitDictionary();
    ASSERT_EQ(start("went", 200, 200), 1);
    // A paint from outside leaves the background and the frame, in the latest colours.
    InvalidateRect(popup, nullptr, TRUE);
    // Has WM_PAINT handled at once, so the pixels read below are already drawn.
    UpdateWindow(popup);
    HDC dc = GetDC(popup);
    RECT client;
    GetClientRect(popup, &client);
    EXPECT_EQ(GetPixel(dc, 0, 0), settings.textColor);
    // The client rectangle's right and bottom are exclusive, so the last pixel is one less in each
    // direction.
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), settings.textColor);
    EXPECT_EQ(GetPixel(dc, 2, 2), settings.backColor);
    ReleaseDC(popup, dc);
}

TEST_F(PopupWin32, NothingShownWithoutTheWindow)
{
    HWND popup = InitDictionary();
    ShowWindow(popup, SW_HIDE);
    dic_default_engine()->host.popup = nullptr;
    EXPECT_EQ(start("went", 200, 200), 1);
    dic_default_engine()->host.popup = popup;
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_FALSE(IsWindowVisible(popup));
}

// Last: the screenshot, of the popup with Japanese text.
TEST_F(PopupWin32, Screenshot)
{
    HWND popup = InitDictionary();
    ASSERT_EQ(start("went", 300, 200), 1);
    ASSERT_EQ(settings.popupShown, 1);
    // Gives the popup time to appear on the screen before the capture.
    Sleep(200);
    RECT r;
    GetWindowRect(popup, &r);
    // Takes in 12 pixels of the surroundings on each side.
    InflateRect(&r, 12, 12);
    char shot[MAX_PATH];
    GetFullPathNameA("popup.png", sizeof shot, shot, nullptr);
    EXPECT_EQ(save_screen_png(shot, &r), 1) << shot;
    printf("screenshot: %s\n", shot);
}

} // namespace
