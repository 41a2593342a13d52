// The POSIX platform layer: messages, formatting, file search and times, the
// file operations, and the popup over the host's callbacks.
#ifndef _WIN32

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dic_fixture.h"
#include "engine.h"
#include "host/build_dialog.h"
#include "platform.h"
#include "readdic.h"

namespace {

// Every test starts and ends without a host.
class PosixPlatform : public testing::Test {
protected:
    void SetUp() override { DicSetHost(nullptr); }
    // A host's context usually points at a local of the test body, which is gone by now, so
    // clearing the host keeps later calls from reaching a dead object.
    void TearDown() override { DicSetHost(nullptr); }
};

// What the host's callbacks saw.
struct Recorder {
    // One string per recorded callback, in the order the calls came, so a test can compare a whole
    // sequence at once.
    std::vector<std::string> events;
    DicRect workArea{0, 30, 1024, 768};
    // Handed back as the result of work_area. With 0 the callback still fills in the rectangle,
    // but plat_work_area must report that there is none.
    int haveWorkArea = 1;
};

// The cast holds only for a host built by recording_host, which stores a Recorder in the context.
Recorder *rec(void *context) { return static_cast<Recorder *>(context); }

// The lambdas capture nothing, so they convert to the plain function pointers of DicHost, and all
// their state travels through the context. The Recorder must therefore outlive the time the host
// is set.
DicHost recording_host(Recorder *r)
{
    // The empty braces null every callback that is not assigned below, such as dialog_text and
    // cancel_requested.
    DicHost host{};
    host.context = r;
    host.message = [](void *c, DicWindow owner, const char *text, const char *caption) {
        rec(c)->events.push_back(std::string("message ") + caption + "|" + text +
                                 (owner ? "|owned" : ""));
    };
    host.work_area = [](void *c, DicRect *area) {
        *area = rec(c)->workArea;
        return rec(c)->haveWorkArea;
    };
    host.measure_text = [](void *c, DicFont font, const char *text, int length, DicRect *rect) {
        // The text is taken by its length, not up to a terminator, so the length must be a real
        // byte count; -1 would turn into a huge size.
        rec(c)->events.push_back("measure " + std::string(text, length) +
                                 (font ? " font" : ""));
        // 7 units per byte and 11 in height differ from the 8 by 16 cells used without a host, so
        // the result shows who did the measuring: "abc" is 21 by 11 here and 24 by 16 there.
        rect->right = rect->left + 7 * length;
        rect->bottom = rect->top + 11;
    };
    host.draw_text = [](void *c, DicFont font, const char *text, int length, const DicRect *rect,
                        DicColor textColor, DicColor backColor) {
        // The rectangle is written as left, top, right, bottom and the colours in decimal, so
        // 0x0000FF reads as 255 and 0xFFFFFF as 16777215.
        rec(c)->events.push_back("draw " + std::string(text, length) + " " +
                                 std::to_string(rect->left) + "," + std::to_string(rect->top) +
                                 "," + std::to_string(rect->right) + "," +
                                 std::to_string(rect->bottom) + " " + std::to_string(textColor) +
                                 "/" + std::to_string(backColor) + (font ? " font" : ""));
    };
    host.popup_moved = [](void *c, int x, int y, int width, int height) {
        rec(c)->events.push_back("moved " + std::to_string(x) + "," + std::to_string(y) + " " +
                                 std::to_string(width) + "x" + std::to_string(height));
    };
    host.popup_visible = [](void *c, int visible) {
        rec(c)->events.push_back("visible " + std::to_string(visible));
    };
    host.popup_painted = [](void *c, int width, int height, DicColor back, DicColor frame) {
        rec(c)->events.push_back("painted " + std::to_string(width) + "x" +
                                 std::to_string(height) + " " + std::to_string(back) + "/" +
                                 std::to_string(frame));
    };
    return host;
}

// "ルクシオ" in code page 932.
const char caption[] = "\x83\x8B\x83\x4E\x83\x56\x83\x49";

TEST_F(PosixPlatform, MessageGoesToStderrWithoutHost)
{
    // The output is the caption, a colon and a space, the text and a line feed. A text that
    // already ends in a line feed gets no second one, and an empty text still gives a line.
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"x.dic \x82\xF0", "\x83\x8B\x83\x4E\x83\x56\x83\x49: x.dic \x82\xF0\n"},
        {"line\n", "\x83\x8B\x83\x4E\x83\x56\x83\x49: line\n"},
        {"", "\x83\x8B\x83\x4E\x83\x56\x83\x49: \n"},
    };
    for (const auto &c : cases) {
        // Only one capture can be open at a time, and GetCapturedStderr ends it, so both calls
        // stand inside the loop.
        testing::internal::CaptureStderr();
        plat_message_box(nullptr, c.text, caption);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST_F(PosixPlatform, MessageGoesToTheHostsCopiedRecord)
{
    Recorder r;
    DicHost host = recording_host(&r);
    DicSetHost(&host);
    host.message = nullptr; // the library keeps its own copy
    // The address of the recorder serves only as a handle that is not null; it is compared and
    // passed on, not used as a window.
    DicWindow owner = plat_last_active_popup(reinterpret_cast<DicWindow>(&r));
    EXPECT_EQ(owner, reinterpret_cast<DicWindow>(&r));
    EXPECT_EQ(plat_last_active_popup(nullptr), nullptr);
    plat_message_box(owner, "text", "cap");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], "message cap|text|owned");

    // With the host gone the same call falls back to stderr, and the event count stays at 1
    // because the old record is no longer called.
    DicSetHost(nullptr);
    testing::internal::CaptureStderr();
    plat_message_box(owner, "again", "cap");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cap: again\n");
    EXPECT_EQ(r.events.size(), 1u);
}

