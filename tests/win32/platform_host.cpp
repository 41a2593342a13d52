// The Win32 platform layer against the real USER32, GDI32 and KERNEL32 (under
// wine on a 1024 x 768 virtual screen). The program's own module holds the
// MAKEINDEX resource, so it stands in for the DLL's instance.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine.h"
#include "host/build_dialog.h"
#include "message_catcher.h"
#include "readdic.h"
#include "resource.h"

namespace {

// "ＹＲルクシオ:インデックス作成中"
const char make_index_caption[] = "\x82\x78\x82\x71\x83\x8B\x83\x4E\x83\x56\x83\x49:"
                                  "\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58"
                                  "\x8D\xEC\x90\xAC\x92\x86";

HINSTANCE self() { return GetModuleHandleA(nullptr); }

// An empty text and a failed call both give an empty string; a text longer than 1023 bytes is cut.
std::string window_text(HWND window)
{
    char text[1024];
    int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? n : 0);
}

// A top-level window that plays the host's window.
struct HostWindow {
    // Without WS_VISIBLE the window stays hidden; it serves as owner and can still be enabled and
    // disabled.
    HWND handle = CreateWindowExA(0, "static", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  self(), nullptr);
    ~HostWindow() { DestroyWindow(handle); }
};

void pump_all()
{
    for (int i = 0; i < 1000 && plat_pump_message(dic_default_engine()->host.progressDialog); i++)
        ;
}

// A scratch directory beside the test's working directory, made current for
// the test and removed with what it holds afterwards.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetCurrentDirectoryA(sizeof previous, previous);
        CreateDirectoryA("platform_host.tmp", nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA("platform_host.tmp"));
    }
    // Empties the directory, leaves it and then removes it, in that order, because Windows removes
    // neither a full directory nor the current one.
    void TearDown() override
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA("*", &found);
        if (search != INVALID_HANDLE_VALUE) {
            // The search also returns the entries for the directory itself and its parent;
            // deleting these just fails and does no harm.
            do
                DeleteFileA(found.cFileName);
            while (FindNextFileA(search, &found));
            // An open search would keep the directory in use and block its removal.
            FindClose(search);
        }
        SetCurrentDirectoryA(previous);
        RemoveDirectoryA("platform_host.tmp");
    }
    static void write_file(const char *path, const char *text)
    {
        FILE *file = plat_files.open(path, "wb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(plat_files.write(text, strlen(text), file), strlen(text));
        EXPECT_EQ(plat_files.close(file), 0);
    }
    // A missing file gives a marker, which keeps it apart from an empty file. At most 256 bytes
    // are read, enough for the short texts here.
    static std::string read_file(const char *path)
    {
        FILE *file = plat_files.open(path, "rb");
        if (!file)
            return "<missing>";
        char buffer[256];
        size_t n = plat_files.read(buffer, sizeof buffer, file);
        plat_files.close(file);
        return std::string(buffer, n);
    }
    // Sets a file's last-write time to a local time.
    static void set_local_time(const char *path, WORD year, WORD month, WORD day, WORD hour,
                               WORD minute, WORD second)
    {
        // The third member is the day of the week, which the conversion to a file time ignores.
        SYSTEMTIME time = {year, month, 0, day, hour, minute, second, 0};
        FILETIME local, universal;
        ASSERT_TRUE(SystemTimeToFileTime(&time, &local));
        // Files store universal time. This call applies the daylight saving rule in force now, not
        // the one of the given date, so the time reads back unchanged for certain only if the
        // reader converts the same way.
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &universal));
        HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // The two nulls leave the creation and access times as they are.
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &universal));
        CloseHandle(file);
    }
    // Gives -1 when the file cannot be opened and otherwise the result of file_time, so a test can
    // tell a missing file from a time without a DOS form, which gives 0.
    static int time_of(const char *path, DosFileTime *time)
    {
        FILE *file = plat_files.open(path, "rb");
        if (!file)
            return -1;
        int ok = plat_files.file_time(file, time);
        plat_files.close(file);
        return ok;
    }

    char previous[MAX_PATH];
};

