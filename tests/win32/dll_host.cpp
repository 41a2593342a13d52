// yrdic.dll as a host meets it: loaded by name with LoadLibraryA, the exports
// found by their plain names with GetProcAddress, the dialog template read
// from the DLL's own resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "yrdic.h"
#include "yrdic_version.h"

namespace {

// Loads the DLL at the first call and keeps the handle for the whole run, so the tests share one
// module and its state. A failed load is kept too: later calls return the same null.
HMODULE library()
{
    static HMODULE module = LoadLibraryA("yrdic.dll");
    return module;
}

// Gives null when the export is missing, so callers assert before they call through it. The step
// through void * avoids compiler warnings about casts between unrelated function types. The
// calling convention must be part of Function.
template <class Function> Function export_named(const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library(), name)));
}

// "ＹＲルクシオ:インデックス作成中"
const char make_index_caption[] = "\x82\x78\x82\x71\x83\x8B\x83\x4E\x83\x56\x83\x49:"
                                  "\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58"
                                  "\x8D\xEC\x90\xAC\x92\x86";
// "中止"
const char cancel_text[] = "\x92\x86\x8E\x7E";

// The length -1 makes the count include the terminator, which n - 1 drops again; an empty text
// gives n = 1 and so an empty string. A failure gives a marker that matches no expected text.
std::string cp932(const wchar_t *text)
{
    char out[256];
    int n = WideCharToMultiByte(932, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out, n - 1) : std::string("<not convertible>");
}

// Reads one sz_Or_Ord field of a dialog template; ordinal is set for 0xFFFF n.
const WORD *read_name(const WORD *p, std::wstring *name, WORD *ordinal)
{
    *ordinal = 0;
    // One string serves several fields in turn, so the text of the field before must go first.
    name->clear();
    if (*p == 0xFFFF) {
        *ordinal = p[1];
        // The ordinal form is exactly two words and has no terminator. A lone 0x0000 word takes
        // the other path: empty name, ordinal 0, one word consumed.
        return p + 2;
    }
    while (*p)
        name->push_back(static_cast<wchar_t>(*p++));
    return p + 1;
}

// Rounds p up to a multiple of four bytes from the start of the template. Words keep the offset
// even, so one word is enough: offset 58 becomes 60, and 60 stays.
const WORD *align_dword(const WORD *p, const void *base)
{
    size_t offset = reinterpret_cast<const BYTE *>(p) - static_cast<const BYTE *>(base);
    return offset % 4 ? p + 1 : p;
}

} // namespace

TEST(Win32Host, AnsiCodePageIs932)
{
    // Every text of the library is Shift-JIS; under another code page the
    // message boxes and the dialog would show garbage.
    EXPECT_EQ(GetACP(), 932u);
}

TEST(Win32Host, FindsTheFiveExportsByPlainName)
{
    ASSERT_NE(library(), nullptr) << "LoadLibraryA(\"yrdic.dll\") failed: " << GetLastError();
    for (const char *name :
         {"InitDictionary", "EndDictionary", "DicVersion", "DicStart", "DicMakeIndex"})
        EXPECT_NE(GetProcAddress(library(), name), nullptr) << name;
#ifndef _WIN64
    // In a 32-bit build WINAPI functions have decorated names that end in the size of their
    // arguments. Hosts ask for the plain name, so the decorated forms must not be exported.
    EXPECT_EQ(GetProcAddress(library(), "DicVersion@4"), nullptr);
    EXPECT_EQ(GetProcAddress(library(), "_DicVersion@4"), nullptr);
#endif
}

TEST(Win32Host, DicVersionWritesItsTextAndReturns100)
{
    auto dicVersion = export_named<int(WINAPI *)(char *)>("DicVersion");
    ASSERT_NE(dicVersion, nullptr);
    // The text takes 15 characters and a NUL, bytes 0 to 15. The buffer is larger and filled with
    // a mark, so a write to byte 16 shows up.
    char buffer[32];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(dicVersion(buffer), 100);
    EXPECT_STREQ(buffer, "Dic Version 1.0");
    EXPECT_EQ(buffer[YRDIC_VERSION_MAX], '#') << "wrote past the 16 bytes it may use";
}