TEST_F(PosixPlatform, FormatConversions)
{
    char out[1100];
    const std::string longText(600, 'L');
    // The result is the length without the terminator: 2 + 1 + 2 + 1 + 9 + 1 + 1 + 1 + 3 + 1 = 22,
    // where %3ld pads 7 to three places and %% gives one character.
    EXPECT_EQ(plat_format(out, "%s|%d|%ld|%c|%3ld%%", "ab", -5, 123456789L, 'x', 7L), 22);
    EXPECT_STREQ(out, "ab|-5|123456789|x|  7%");
    // The precision cuts the 600 letters to 500, and the two brackets make 502.
    EXPECT_EQ(plat_format(out, "[%.500s]", longText.c_str()), 502);
    EXPECT_EQ(std::string(out), "[" + longText.substr(0, 500) + "]");
    // Shift-JIS bytes pass unchanged: "%s を使用できません".
    EXPECT_EQ(plat_format(out, "%s \x82\xF0", "a.yri"), 8);
    EXPECT_STREQ(out, "a.yri \x82\xF0");
}

TEST_F(PosixPlatform, FormatStopsAt1024Bytes)
{
    // The buffer is longer than the limit and filled with a marker. The 1023 characters and the
    // terminator take up indexes 0 to 1023, so the marker at 1024 must survive.
    std::vector<char> out(1100, 'g');
    const std::string text(2000, 't');
    EXPECT_EQ(plat_format(out.data(), "%s", text.c_str()), 1023);
    EXPECT_EQ(std::strlen(out.data()), 1023u);
    EXPECT_EQ(out[1024], 'g');
}

// A scratch directory that is the current directory during the test.
class PosixPlatformFiles : public PosixPlatform {
protected:
    // dir is the scratch directory as getcwd reports it, and previous is where the test run stood
    // before.
    std::string dir, previous;

