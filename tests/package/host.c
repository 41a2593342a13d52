/* A host built from the unpacked package alone (its yrdic.h and one of its
 * import libraries) and run from the package's folder: it builds the index of
 * samples\eiwa.txt through DicMakeIndex, looks up "went" with the popup shown,
 * and calls every export once. Message boxes are read and closed by a hook.
 * The exit status is 0 when every result is right. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "yrdic.h"

static HHOOK hook;
static char last_message[1024];
static int failures;

static LRESULT CALLBACK close_message_boxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = (HWND)wParam;
        HWND text = GetDlgItem(window, 0xFFFF);
        char name[16];
        if (text && GetClassNameA(window, name, sizeof name) && !strcmp(name, "#32770")) {
            GetWindowTextA(text, last_message, sizeof last_message);
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

static void expect(int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "host: %s\n", what);
        failures++;
    }
}

int main(void)
{
    char dict[MAX_PATH], index[MAX_PATH], version[YRDIC_VERSION_MAX];
    static char result[YRDIC_RESULT_MAX];
    DicSettings settings;

    hook = SetWindowsHookExA(WH_CBT, close_message_boxes, NULL, GetCurrentThreadId());
    expect(GetFullPathNameA("samples\\eiwa.txt", sizeof dict, dict, NULL) > 0, "no full path");
    strcpy(index, dict);
    strcpy(strrchr(index, '.'), ".YRI");

    expect(DicVersion(version) == 100 && !strcmp(version, "Dic Version 1.0"), "DicVersion");
    expect(DicMakeIndex(NULL, dict, index, 'E') == 1, "DicMakeIndex did not return 1");
    /* "辞書のインデックス(%s)を作成しました\n" with the index path */
    expect(strstr(last_message, index) && strstr(last_message, "\x8d\xec\x90\xac\x82\xb5\x82\xdc"
                                                               "\x82\xb5\x82\xbd"),
           "no report of the built index");
    expect(GetFileAttributesA(index) != INVALID_FILE_ATTRIBUTES, "no index file");

    expect(InitDictionary() != NULL, "InitDictionary");
    memset(&settings, 0, sizeof settings);
    settings.dictPath[0] = dict;
    settings.enabled[0] = 1;
    settings.inflect[0] = 1;
    settings.backColor = RGB(255, 255, 224);
    expect(DicStart("went", "", 100, 100, 1, 100, result, &settings) == 1, "DicStart");
    expect(settings.indexOk == 1 && settings.popupShown == 1, "indexOk or popupShown not 1");
    /* went is the past tense of go: both entries, then slot 1's separator. */
    expect(strstr(result, "\x81\xa1went") && strstr(result, "\x81\xa1go") &&
               strstr(result, " 1 "),
           "the entries of went and go are missing");
    expect(EndDictionary() == 1, "EndDictionary");
    printf("%s", result);
    return failures ? 1 : 0;
}