TEST(Win32Host, VersionResourceNamesTheRelease)
{
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(library(), path, sizeof path), 0u);
    DWORD ignored;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    // VerQueryValueA returns pointers into info, so fixed, translation and the texts below are
    // valid only as long as that vector lives unchanged.
    VS_FIXEDFILEINFO *fixed;
    UINT length;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. A version 1.2.3 gives 0x00010002 here and 0x00030000 for
    // the low half, whose last word stays 0.
    const DWORD high = MAKELONG(YRDIC_VERSION_MINOR, YRDIC_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, YRDIC_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

    // The strings are found through the one translation that the resource lists.
    struct Translation {
        WORD language, codePage;
    } *translation;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    // Exactly one language and code page pair; a second one would make the length 8 instead of 4.
    ASSERT_EQ(length, sizeof *translation);
    char block[64];
    // The block name is made of both numbers as four hex digits each, so language 0x0411 with code
    // page 932 gives 041103A4.
    snprintf(block, sizeof block, "\\StringFileInfo\\%04X%04X\\", translation->language,
             translation->codePage);
    // A missing string yields a marker instead of ending the test, so the other strings are still
    // checked.
    auto value = [&](const char *name) {
        char *text;
        UINT chars;
        std::string query = std::string(block) + name;
        if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void **>(&text), &chars))
            return std::string("<missing>");
        return std::string(text);
    };
    EXPECT_EQ(value("FileVersion"), YRDIC_VERSION_TEXT);
    EXPECT_EQ(value("ProductVersion"), YRDIC_VERSION_TEXT);
    EXPECT_EQ(value("OriginalFilename"), "yrdic.dll");
    EXPECT_EQ(value("ProductName"), "yrdic");
    EXPECT_NE(value("FileDescription").find("yrdic"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(value("LegalCopyright").rfind("Copyright", 0), 0u);
}

// The result does not depend on anything being there to end: the second call follows the first
// with no InitDictionary between them.
TEST(Win32Host, EndDictionaryTwiceReturnsOneBothTimes)
{
    auto endDictionary = export_named<int(WINAPI *)(void)>("EndDictionary");
    ASSERT_NE(endDictionary, nullptr);
    EXPECT_EQ(endDictionary(), 1);
    EXPECT_EQ(endDictionary(), 1);
}

TEST(Win32Host, InitDictionaryMakesOneHiddenPopupOfTheLibrarysModule)
{
    auto initDictionary = export_named<HWND(WINAPI *)(void)>("InitDictionary");
    ASSERT_NE(initDictionary, nullptr);
    HWND popup = initDictionary();
    ASSERT_NE(popup, nullptr);
    // A repeated call hands back the existing window and does not create another.
    EXPECT_EQ(initDictionary(), popup);
    EXPECT_FALSE(IsWindowVisible(popup));
    // The instance handle comes from the DLL's process attach.
    EXPECT_EQ(GetWindowLongPtrA(popup, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(library()));
    LONG_PTR style = GetWindowLongPtrA(popup, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_BORDER), WS_POPUP | WS_BORDER);
    char className[32];
    ASSERT_GT(GetClassNameA(popup, className, sizeof className), 0);
    EXPECT_STREQ(className, "Static");
}

TEST(Win32Host, MakeIndexTemplateIsExact)
{
    HRSRC resource = FindResourceA(library(), "MAKEINDEX", MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    ASSERT_NE(resource, nullptr);
    // The pointer leads into the loaded module itself, so there is nothing to free, and the walk
    // below reads the template in place.
    const void *base = LockResource(LoadResource(library(), resource));
    ASSERT_NE(base, nullptr);

    const DLGTEMPLATE *dialog = static_cast<const DLGTEMPLATE *>(base);
    EXPECT_EQ(dialog->style, 0x80C80084u);
    EXPECT_EQ(dialog->dwExtendedStyle, 0u);
    // The walk below reads four items without looking at the count again, so another count has to
    // stop the test here.
    ASSERT_EQ(dialog->cdit, 4);
    EXPECT_EQ(dialog->x, 25);
    EXPECT_EQ(dialog->y, 23);
    EXPECT_EQ(dialog->cx, 205);
    EXPECT_EQ(dialog->cy, 65);

    std::wstring name;
    WORD ordinal;
    // The variable part starts right behind the fixed header: menu, window class and caption, in
    // that order.
    const WORD *p = reinterpret_cast<const WORD *>(dialog + 1);
    p = read_name(p, &name, &ordinal);
    EXPECT_TRUE(name.empty() && !ordinal) << "a menu";
    p = read_name(p, &name, &ordinal);
    EXPECT_TRUE(name.empty() && !ordinal) << "a window class";
    p = read_name(p, &name, &ordinal);
    EXPECT_EQ(cp932(name.c_str()), make_index_caption);
    // No DS_SETFONT, hence no font fields: the items follow.

    struct Item {
        WORD id;
        WORD atom; // 0x80 button, 0x82 static
        DWORD kind; // the low style bits: SS_CENTER, BS_DEFPUSHBUTTON
        short x, y, cx, cy;
        const char *text;
    };
    const Item expected[] = {
        {100, 0x82, SS_CENTER, 6, 31, 195, 9, ""},
        {IDCANCEL, 0x80, BS_DEFPUSHBUTTON, 72, 44, 56, 16, cancel_text},
        {200, 0x82, SS_CENTER, 7, 4, 195, 9, ""},
        {300, 0x82, SS_CENTER, 68, 16, 70, 9, ""},
    };
    // The table is in the order of the template. Each pass leaves p behind the item it read, so a
    // wrong length in one item upsets those after it.
    for (const Item &want : expected) {
        SCOPED_TRACE(want.id);
        p = align_dword(p, base);
        const DLGITEMTEMPLATE *item = reinterpret_cast<const DLGITEMTEMPLATE *>(p);
        EXPECT_EQ(item->id, want.id);
        EXPECT_EQ(item->x, want.x);
        EXPECT_EQ(item->y, want.y);
        EXPECT_EQ(item->cx, want.cx);
        EXPECT_EQ(item->cy, want.cy);
        EXPECT_EQ(item->style & 0xF, want.kind);
        EXPECT_EQ(item->style & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
        if (want.atom == 0x80) {
            EXPECT_TRUE(item->style & WS_TABSTOP);
        }
        p = reinterpret_cast<const WORD *>(item + 1);
        // The first field of an item is its class, given here as an ordinal; the second is its
        // text.
        p = read_name(p, &name, &ordinal);
        EXPECT_EQ(ordinal, want.atom);
        p = read_name(p, &name, &ordinal);
        EXPECT_EQ(cp932(name.c_str()), want.text);
        // With a count of 0 this skips just the count word.
        p += 1 + *p / sizeof(WORD); // creation data: a byte count, then the bytes
    }
}

// Handles no message, so the dialog manager does its default work and the texts seen are those of
// the template alone.
static INT_PTR CALLBACK quiet_dialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(Win32Host, MakeIndexDialogShowsItsCaptionInShiftJis)
{
    // The template has no WS_VISIBLE and nothing shows the window, so it must still be hidden at
    // the end.
    HWND dialog = CreateDialogParamA(library(), "MAKEINDEX", nullptr, quiet_dialog, 0);
    ASSERT_NE(dialog, nullptr);
    char text[128];
    // The ANSI call converts the caption to the process's code page, so the comparison holds only
    // under 932.
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, make_index_caption);
    GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
    EXPECT_STREQ(text, cancel_text);
    EXPECT_FALSE(IsWindowVisible(dialog));
    DestroyWindow(dialog);
}