    void SetUp() override
    {
        PosixPlatform::SetUp();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/yrdic-posix-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        ASSERT_EQ(chdir(pattern), 0);
        // The path is read back because getcwd gives it with symbolic links resolved, which may
        // differ from the pattern if /tmp is itself a link. The expected paths are built on this
        // form.
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        dir = here;
    }
    void TearDown() override
    {
        // The process steps out before the directory is deleted, so that the next test does not
        // start in a directory that no longer exists.
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        PosixPlatform::TearDown();
    }
    // Creates an empty file, or empties one that exists. A failed assertion here leaves only this
    // helper, not the test that called it.
    static void touch(const std::string &path)
    {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
};

TEST_F(PosixPlatformFiles, SearchPath)
{
    ASSERT_EQ(mkdir("sub", 0755), 0);
    touch("a.txt");
    touch("sub/b.txt");
    // The second byte of this name is 0x5C, the code of a backslash, and must not be taken for a
    // separator.
    touch("\x95\x5C.txt"); // 表.txt
    ASSERT_EQ(symlink("sub", "link"), 0);
    // The last component of the scratch path lets one row climb out through ".." and come back in
    // by name.
    const std::string base = dir.substr(dir.rfind('/') + 1);
    const struct {
        const char *path;
        std::string name;
        std::string expected; // relative to the scratch directory; empty: not found
    } cases[] = {
        {nullptr, "a.txt", "/a.txt"},
        {".", "a.txt", "/a.txt"},
        {"", "a.txt", "/a.txt"},
        {nullptr, "./sub/../a.txt", "/a.txt"},
        {nullptr, "sub//b.txt", "/sub/b.txt"},
        {nullptr, "../" + base + "/sub/./b.txt", "/sub/b.txt"},
        {nullptr, dir + "/sub/b.txt", "/sub/b.txt"},
        {"sub", "b.txt", "/sub/b.txt"},
        {nullptr, "\x95\x5C.txt", "/\x95\x5C.txt"},
        // Links are kept as named, and ".." is taken by the text.
        {nullptr, "link/b.txt", "/link/b.txt"},
        {nullptr, "link/../a.txt", "/a.txt"},
        {nullptr, "missing.txt", ""},
        {nullptr, "sub", ""},
        {nullptr, "", ""},
        {nullptr, "a.txt/", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[4096];
        unsigned n = plat_search_path(c.path, c.name.c_str(), sizeof buffer, buffer);
        // The search of the standard order with the time finds the same.
        char found[4096];
        // A value no row expects, so a time that was not written would show up in the comparison.
        DosFileTime time = 12345;
        // plat_find_file takes no directory, so only rows with a null path can be compared. The
        // others copy n into m, which keeps the not-found check below valid for both kinds of row.
        unsigned m = c.path ? n : plat_find_file(c.name.c_str(), sizeof found, found, &time);
        if (c.expected.empty()) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(m, 0u);
            continue;
        }
        // The result counts the bytes of the full path without its terminator.
        EXPECT_EQ(n, dir.size() + c.expected.size());
        EXPECT_EQ(std::string(buffer), dir + c.expected);
        if (!c.path) {
            EXPECT_EQ(m, n);
            EXPECT_EQ(std::string(found), dir + c.expected);
            EXPECT_EQ(time, fixture::file_time(found));
        }
    }

    // The full path and its terminator must fit.
    char buffer[4096];
    // "/a.txt" adds 6 bytes to the directory. A buffer of length + 1 just holds the path and its
    // terminator; one byte less gives 0 and not a shortened path.
    const unsigned length = (unsigned)(dir.size() + 6);
    EXPECT_EQ(plat_search_path(nullptr, "a.txt", length + 1, buffer), length);
    EXPECT_EQ(plat_search_path(nullptr, "a.txt", length, buffer), 0u);
    const std::string huge(9000, 'n');
    EXPECT_EQ(plat_search_path(nullptr, huge.c_str(), sizeof buffer, buffer), 0u);
}

// Sets TZ for one test and restores it afterwards.
struct ZoneScope {
    std::string saved;
    // Tells a TZ that was not set from one that was set but empty, since the two are restored
    // differently.
    bool had;
    explicit ZoneScope(const char *zone)
    {
        const char *old = getenv("TZ");
        had = old != nullptr;
        if (had)
            saved = old;
        setenv("TZ", zone, 1);
        // The C library is told of the change explicitly, because localtime_r, unlike localtime,
        // need not look at TZ again by itself.
        tzset();
    }
    // Runs at the end of each loop pass, and also when a failed assertion leaves the test early,
    // so the zone never leaks into later tests.
    ~ZoneScope()
    {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST_F(PosixPlatformFiles, FileTimeIsLocalDosTime)
{
    // The high half packs the date as (year - 1980) << 9 | month << 5 | day, the low half the time
    // as hour << 11 | minute << 5 | second / 2. For 2001-02-03 04:05:06 that is 0x2A00 + 0x40 + 3
    // = 0x2A43 and 0x2000 + 0xA0 + 3 = 0x20A3. An odd second is rounded down, so 07 also gives 3.
    const struct {
        const char *zone;
        long long mtime;
        int result;
        DosFileTime expected;
    } cases[] = {
        {"UTC0", 981173106, 1, 0x2A4320A3},    // 2001-02-03 04:05:06
        {"UTC0", 981173107, 1, 0x2A4320A3},    // two-second steps
        {"JST-9", 981173106, 1, 0x2A4368A3},   // 13:05:06 local
        {"EST5EDT,M3.2.0,M11.1.0", 994248000, 1, 0x2AE44000}, // 2001-07-04 08:00 summer time
        {"UTC0", 315532800, 1, 0x00210000},    // 1980-01-01 00:00:00, the first
        {"JST-9", 315532799, 1, 0x0021477D},   // 1979 in UTC, 1980-01-01 08:59:58 local
        {"UTC0", 315532799, 0, 0},             // 1979-12-31: no MS-DOS time
        {"UTC0", 4354819198LL, 1, 0xFF9FBF7D}, // 2107-12-31 23:59:58, the last
    };
    touch("t.dic");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.mtime));
        ZoneScope zone(c.zone);
        // The first entry is the access time and the second the modification time; both get the
        // same value.
        struct timeval times[2] = {{(time_t)c.mtime, 0}, {(time_t)c.mtime, 0}};
        ASSERT_EQ(utimes("t.dic", times), 0);
        FILE *f = plat_files.open("t.dic", "rb");
        ASSERT_NE(f, nullptr);
        // The marker also shows that a failed conversion stores 0: the 1979 row expects the result
        // 0 and the time 0, not 12345.
        DosFileTime t = 12345;
        EXPECT_EQ(plat_files.file_time(f, &t), c.result);
        EXPECT_EQ(t, c.expected) << std::hex << t;
        EXPECT_EQ(plat_files.close(f), 0);
        // The same time by path, with the file found whether it can be given or not.
        char found[4096];
        t = 12345;
        EXPECT_NE(plat_find_file("t.dic", sizeof found, found, &t), 0u);
        EXPECT_EQ(t, c.expected) << std::hex << t;
    }
}