using PlatformFiles = ScratchDirectory;

} // namespace

TEST(PlatformMessages, BoxShowsTextAndCaptionAndBelongsToItsOwner)
{
    HostWindow host;
    MessageCatcher catcher;
    // "テスト.YRI を使用できません"
    const char text[] = "\x83\x65\x83\x58\x83\x67.YRI \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB"
                        "\x82\xDC\x82\xB9\x82\xF1";
    plat_message_box(host.handle, text, dic_caption);
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(catcher.messages()[0].text, text);
    EXPECT_EQ(catcher.messages()[0].caption, "\x83\x8B\x83\x4E\x83\x56\x83\x49"); // ルクシオ
    EXPECT_EQ(catcher.messages()[0].owner, host.handle);

    // No owner gives no popup, and an owner without popups gives itself, so the result can go
    // straight to a message box as its owner.
    EXPECT_EQ(plat_last_active_popup(nullptr), nullptr);
    EXPECT_EQ(plat_last_active_popup(host.handle), host.handle);
}

TEST(PlatformFormat, ConversionsAndTheLimitOfOnePiece)
{
    char out[2048];
    // The result counts the characters without the NUL: 2 + 3 + 6 + 1 for the values and 3 for the
    // bars make 15.
    EXPECT_EQ(plat_format(out, "%s|%d|%ld|%c", "ab", -12, 123456L, 'E'), 15);
    EXPECT_STREQ(out, "ab|-12|123456|E");
    plat_format(out, "%3ld%%|%3ld%%", 7L, 100L);
    EXPECT_STREQ(out, "  7%|100%");

    std::string long_text(1500, 'x');
    EXPECT_EQ(plat_format(out, "%.500s", long_text.c_str()), 500);
    EXPECT_EQ(std::string(out), long_text.substr(0, 500));
    // One piece is at most 1024 bytes with its NUL.
    for (size_t length : {1022, 1023, 1024, 1500}) {
        // Each length starts from a marked buffer, so byte 1024 shows whether anything was written
        // behind the piece.
        memset(out, '#', sizeof out);
        // 1022 and 1023 characters fit whole, 1024 loses its last one, and 1500 is cut to 1023.
        const size_t kept = length < 1023 ? length : 1023;
        EXPECT_EQ(plat_format(out, "%s", long_text.substr(0, length).c_str()), (int)kept) << length;
        EXPECT_EQ(strlen(out), kept);
        EXPECT_EQ(out[1024], '#');
    }

    // Shift-JIS passes through unchanged.
    plat_format(out, dic_separator_format, 5);
    EXPECT_STREQ(out, "\x81\x40\x81\xAC\x81\xAC\x81\xAC 5 \x81\xAC\x81\xAC\x81\xAC\n");
}

