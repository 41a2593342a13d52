// DicMakeIndex of yrdic.dll on the real dialog manager: the MAKEINDEX dialog
// while a build pumps (its texts, its owner, the progress line), the ways of
// cancelling it, and the message boxes of every outcome. What the dialog
// shows is read by the owner window's procedure: a second thread keeps
// sending it a message, which the builder's thread takes only inside its
// pump. The owner also keeps a record of its WM_ENABLE; the message boxes
// are caught by a WH_CBT hook.
// Also a build whose dialog cannot be created (the core linked in, with a
// module that holds no MAKEINDEX), and a screenshot of the dialog
// (build-dialog.png in the working directory).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../examples/screenshot.h"
#include "engine.h"
#include "readdic.h"
#include "yrdic.h"

namespace {

typedef int(WINAPI *MakeIndexFunction)(HWND, const char *, const char *, int);

// "ＹＲルクシオ:インデックス作成中"
const char dialogCaption[] = "\x82\x78\x82\x71\x83\x8B\x83\x4E\x83\x56\x83\x49:\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x8D\xEC\x90\xAC\x92\x86"; // "ＹＲルクシオ:インデックス作成中"
const char boxCaption[] = "\x83\x8B\x83\x4E\x83\x56\x83\x49"; // ルクシオ

enum Action { NONE, CANCEL_COMMAND, CLOSE, ESCAPE_KEY, ENTER_KEY, CLICK, DESTROY };

struct Box {
    std::string text, caption;
    HWND owner;
    bool ownerEnabled; // the owner had been enabled again when the box came up
    bool dialogAlive;
};

// What one build showed.
struct Observed {
    HWND owner = nullptr;
    HWND dialog = nullptr;
    Action action = NONE;
    bool acted = false;
    bool ownedByOwner = false, visible = false, ownerDisabled = false;
    std::string pathText, typeText;
    std::vector<std::string> progress;
    std::vector<Box> boxes;
    std::string screenshot; // saved at the first pump that shows a percentage
    std::vector<int> enables; // the owner's WM_ENABLE, in order
};

Observed *observed;
volatile LONG stopSending;

std::string item_text(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void look_at_dialog(HWND dialog)
{
    Observed &o = *observed;
    if (!o.dialog) {
        o.dialog = dialog;
        o.ownedByOwner = GetWindow(dialog, GW_OWNER) == o.owner;
        o.visible = IsWindowVisible(dialog) != 0;
        o.ownerDisabled = !IsWindowEnabled(o.owner);
        o.pathText = item_text(dialog, 200);
        o.typeText = item_text(dialog, 300);
    }
    std::string progress = item_text(dialog, 100);
    if (o.progress.empty() || o.progress.back() != progress)
        o.progress.push_back(progress);
    if (!o.screenshot.empty() && !progress.empty()) {
        UpdateWindow(dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        InflateRect(&r, 16, 16);
        save_screen_png(o.screenshot.c_str(), &r);
        o.screenshot.clear();
    }
    // Act once a percentage above 0 shows, so that the lines before it are done.
    int percent = 0;
    if (o.acted || o.action == NONE || sscanf(progress.c_str(), "%d", &percent) != 1 || percent < 1)
        return;
    o.acted = true;
    HWND button = GetDlgItem(dialog, IDCANCEL);
    switch (o.action) {
    case CANCEL_COMMAND:
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        break;
    case CLOSE:
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        break;
    case ESCAPE_KEY:
        PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case ENTER_KEY:
        PostMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
        break;
    case CLICK:
        PostMessageA(button, BM_CLICK, 0, 0);
        break;
    case DESTROY:
        DestroyWindow(dialog);
        break;
    case NONE:
        break;
    }
}

LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENABLE && observed)
        observed->enables.push_back((int)wParam);
    if (message == WM_APP && observed) {
        HWND dialog = FindWindowA("#32770", dialogCaption);
        if (dialog)
            look_at_dialog(dialog);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI keep_sending(void *owner)
{
    while (!stopSending) {
        DWORD_PTR result;
        SendMessageTimeoutA((HWND)owner, WM_APP, 0, 0, SMTO_NORMAL, 200, &result);
    }
    return 0;
}

// Enabled again by the library: a TRUE after its FALSE (the box may disable
// the owner once more for itself).
bool enabled_again(const std::vector<int> &enables)
{
    for (size_t i = 0; i + 1 < enables.size(); i++)
        if (!enables[i] && enables[i + 1])
            return true;
    return false;
}

LRESULT CALLBACK on_cbt(int code, WPARAM wParam, LPARAM lParam)
{
    HWND box = (HWND)wParam;
    char className[16] = "";
    if (code == HCBT_ACTIVATE && observed && GetClassNameA(box, className, sizeof className) &&
        !strcmp(className, "#32770") && GetDlgItem(box, 0xFFFF)) {
        char text[2048] = "", caption[256] = "";
        GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
        GetWindowTextA(box, caption, sizeof caption);
        observed->boxes.push_back({text, caption, GetWindow(box, GW_OWNER),
                                   enabled_again(observed->enables),
                                   observed->dialog && IsWindow(observed->dialog)});
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class BuildDialogWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryA("yrdic.dll");
        ASSERT_NE(module, nullptr);
        makeIndex = reinterpret_cast<MakeIndexFunction>(
            reinterpret_cast<void *>(GetProcAddress(module, "DicMakeIndex")));
        ASSERT_NE(makeIndex, nullptr);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        static int serial;
        dir = std::string(temp) + "yrdic-build-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++serial);
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = owner_proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "YrdicBuildHost";
        RegisterClassA(&windowClass);
        owner = CreateWindowExA(0, "YrdicBuildHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        cbtHook = SetWindowsHookExA(WH_CBT, on_cbt, nullptr, GetCurrentThreadId());
        stopSending = 0;
        sender = CreateThread(nullptr, 0, keep_sending, owner, 0, nullptr);
    }
    void TearDown() override
    {
        InterlockedExchange(&stopSending, 1);
        WaitForSingleObject(sender, INFINITE);
        CloseHandle(sender);
        UnhookWindowsHookEx(cbtHook);
        observed = nullptr;
        DestroyWindow(owner);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((dir + "\\" + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(dir.c_str());
    }

    std::string path(const char *name) const { return dir + "\\" + name; }

    // lines lines of 100 bytes of type E; line badLine (1 on) is a bad line.
    void write_dictionary(int lines, int badLine = 0)
    {
        FILE *f = fopen(path("d.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int n = 1; n <= lines; n++) {
            char line[128];
            snprintf(line, sizeof line, n == badLine ? "bad%06d : " : "\x81\xA1w%06d : ", n); // "■w%06d : "
            std::string text = line;
            text.resize(98, 'x');
            fputs((text + "\r\n").c_str(), f);
        }
        fclose(f);
    }

    int build(Observed &o, int type = 'E', const std::string &index = "")
    {
        o.owner = owner;
        observed = &o;
        int result = makeIndex(owner, path("d.txt").c_str(),
                               (index.empty() ? path("d.YRI") : index).c_str(), type);
        observed = nullptr;
        return result;
    }

    bool exists(const char *name) const { return GetFileAttributesA(path(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

    HMODULE module = nullptr;
    MakeIndexFunction makeIndex = nullptr;
    std::string dir;
    HWND owner = nullptr;
    HHOOK cbtHook = nullptr;
    HANDLE sender = nullptr;
};

// "%3ld%% 処理中　エラー %d個" with no errors; *percent is set.
bool is_progress_line(const std::string &text, int *percent)
{
    *percent = atoi(text.substr(0, 3).c_str());
    char expected[64];
    snprintf(expected, sizeof expected, "%3d%% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 0\x8C\xC2", *percent); // "%3d%% 処理中　エラー 0個"
    return text == expected;
}

TEST_F(BuildDialogWine, TextsOwnerAndProgressWhileItPumps)
{
    write_dictionary(30000);
    Observed o;
    char shot[MAX_PATH];
    GetFullPathNameA("build-dialog.png", sizeof shot, shot, nullptr);
    o.screenshot = shot;
    ASSERT_EQ(build(o), 1);
    ASSERT_NE(o.dialog, nullptr) << "the pump never ran";
    EXPECT_EQ(o.pathText, path("d.txt"));
    EXPECT_EQ(o.typeText, "DICTYPE=E");
    EXPECT_TRUE(o.ownedByOwner);
    EXPECT_TRUE(o.visible);
    EXPECT_TRUE(o.ownerDisabled);
    int seen = 0, last = -1;
    for (const std::string &text : o.progress) {
        int percent;
        if (text.empty())
            continue;
        ASSERT_TRUE(is_progress_line(text, &percent)) << text;
        EXPECT_GT(percent, last) << text;
        EXPECT_LT(percent, 100) << text;
        last = percent;
        seen++;
    }
    EXPECT_GE(seen, 2);
    EXPECT_FALSE(IsWindow(o.dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].text, ("\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + path("d.YRI") + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n")); // "辞書のインデックス(", ")を作成しました\n"
    EXPECT_EQ(o.boxes[0].caption, boxCaption);
    EXPECT_EQ(o.boxes[0].owner, owner);
    EXPECT_TRUE(o.boxes[0].ownerEnabled);
    EXPECT_FALSE(o.boxes[0].dialogAlive);
    WIN32_FILE_ATTRIBUTE_DATA index;
    ASSERT_TRUE(GetFileAttributesExA(path("d.YRI").c_str(), GetFileExInfoStandard, &index));
    EXPECT_EQ((index.nFileSizeLow - 1024) % 12, 0u);
    EXPECT_EQ((index.nFileSizeLow - 1024) / 12, 30000u / 112 + 1);
    printf("screenshot: %s\n", shot);
}

TEST_F(BuildDialogWine, EveryWayOfCancelling)
{
    const char *names[] = {"", "IDCANCEL", "WM_CLOSE", "Esc", "Enter", "click", "destroyed"};
    // Enough lines for many pumps, so that a loaded machine's late message
    // still finds one after it.
    write_dictionary(30000, 2);
    const std::string log = path("d.txt") + " 2 : \x95\x73\x90\xB3\x82\xC8\x8D\x73 bad000002 : " + std::string(86, 'x') + "\r\n"; // " 2 : 不正な行 bad000002 : "
    for (Action action : {CANCEL_COMMAND, CLOSE, ESCAPE_KEY, ENTER_KEY, CLICK, DESTROY}) {
        Observed o;
        o.action = action;
        EXPECT_EQ(build(o), 1) << names[action];
        EXPECT_TRUE(o.acted) << names[action];
        EXPECT_TRUE(o.boxes.empty()) << names[action];
        EXPECT_FALSE(exists("d.YRI")) << names[action];
        EXPECT_FALSE(exists("d.YRI.tmp")) << names[action];
        EXPECT_TRUE(IsWindowEnabled(owner)) << names[action];
        EXPECT_FALSE(IsWindow(o.dialog)) << names[action];
        FILE *f = fopen(path("YMKDIC.LOG").c_str(), "rb");
        ASSERT_NE(f, nullptr) << names[action];
        char bytes[512] = "";
        size_t n = fread(bytes, 1, sizeof bytes - 1, f);
        fclose(f);
        EXPECT_EQ(std::string(bytes, n), log) << names[action];
        DeleteFileA(path("YMKDIC.LOG").c_str());
    }
}

TEST_F(BuildDialogWine, OutcomeMessages)
{
    std::string many;
    for (int n = 0; n < 120; n++)
        many += "bad\r\n";
    struct Case {
        std::string text;
        int type;
        std::string index;
        int result;
        std::string message;
    } cases[] = {
        {"\x81\xA1" "a : x\r\n", 'E', "", 1, "\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + path("d.YRI") + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"}, // "■a : x\r\n", "辞書のインデックス(", ")を作成しました\n"
        {"\x81\xA1" "b : x\r\n\x81\xA1" "a : y\r\n", 'E', "", 1, // "■b : x\r\n■a : y\r\n"
         "\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + path("d.YRI") + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n\x83\x47\x83\x89\x81\x5B\x90\x94 1\x8C\xC2\n"}, // "辞書のインデックス(", ")を作成しました\nエラー数 1個\n"
        {many, 'E', "", 1,
         "\x83\x47\x83\x89\x81\x5B\x82\xAA\x91\xBD\x90\x94\x94\xAD\x90\xB6\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n\x8E\xAB\x8F\x91\x82\xAA\x83\x5C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81\x41\x82\xDC\x82\xBD\x82\xCD\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xA2\x82\xA9\x8A\x6D\x94\x46\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\n"}, // "エラーが多数発生したため処理を中止しました。\n辞書がソートされているか、または「辞書のタイプ」が正しいか確認して下さい\n"
        {"", 'E', path("none\\d.YRI"), 0, path("none\\d.YRI") + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n"}, // " に書き込めません\n"
        {"\x81\xA1" "a : x\r\n", 'X', "", 0, path("d.txt") + " \x82\xCC\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"}, // "■a : x\r\n", " の「辞書のタイプ」が正しくありません\n"
        {"-", 'E', "", 0, path("d.txt") + " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"}, // " を使用できません\n"
    };
    for (const Case &c : cases) {
        DeleteFileA(path("d.txt").c_str());
        if (c.text != "-") {
            FILE *f = fopen(path("d.txt").c_str(), "wb");
            fwrite(c.text.data(), 1, c.text.size(), f);
            fclose(f);
        }
        Observed o;
        EXPECT_EQ(build(o, c.type, c.index), c.result) << c.message;
        ASSERT_EQ(o.boxes.size(), 1u) << c.message;
        EXPECT_EQ(o.boxes[0].text, (c.message));
        EXPECT_EQ(o.boxes[0].caption, boxCaption);
        EXPECT_EQ(o.boxes[0].owner, owner);
        EXPECT_TRUE(o.boxes[0].ownerEnabled) << c.message;
        EXPECT_FALSE(o.boxes[0].dialogAlive) << c.message;
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

// An old index that cannot be written gives the outcome of an index that
// cannot be created, from the start: nothing is built, and the old one stays.
// Here it is held open without write sharing (a read-only file would not do:
// wine running as root writes it all the same).
TEST_F(BuildDialogWine, OldIndexThatCannotBeWritten)
{
    write_dictionary(3000);
    FILE *f = fopen(path("d.YRI").c_str(), "wb");
    fputs("old index", f);
    fclose(f);
    HANDLE holder = CreateFileA(path("d.YRI").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Observed o;
    EXPECT_EQ(build(o), 0);
    CloseHandle(holder);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].text, path("d.YRI") + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n"); // " に書き込めません\n"
    EXPECT_FALSE(o.boxes[0].dialogAlive);
    EXPECT_TRUE(o.boxes[0].ownerEnabled);
    EXPECT_TRUE(o.progress.empty()) << "the build ran: " << o.progress.back();
    f = fopen(path("d.YRI").c_str(), "rb");
    char bytes[32] = "";
    fread(bytes, 1, sizeof bytes - 1, f);
    fclose(f);
    EXPECT_STREQ(bytes, "old index");
    EXPECT_FALSE(exists("d.YRI.tmp"));
    EXPECT_FALSE(exists("YMKDIC.LOG"));
}

// With the core linked in: a module that holds no MAKEINDEX gives no dialog;
// the build runs to its end all the same, and the owner is enabled again.
TEST_F(BuildDialogWine, WithoutADialogTheBuildStillRuns)
{
    write_dictionary(3000);
    DicInstance saved = dic_default_engine()->instance;
    dic_default_engine()->instance = GetModuleHandleA("kernel32.dll");
    Observed o;
    o.owner = owner;
    observed = &o;
    int result = DicMakeIndex(owner, path("d.txt").c_str(), path("d.YRI").c_str(), 'E');
    observed = nullptr;
    dic_default_engine()->instance = saved;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(o.dialog, nullptr);
    EXPECT_TRUE(exists("d.YRI"));
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].text, ("\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(" + path("d.YRI") + ")\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n")); // "辞書のインデックス(", ")を作成しました\n"
    EXPECT_TRUE(o.boxes[0].ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