TEST_F(PosixPlatformFiles, DefaultOperations)
{
    const PlatFileOps &ops = plat_default_files;
    // The table in use must start out with the default entries; tests that go through plat_files
    // rely on that.
    EXPECT_EQ(plat_files.open, ops.open);
    EXPECT_EQ(plat_files.replace, ops.replace);

    FILE *f = ops.open("new.yri", "wb");
    ASSERT_NE(f, nullptr);
    // 3 + 2 + 3 bytes. The carriage return and line feed are written as they stand, and the size
    // of 8 checked further down confirms it.
    EXPECT_EQ(ops.write("abc\r\ndef", 8, f), 8u);
    EXPECT_EQ(ops.flush(f), 0);
    EXPECT_EQ(ops.close(f), 0);
    // The target exists already, so the replacement has to overwrite it; afterwards the old name
    // must be gone.
    touch("old.yri");
    EXPECT_EQ(ops.replace("new.yri", "old.yri"), 0);
    EXPECT_EQ(access("new.yri", F_OK), -1);

    // A file that can be written, or none at all; a directory cannot be.
    EXPECT_EQ(ops.writable("old.yri"), 1);
    EXPECT_EQ(ops.writable("missing.yri"), 1);
    EXPECT_EQ(ops.writable("."), 0);

    f = ops.open("old.yri", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ops.size(f), 8);
    EXPECT_EQ(ops.seek(f, 3), 0);
    // Zero-filled, so the 5 bytes left after offset 3 are followed by a terminator for the string
    // comparison. Asking for 16 gives a short count, not an error.
    char buffer[16] = {};
    EXPECT_EQ(ops.read(buffer, sizeof buffer, f), 5u);
    EXPECT_STREQ(buffer, "\r\ndef");
    EXPECT_EQ(ops.close(f), 0);

    // Reads at an offset: whole, cut at the end, past the end.
    f = ops.open("old.yri", "rb");
    ASSERT_NE(f, nullptr);
    const struct {
        long offset;
        size_t size;
        std::string expected;
    } reads[] = {{1, 4, "bc\r\n"}, {5, 10, "def"}, {8, 2, ""}, {100, 2, ""}};
    for (const auto &r : reads) {
        // No row asks for more than 10 of the 16 bytes, so a zero always remains to end the
        // string.
        char bytes[16] = {};
        EXPECT_EQ(ops.read_at(f, r.offset, bytes, r.size), r.expected.size()) << r.offset;
        EXPECT_EQ(std::string(bytes), r.expected) << r.offset;
    }
    EXPECT_EQ(ops.close(f), 0);
    EXPECT_EQ(ops.remove("old.yri"), 0);
    EXPECT_EQ(ops.remove("old.yri"), -1);
    EXPECT_EQ(ops.open("old.yri", "rb"), nullptr);
    EXPECT_NE(ops.replace("missing", "old.yri"), 0);
}