TEST_F(PlatformFiles, WriteReadSeekAndSize)
{
    write_file("a.txt", "abcdef");
    FILE *file = plat_files.open("a.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat_files.size(file), 6);
    EXPECT_EQ(plat_files.seek(file, 4), 0);
    // The zeros supply the terminator, since the read stores only the two bytes that are left
    // after position 4.
    char buffer[8] = {};
    EXPECT_EQ(plat_files.read(buffer, sizeof buffer, file), 2u);
    EXPECT_STREQ(buffer, "ef");
    // Reads at an offset: whole, cut at the end, past the end.
    char at[8] = {};
    EXPECT_EQ(plat_files.read_at(file, 1, at, 3), 3u);
    EXPECT_STREQ(at, "bcd");
    // Only "ef" is left from offset 4, so two of the five bytes are read; an offset past the end
    // gives 0.
    EXPECT_EQ(plat_files.read_at(file, 4, at, 5), 2u);
    EXPECT_EQ(plat_files.read_at(file, 100, at, 5), 0u);
    EXPECT_EQ(plat_files.close(file), 0);
    EXPECT_EQ(plat_files.open("missing.txt", "rb"), nullptr);
}

TEST_F(PlatformFiles, FileTimeIsTheLocalLastWriteTimeInDosForm)
{
    write_file("a.txt", "x");
    // The DOS form counts in steps of two seconds, so second 9 is stored as 4.
    set_local_time("a.txt", 2021, 3, 4, 5, 6, 9);
    DosFileTime time;
    ASSERT_EQ(time_of("a.txt", &time), 1);
    // Date in the high half: years since 1980, month, day; time in the low
    // half: hours, minutes, seconds / 2.
    EXPECT_EQ(time, (uint32_t)((41 << 9 | 3 << 5 | 4) << 16 | (5 << 11 | 6 << 5 | 4)));

    // The search with the time gives the same by path.
    char found[MAX_PATH];
    DosFileTime byPath = 0;
    EXPECT_GT(plat_find_file("a.txt", sizeof found, found, &byPath), 0u);
    EXPECT_EQ(byPath, time);

    // Second 11 is stored as 5, the next step after 4. Second 8 would have given the same value as
    // 9, and the change would not show.
    set_local_time("a.txt", 2021, 3, 4, 5, 6, 11);
    DosFileTime later;
    ASSERT_EQ(time_of("a.txt", &later), 1);
    EXPECT_NE(later, time);
    EXPECT_GT(plat_find_file("a.txt", sizeof found, found, &byPath), 0u);
    EXPECT_EQ(byPath, later);
    EXPECT_EQ(plat_find_file("missing.txt", sizeof found, found, &byPath), 0u);

    // Before 1980 the DOS form has no value.
    set_local_time("a.txt", 1975, 6, 1, 12, 0, 0);
    // The result 0 tells that there is no time, and the output is set to 0 instead of keeping the
    // value from before.
    EXPECT_EQ(time_of("a.txt", &time), 0);
    EXPECT_EQ(time, 0u);
}

TEST_F(PlatformFiles, ReplaceMovesOverAnExistingFileAndRemoveDeletes)
{
    write_file("new.tmp", "new");
    write_file("old.YRI", "old");
    // The source comes first, then the target; 0 means success.
    EXPECT_EQ(plat_files.replace("new.tmp", "old.YRI"), 0);
    EXPECT_EQ(read_file("old.YRI"), "new");
    EXPECT_EQ(read_file("new.tmp"), "<missing>");
    // The first move used up the source, so the same call must now fail.
    EXPECT_NE(plat_files.replace("new.tmp", "old.YRI"), 0);

    // A flush puts the stream's bytes into the file, through its handle onto the disk.
    FILE *f = plat_files.open("old.YRI", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(plat_files.write("flushed", 7, f), 7u);
    EXPECT_EQ(plat_files.flush(f), 0);
    // Read through a second stream while the first is still open, so the text can have come only
    // from the flush and not from the close.
    EXPECT_EQ(read_file("old.YRI"), "flushed");
    EXPECT_EQ(plat_files.close(f), 0);

    EXPECT_EQ(plat_files.remove("old.YRI"), 0);
    EXPECT_EQ(read_file("old.YRI"), "<missing>");
    // Removing a file that is gone is reported as a failure.
    EXPECT_NE(plat_files.remove("old.YRI"), 0);
}

TEST_F(PlatformFiles, SearchPathGivesTheFullPathThatFits)
{
    write_file("dict.YRI", "x");
    char full[MAX_PATH];
    ASSERT_GT(GetFullPathNameA("dict.YRI", sizeof full, full, nullptr), 0u);
    // The length leaves out the terminator, as do the results compared with it below.
    const unsigned length = (unsigned)strlen(full);

    char buffer[4096];
    EXPECT_EQ(plat_search_path(".", "dict.YRI", sizeof buffer, buffer), length);
    EXPECT_STREQ(buffer, full);
    // Without a directory the system's own search order applies, which includes the current
    // directory.
    EXPECT_EQ(plat_search_path(nullptr, "dict.YRI", DIC_SEARCH_BUFFER, buffer), length);
    EXPECT_STREQ(buffer, full);
    // A buffer without room for the terminator is no result.
    EXPECT_EQ(plat_search_path(".", "dict.YRI", length, buffer), 0u);
    EXPECT_EQ(plat_search_path(".", "other.YRI", sizeof buffer, buffer), 0u);
}

// Set by init_recorder and cleared before the dialog is created, so an old value cannot pass the
// test.
intptr_t init_param;

// Returning 0 leaves the default handling to the dialog manager.
intptr_t PLAT_CALLBACK init_recorder(DicWindow dialog, unsigned message, uintptr_t wParam,
                                     intptr_t lParam)
{
    if (message == PLAT_WM_INITDIALOG)
        init_param = lParam;
    return 0;
}

// The procedure is called as a DLGPROC, first with the parameter given.
TEST(PlatformDialog, DialogProcedureGetsItsParameterFirst)
{
    HostWindow host;
    init_param = 0;
    HWND dialog = plat_create_progress_dialog(self(), host.handle, init_recorder, 1234);
    ASSERT_NE(dialog, nullptr);
    // WM_INITDIALOG is sent while the dialog is being created, so the value is there as soon as
    // the call returns.
    EXPECT_EQ(init_param, 1234);
    plat_destroy_window(dialog);
}

TEST(PlatformDialog, ProgressDialogComesFromTheResourceHiddenAndOwned)
{
    HostWindow host;
    HWND dialog = plat_create_progress_dialog(self(), host.handle, progress_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window_text(dialog), make_index_caption);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), host.handle);
    EXPECT_FALSE(IsWindowVisible(dialog));
    for (int id : {IDC_PROGRESS, IDC_DICTPATH, IDC_DICTTYPE, IDCANCEL})
        EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;

    // The test sets the text of one control and reads it back from the control's own window.
    plat_set_dialog_text(dialog, IDC_DICTTYPE, "DICTYPE=E");
    EXPECT_EQ(window_text(GetDlgItem(dialog, IDC_DICTTYPE)), "DICTYPE=E");
    plat_show_window(dialog, PLAT_SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(plat_is_window(dialog), 1);
    plat_destroy_window(dialog);
    EXPECT_EQ(plat_is_window(dialog), 0);
}

TEST(PlatformDialog, EscapeKeyReachesTheDialogProcedureThroughThePump)
{
    HostWindow host;
    dic_default_engine()->host.buildOwner = host.handle;
    dic_default_engine()->host.progressDialog =
        plat_create_progress_dialog(self(), host.handle, progress_dialog_proc, 0);
    HWND dialog = dic_default_engine()->host.progressDialog;
    ASSERT_NE(dialog, nullptr);
    plat_show_window(dialog, PLAT_SW_SHOWNORMAL);
    plat_enable_window(host.handle, 0);
    EXPECT_FALSE(IsWindowEnabled(host.handle));

    // The dialog manager turns Esc into IDCANCEL only when the pump hands the
    // key to IsDialogMessageA.
    PostMessageA(GetDlgItem(dialog, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
    pump_all();
    EXPECT_EQ(dic_default_engine()->host.progressDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(host.handle));
    EXPECT_EQ(plat_pump_message(nullptr), 0);
}

namespace {
// Holds WM_APP plus the wParam of the last such message, so 7 arrives as WM_APP + 7 and a lost
// parameter shows as well.
UINT last_posted;
LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        last_posted = message + (UINT)wParam;
    // The recorded message is passed on like the others, since the procedure only watches.
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

TEST(PlatformDialog, PumpDispatchesWhatIsWaitingAndThenReportsNothing)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = recording_procedure;
    windowClass.hInstance = self();
    windowClass.lpszClassName = "yrdic_recorder";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "yrdic_recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, self(), nullptr);
    ASSERT_NE(window, nullptr);
    last_posted = 0;
    PostMessageA(window, WM_APP, 7, 0);
    // One call takes one message, which need not be the posted one, so the queue is emptied before
    // last_posted is checked.
    EXPECT_EQ(plat_pump_message(nullptr), 1);
    pump_all();
    EXPECT_EQ(last_posted, (UINT)WM_APP + 7);
    EXPECT_EQ(plat_pump_message(nullptr), 0);
    DestroyWindow(window);
}

namespace {
// The two colours differ, so a pixel tells whether the frame or the background was painted there.
const DicColor back_color = RGB(0x20, 0x40, 0x60);
const DicColor frame_color = RGB(0xF0, 0x10, 0x30);
// The procedure that the subclassing replaced, stored by the test. test_popup_proc hands
// everything but the paint to it, so it must be set before such messages arrive.
DicWindowProc base_procedure;
int paints;
int texts_set;

// Counts text changes and passes them on, but answers the paint itself with the library's frame,
// so the static control never draws its own content.
intptr_t test_popup_proc(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_SETTEXT)
        texts_set++;
    if (message != WM_PAINT)
        return plat_call_window_proc(base_procedure, window, message, wParam, lParam);
    paints++;
    plat_paint_frame(window, back_color, frame_color);
    return 0;
}

// Gives each test a new popup and a device context for it. The context is held for the whole test
// and released before its window is destroyed.
class PlatformPopup : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup = plat_create_popup(self());
        ASSERT_NE(popup, nullptr);
        dc = plat_get_dc(popup);
    }
    void TearDown() override
    {
        plat_release_dc(popup, dc);
        DestroyWindow(popup);
    }
    // The rectangle goes in with the width allowed for the text and comes back with the space the
    // text needs.
    PlatRect measure(const char *text, int width)
    {
        PlatRect rect = {0, 0, width, 100};
        plat_measure_text(dc, text, (int)strlen(text), &rect);
        return rect;
    }

    HWND popup = nullptr;
    HDC dc = nullptr;
};
} // namespace

TEST_F(PlatformPopup, IsAHiddenBorderedStaticOfTheGivenModule)
{
    char className[32];
    GetClassNameA(popup, className, sizeof className);
    EXPECT_STREQ(className, "Static");
    LONG_PTR style = GetWindowLongPtrA(popup, GWL_STYLE);
    // WS_VISIBLE is in the mask but not in the expected value, so the check also proves that the
    // popup starts hidden.
    EXPECT_EQ(style & (WS_POPUP | WS_BORDER | WS_VISIBLE), WS_POPUP | WS_BORDER);
    EXPECT_EQ(GetWindowLongPtrA(popup, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(self()));
    // For a popup window GetParent returns the owner, so null means that it has none.
    EXPECT_EQ(GetParent(popup), nullptr);
    EXPECT_EQ(window_text(popup), "");
}

TEST_F(PlatformPopup, SubclassSeesEveryMessageAndPaintsTheFrameAtOnce)
{
    base_procedure = plat_subclass_window(popup, test_popup_proc);
    ASSERT_NE(base_procedure, nullptr);
    // The counters are shared by the file and start afresh here.
    texts_set = paints = 0;
    // Messages other than the paint reach the static's own procedure.
    SetWindowTextA(popup, "kept");
    EXPECT_EQ(texts_set, 1);
    EXPECT_EQ(window_text(popup), "kept");

    // The arguments are position and size, while GetWindowRect gives edges: 30 + 120 = 150 and 40
    // + 50 = 90.
    plat_move_window(popup, 30, 40, 120, 50, TRUE);
    RECT outer;
    GetWindowRect(popup, &outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    EXPECT_EQ(outer.right, 150);
    EXPECT_EQ(outer.bottom, 90);

    plat_show_window(popup, PLAT_SW_SHOWNA);
    // Showing the window may already have painted it; the count restarts so that only
    // plat_repaint_now can raise it.
    paints = 0;
    plat_repaint_now(popup);
    EXPECT_GE(paints, 1) << "painted before plat_repaint_now returned";
    RECT client;
    GetClientRect(popup, &client);
    EXPECT_EQ(GetPixel(dc, 0, 0), frame_color);
    // The right and bottom edges lie outside the client area, so its last pixel is one less in
    // both directions.
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), frame_color);
    EXPECT_EQ(GetPixel(dc, client.right / 2, client.bottom / 2), back_color);
    plat_show_window(popup, PLAT_SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(popup));
}