TEST_F(PosixPlatform, ScreenWithoutHost)
{
    PlatRect area{1, 2, 3, 4};
    EXPECT_EQ(plat_work_area(&area), 0);
    EXPECT_EQ(plat_system_metric(PLAT_SM_CXFULLSCREEN), 1024);
    // A maximised client area plus one caption is the whole 768-pixel screen.
    EXPECT_EQ(plat_system_metric(PLAT_SM_CYFULLSCREEN) + plat_system_metric(PLAT_SM_CYCAPTION),
              768);
    // Together with the sum above this fixes the full-screen client height at 768 - 19 = 749.
    EXPECT_EQ(plat_system_metric(PLAT_SM_CYCAPTION), 19);
    EXPECT_EQ(plat_system_metric(0), 0);

    Recorder r;
    DicHost host = recording_host(&r);
    DicSetHost(&host);
    EXPECT_EQ(plat_work_area(&area), 1);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 30);
    EXPECT_EQ(area.right, 1024);
    EXPECT_EQ(area.bottom, 768);
    // The library's copy of the record still holds the pointer to r, so the change takes effect
    // without setting the host again.
    r.haveWorkArea = 0;
    EXPECT_EQ(plat_work_area(&area), 0);
}

// Each row: the text, the width tried, and the measured right and bottom.
TEST_F(PosixPlatform, DefaultMeasureWrapsAtSpaces)
{
    // Without a host each byte is a cell 8 wide and each line is 16 high. At width 80, "aaaa bbbb"
    // takes 9 cells, or 72; adding " cccc" would need 14, so it wraps, giving 72 by 32.
    const struct {
        const char *text;
        int width, right, bottom;
    } cases[] = {
        {"", 100, 0, 0},
        {"abc", 100, 24, 16},
        {"abc\n", 100, 24, 16},         // a final line feed starts no line
        {"ab\ncde", 100, 24, 32},
        {"a\n\nb", 100, 8, 48},
        {"\n", 100, 0, 16},
        {"aaaa bbbb cccc", 80, 72, 32},  // 10 cells: "aaaa bbbb" / "cccc"
        {"aaaa bbbbb", 80, 80, 16},      // exactly 10 cells
        {"aaaaaaaaaaaa b", 80, 96, 32},  // a word wider than the width keeps its line
        {"  ab", 80, 32, 16},            // leading spaces count
        {"ab   ", 80, 16, 16},           // trailing spaces do not
        {"ab  cd", 48, 48, 16},
        {"ab  cd", 40, 16, 32},          // the spaces at the wrap are dropped
        {"a b", 4, 8, 32},               // narrower than a cell: a word per line
        {"\x93\xFA\x96\x7B \x8C\xEA", 40, 32, 32}, // 日本 / 語: a cell per byte
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The incoming right edge is the width to wrap at, and the call replaces it with the
        // measured one. The incoming bottom of 100 sets no limit and is overwritten too.
        PlatRect rect{0, 0, c.width, 100};
        plat_measure_text(plat_get_dc(nullptr), c.text, (int)std::strlen(c.text), &rect);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, c.right);
        EXPECT_EQ(rect.bottom, c.bottom);
    }
    // The wrap width is right minus left, again 80, so the result is the earlier row shifted by 5.
    // A length of -1 measures up to the terminator.
    PlatRect rect{5, 5, 85, 100};
    plat_measure_text(plat_get_dc(nullptr), "aaaa bbbb cccc", -1, &rect);
    EXPECT_EQ(rect.right, 5 + 72);
    EXPECT_EQ(rect.bottom, 5 + 32);
}