TEST_F(PlatformPopup, WorkAreaIsTheWholeVirtualScreen)
{
    // The numbers hold only on a screen of 1024 x 768 without a taskbar; elsewhere this test and
    // the next one fail.
    PlatRect area;
    ASSERT_EQ(plat_work_area(&area), 1);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 1024);
    EXPECT_EQ(area.bottom, 768);
}

// The one screen of the virtual display; a point off it has it as the nearest.
TEST_F(PlatformPopup, MonitorWorkAreaOfAPoint)
{
    // One point well inside, the last pixel of the screen, and two points outside it.
    for (POINT point : {POINT{10, 10}, POINT{1023, 767}, POINT{-500, 3000}, POINT{5000, -5}}) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        PlatRect area = {};
        // Starts at a value that cannot be right, so the 0 below must have been written by the
        // call.
        int top = -1;
        ASSERT_EQ(plat_monitor_work_area(point.x, point.y, &area, &top), 1);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(area.left, 0);
        EXPECT_EQ(area.top, 0);
        EXPECT_EQ(area.right, 1024);
        EXPECT_EQ(area.bottom, 768);
    }
}

TEST_F(PlatformPopup, MeasureWrapsAtWordsAndLineFeedsAndTakesAmpersandsAsText)
{
    // The height of a single line is the unit for the checks below, which therefore do not depend
    // on the font's size.
    const PlatRect one = measure("word", 400);
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.top, 0);
    EXPECT_GT(one.right, 0);
    ASSERT_GT(one.bottom, 0);
    EXPECT_EQ(measure("word\nword", 400).bottom, 2 * one.bottom);

    // Ten words must break into more than two lines, with no line wider than the 100 allowed.
    const PlatRect wrapped = measure("word word word word word word word word word word", 100);
    EXPECT_LE(wrapped.right, 100);
    EXPECT_GT(wrapped.bottom, 2 * one.bottom);
    // A single word wider than the width keeps its width.
    EXPECT_GT(measure("wordwordwordwordwordwordwordwordwordword", 100).right, 100);
    // DT_NOPREFIX: "&&" is two characters, not an escaped one.
    EXPECT_GT(measure("a&&b", 400).right, measure("a&b", 400).right);
}