// A global because a window procedure has no context argument; the test resets it before use.
int paints;

intptr_t recording_procedure(DicWindow window, unsigned message, uintptr_t wParam,
                             intptr_t lParam)
{
    // A paint returns its running number, so the caller can tell that this procedure answered and
    // how often it has run.
    return message == PLAT_WM_PAINT ? ++paints : -1;
}

TEST_F(PosixPlatform, PopupOverTheHost)
{
    Recorder r;
    DicHost host = recording_host(&r);
    DicSetHost(&host);
    DicWindow popup = plat_create_popup(nullptr);
    ASSERT_NE(popup, nullptr);
    // There is one popup: asking again gives the same window, not a second one.
    EXPECT_EQ(plat_create_popup(nullptr), popup);
    EXPECT_TRUE(plat_is_window(popup));

    // The base procedure answers 0; repaint_now runs the installed one at once.
    paints = 0;
    // plat_subclass_window returns the procedure it replaces. It is kept here so that it can be
    // called directly and put back at the end.
    DicWindowProc base = plat_subclass_window(popup, recording_procedure);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(plat_call_window_proc(base, popup, 0x0200, 0, 0), 0);
    EXPECT_EQ(plat_subclass_window(popup, recording_procedure), recording_procedure);
    plat_repaint_now(popup);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(plat_call_window_proc(recording_procedure, popup, PLAT_WM_PAINT, 0, 0), 2);

    DicDC dc = plat_get_dc(popup);
    // Any pointer that is not null will do as a font, since the recorder only notes whether it was
    // given one.
    DicFont font = reinterpret_cast<DicFont>(&r);
    DicFont before = plat_select_font(dc, font);
    plat_move_window(popup, 10, 20, 1, 1, 0);
    plat_show_window(popup, PLAT_SW_SHOWNA);
    plat_move_window(popup, 15, 25, 110, 50, 1);
    plat_paint_frame(popup, 0xFFFFFF, 0x000000);
    PlatRect rect{0, 0, 450, 100};
    plat_measure_text(dc, "abc", 3, &rect);
    EXPECT_EQ(rect.right, 21);
    EXPECT_EQ(rect.bottom, 11);
    rect = {5, 5, 26, 11};
    plat_draw_text(dc, "abc", 3, &rect, 0x0000FF, 0xFFFFFF);
    plat_show_window(popup, PLAT_SW_HIDE);
    // Selecting a font returns the one it replaces, so this both restores the earlier font and
    // proves that the fake one was still selected.
    EXPECT_EQ(plat_select_font(dc, before), font);
    plat_release_dc(popup, dc);

    const std::vector<std::string> expected = {
        "moved 10,20 1x1",
        "visible 1",
        "moved 15,25 110x50",
        "painted 108x48 16777215/0", // the client area inside the 1-pixel border
        "measure abc font",
        "draw abc 5,5,26,11 255/16777215 font",
        "visible 0",
    };
    // The whole list is compared, so a missing, extra or reordered callback fails the test.
    EXPECT_EQ(r.events, expected);
    // The test does not destroy the popup, so the recording procedure is taken off it again.
    EXPECT_EQ(plat_subclass_window(popup, base), recording_procedure);
}

intptr_t init_param;

intptr_t PLAT_CALLBACK init_recorder(DicWindow dialog, unsigned message, uintptr_t wParam,
                                     intptr_t lParam)
{
    if (message == PLAT_WM_INITDIALOG)
        init_param = lParam;
    return 0;
}

// The procedure given is the dialog's, and it meets the dialog with the
// parameter given before the dialog is handed out.
TEST_F(PosixPlatform, DialogProcedureGetsItsParameterFirst)
{
    init_param = 0;
    DicWindow dialog = plat_create_progress_dialog(nullptr, nullptr, init_recorder, 1234);
    ASSERT_NE(dialog, nullptr);
    // No message is pumped in between, so the parameter must have arrived during the creation call
    // itself.
    EXPECT_EQ(init_param, 1234);
    plat_destroy_window(dialog);
}