TEST_F(PlatformPopup, DrawTextPaintsTextColourOnBackColourAndSelectsFonts)
{
    // A stock font belongs to the system and is not deleted.
    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    HFONT previous = plat_select_font(dc, font);
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // A null font keeps the font that is selected.
    EXPECT_EQ(plat_select_font(dc, nullptr), nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);

    plat_move_window(popup, 0, 0, 300, 100, TRUE);
    // The window must be visible, because pixels are read back from its device context.
    plat_show_window(popup, PLAT_SW_SHOWNA);
    const DicColor text = RGB(0xFF, 0x00, 0x00), back = RGB(0x00, 0x00, 0xFF);
    PlatRect rect = measure("MMMM", 280);
    plat_draw_text(dc, "MMMM", 4, &rect, text, back);
    int textPixels = 0, backPixels = 0;
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++) {
            // Only exact matches count. Pixels blended at the edges of letters count for neither
            // colour, so the test asks for some of each and not for a total.
            COLORREF pixel = GetPixel(dc, x, y);
            textPixels += pixel == text;
            backPixels += pixel == back;
        }
    EXPECT_GT(textPixels, 0);
    EXPECT_GT(backPixels, 0);
    // Puts the first font back before TearDown releases the context.
    plat_select_font(dc, previous);
}