TEST_F(PosixPlatform, DialogWithoutHostIsNeverCancelled)
{
    DicWindow dialog = plat_create_progress_dialog(nullptr, nullptr, progress_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(plat_is_window(dialog));
    plat_set_dialog_text(dialog, 200, "eiwa.txt");
    plat_show_window(dialog, PLAT_SW_SHOWNORMAL);
    plat_enable_window(nullptr, 0);
    // With nobody to ask for a cancel the pump has nothing to deliver, returns 0 and leaves the
    // dialog open.
    EXPECT_EQ(plat_pump_message(dialog), 0);
    EXPECT_TRUE(plat_is_window(dialog));
    plat_destroy_window(dialog);
    EXPECT_FALSE(plat_is_window(dialog));
    EXPECT_FALSE(plat_is_window(nullptr));
}

// asked counts how often the library polled for a cancel, and cancel is the answer it gets each
// time.
struct CancelHost {
    std::vector<std::string> texts;
    int asked = 0;
    int cancel = 0;
};

DicHost cancel_host(CancelHost *h)
{
    DicHost host{};
    host.context = h;
    host.dialog_text = [](void *c, int control, const char *text) {
        static_cast<CancelHost *>(c)->texts.push_back(std::to_string(control) + " " + text);
    };
    host.cancel_requested = [](void *c) {
        CancelHost *h = static_cast<CancelHost *>(c);
        h->asked++;
        return h->cancel;
    };
    return host;
}

// The cancel reaches the dialog procedure as a click on the cancel button
// would, as one message, and the procedure closes the dialog.
TEST_F(PosixPlatform, HostCancelClosesTheDialog)
{
    CancelHost h;
    DicHost host = cancel_host(&h);
    DicSetHost(&host);
    dic_default_engine()->host.buildOwner = nullptr;
    DicWindow dialog = plat_create_progress_dialog(nullptr, nullptr, progress_dialog_proc, 0);
    dic_default_engine()->host.progressDialog = dialog;
    plat_set_dialog_text(dialog, 300, "DICTYPE=E");
    EXPECT_EQ(plat_pump_message(dialog), 0);
    h.cancel = 1;
    EXPECT_EQ(plat_pump_message(dialog), 1);
    EXPECT_EQ(dic_default_engine()->host.progressDialog, nullptr);
    EXPECT_FALSE(plat_is_window(dialog));
    EXPECT_EQ(plat_pump_message(dialog), 0);
    plat_set_dialog_text(dialog, 100, "too late");
    EXPECT_EQ(h.texts, std::vector<std::string>{"300 DICTYPE=E"});
    EXPECT_EQ(h.asked, 2);
}

std::vector<unsigned> dialog_messages;

intptr_t keep_dialog(DicWindow window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Packs the message and its wParam into one number, with wParam in the low byte, so a single
    // comparison checks both. This works for values of wParam below 256.
    dialog_messages.push_back(message << 8 | (unsigned)wParam);
    return 0;
}

// A dialog that stays after the cancel gets it once, so the pump drains.
TEST_F(PosixPlatform, HostCancelIsDeliveredOnce)
{
    CancelHost h;
    // The host goes on answering yes for the whole test, so the second pump returns 0 only because
    // the library remembers that it has delivered the cancel.
    h.cancel = 1;
    DicHost host = cancel_host(&h);
    DicSetHost(&host);
    DicWindow dialog = plat_create_progress_dialog(nullptr, nullptr, progress_dialog_proc, 0);
    dialog_messages.clear();
    // Takes the place of progress_dialog_proc, which would close the dialog on the cancel.
    plat_subclass_window(dialog, keep_dialog);
    EXPECT_EQ(plat_pump_message(dialog), 1);
    EXPECT_EQ(plat_pump_message(dialog), 0);
    EXPECT_TRUE(plat_is_window(dialog));
    EXPECT_EQ(dialog_messages, std::vector<unsigned>{PLAT_WM_COMMAND << 8 | PLAT_IDCANCEL});
    plat_destroy_window(dialog);

    // A new dialog can be cancelled again.
    dialog = plat_create_progress_dialog(nullptr, nullptr, progress_dialog_proc, 0);
    // The new dialog starts with the procedure it was created with, so the replacement has to be
    // installed again.
    plat_subclass_window(dialog, keep_dialog);
    EXPECT_EQ(plat_pump_message(dialog), 1);
    plat_destroy_window(dialog);
}

} // namespace

#endif
