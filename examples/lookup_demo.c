/*
 * lookup_demo: a small host of yrdic.dll. It shows a page of English text;
 * resting the mouse on a word looks the word up in the five sample
 * dictionaries and shows the result in the library's popup below the pointer.
 *
 *   lookup_demo [--samples DIR] [--shot FILE.png --word WORD]
 *
 * DIR holds the sample dictionaries (default: "samples" in the current
 * directory). F5, or Dictionary > Build indexes, builds their indexes with
 * DicMakeIndex. --shot runs unattended: it builds the indexes that are
 * missing, moves the mouse onto the first WORD of the page with SendInput,
 * saves the window and its popup as a PNG and exits, 0 when the popup was
 * shown.
 */
#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "screenshot.h"
#include "yrdic.h"

/* Shows a page of words and looks up the one under the mouse. Painting lays the words out into a
   table of boxes, which hover then searches; it calls DicStart only when the box has changed and
   the indexes are there. The state lies in file statics that the window procedure's handlers
   share. In the unattended mode a posted message builds missing indexes and sends a mouse move,
   which takes the same path through hover, and a timer then saves the picture and closes the
   window. WinMain must paint once before that message is handled, as the boxes are empty until
   then. */
enum {
    IDM_BUILD = 100,
    IDM_EXIT = 101,
    WM_APP_SHOT = WM_APP + 1,
    SHOT_TIMER = 1,
    MARGIN = 20,
    MAX_BOXES = 256
};

/* This table and the next two go together by slot: slot 0 is eiwa.txt, of type 'E', with inflect
   1. A change of order in one needs the same in the others. */
static const char *const dict_files[YRDIC_SLOTS] = {"eiwa.txt", "names.txt", "waei.txt",
                                                    "terms.txt", "phrases.txt"};
static const char dict_types[YRDIC_SLOTS] = {'E', 'F', 'P', 'S', 'T'};
static const int dict_inflect[YRDIC_SLOTS] = {1, 1, 0, 1, 1};

static const char *const paragraphs[] = {
    "Yesterday we went to Tokyo. The dogs stopped barking when the plane began to take off.",
    "Don't forget: the children took their teacher to see the China exhibition in March.",
    "A mouse click opens the file in a new window.",
    "Rest the mouse on a word to look it up. F5 builds the indexes of the sample dictionaries.",
};

/* One word of the page as laid out: its box and the token's place. */
typedef struct Box {
    RECT rect;
    /* start and length count bytes in the paragraph's string. The word has no NUL of its own
       there, so it must be used with its length. */
    int paragraph, start, length;
} Box;

static char dict_paths[YRDIC_SLOTS][MAX_PATH];
static char index_paths[YRDIC_SLOTS][MAX_PATH];
static DicSettings settings;
static char result[YRDIC_RESULT_MAX];
static HWND popup;
static HFONT page_font, popup_font;
/* Filled afresh by layout at each paint, in client coordinates; only the first box_count are
   valid. */
static Box boxes[MAX_BOXES];
static int box_count;
/* Index into boxes of the word drawn in red, or -1 for none. */
static int hovered = -1;
/* While this is 0, hover makes no look-ups and paint shows the note about F5. */
static int indexes_ready;
/* Nonzero while a WM_MOUSELEAVE has been asked for and has not come yet. */
static int tracking;

static const char *shot_path, *shot_word;
/* Starts as failure, so a window closed before the picture is taken makes the unattended run exit
   with 1. */
static int shot_status = 1;
static HHOOK box_closer;

static int is_word_char(char c)
{
    /* The cast is needed because isalnum is undefined for negative values, which a plain char
       above 0x7F may have. */
    return isalnum((unsigned char)c) || c == '\'' || c == '.' || c == '-';
}

/* The word of a token: from its first letter or digit through the run of
 * word characters (letters, digits, apostrophes, periods, hyphens); with
 * letters_only, through the letters and digits alone. */
static void token_word(const char *token, int length, int letters_only, char *out, int size)
{
    int i = 0, n = 0;
    while (i < length && !isalnum((unsigned char)token[i]))
        i++;
    /* size counts the final NUL, so a longer word is cut to size - 1 characters. "Don't" stays
       whole, but gives "Don" with letters_only; "Tokyo." keeps its period unless letters_only is
       set. A token with no letter or digit gives "". */
    while (i < length && n < size - 1 &&
           (letters_only ? isalnum((unsigned char)token[i]) : is_word_char(token[i])))
        out[n++] = token[i++];
    out[n] = 0;
}

static void derive_paths(const char *samples)
{
    for (int i = 0; i < YRDIC_SLOTS; i++) {
        snprintf(dict_paths[i], MAX_PATH, "%s\\%s", samples, dict_files[i]);
        snprintf(index_paths[i], MAX_PATH, "%s", dict_paths[i]);
        /* The index lies beside its dictionary: samples\eiwa.txt gives samples\eiwa.YRI. */
        char *dot = strrchr(index_paths[i], '.');
        if (dot)
            strcpy(dot, ".YRI");
    }
}

static int all_indexes_exist(void)
{
    for (int i = 0; i < YRDIC_SLOTS; i++)
        if (GetFileAttributesA(index_paths[i]) == INVALID_FILE_ATTRIBUTES)
            return 0;
    return 1;
}

/* Run before each look-up. It leaves indexOk and popupShown alone, which are read after DicStart.
   The paths are pointers into static arrays, so they stay valid after the return. */
static void fill_settings(HWND owner)
{
    settings.owner = owner;
    for (int i = 0; i < YRDIC_SLOTS; i++) {
        settings.dictPath[i] = dict_paths[i];
        settings.inflect[i] = dict_inflect[i];
        settings.enabled[i] = 1;
    }
    settings.textColor = RGB(0x10, 0x20, 0x60);
    settings.backColor = RGB(0xFF, 0xFF, 0xE6);
    settings.yOffset = 22;
    settings.matchPhrases = 1;
    settings.font = popup_font;
}

/* In the unattended mode nobody reads the build reports: close each message
 * box as soon as it opens. */
static LRESULT CALLBACK close_boxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        char name[16];
        /* "#32770" is the class of the system's dialog boxes; the control is asked for as well, so
           that a dialog without it stays open. IDOK is posted and not sent, so it is handled only
           after the box has finished opening. */
        if (GetClassNameA((HWND)wParam, name, sizeof name) && !strcmp(name, "#32770") &&
            GetDlgItem((HWND)wParam, 0xFFFF))
            PostMessageA((HWND)wParam, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(box_closer, code, wParam, lParam);
}

static void build_indexes(HWND window)
{
    for (int i = 0; i < YRDIC_SLOTS; i++)
        DicMakeIndex(window, dict_paths[i], index_paths[i], dict_types[i]);
    /* Judged by the files that are there now, not by what DicMakeIndex returned. */
    indexes_ready = all_indexes_exist();
    /* Forgets the current word, so that the next mouse move looks it up even if the mouse is still
       on it. */
    hovered = -1;
    InvalidateRect(window, NULL, TRUE);
}

/* Lays the page out in the window's width, word by word. */
static void layout(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int lineHeight = metrics.tmHeight + 6;
    SIZE space;
    GetTextExtentPoint32A(dc, " ", 1, &space);

    int y = MARGIN;
    box_count = 0;
    for (int p = 0; p < (int)(sizeof paragraphs / sizeof *paragraphs); p++) {
        const char *text = paragraphs[p];
        int x = MARGIN;
        for (int i = 0; text[i];) {
            while (text[i] == ' ')
                i++;
            int start = i;
            while (text[i] && text[i] != ' ')
                i++;
            /* i == start happens when only spaces, or nothing, were left of the paragraph. With
               the table full, the remaining words get no box and are not drawn. */
            if (i == start || box_count == MAX_BOXES)
                break;
            SIZE size;
            GetTextExtentPoint32A(dc, text + start, i - start, &size);
            /* A word wider than the window is still placed when it is first on its line; without x
               > MARGIN it would leave an empty line before it. */
            if (x > MARGIN && x + size.cx > client.right - MARGIN) {
                x = MARGIN;
                y += lineHeight;
            }
            Box *box = &boxes[box_count++];
            /* The box has the full line height, so the mouse also hits a word in the space below
               its letters, but not in the space between two words. */
            SetRect(&box->rect, x, y, x + size.cx, y + lineHeight);
            box->paragraph = p;
            box->start = start;
            box->length = i - start;
            x += size.cx + space.cx;
        }
        y += lineHeight * 2;
    }
}

static void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HGDIOBJ old = SelectObject(dc, page_font);
    /* Must follow the selection of page_font, since layout measures with the font in dc. Doing it
       at every paint keeps the boxes in step with the window's width. */
    layout(window, dc);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < box_count; i++) {
        const Box *box = &boxes[i];
        SetTextColor(dc, i == hovered ? RGB(0xC0, 0x20, 0x20) : RGB(0, 0, 0));
        TextOutA(dc, box->rect.left, box->rect.top, paragraphs[box->paragraph] + box->start,
                 box->length);
    }
    if (!indexes_ready) {
        static const char note[] = "The sample indexes are missing: press F5 to build them.";
        SetTextColor(dc, RGB(0x80, 0x80, 0x80));
        TextOutA(dc, MARGIN, box_count ? boxes[box_count - 1].rect.bottom + MARGIN : MARGIN,
                 note, (int)strlen(note));
    }
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

/* The word of box i and, as the following text, the next word of its paragraph. */
static void words_at(int i, char *word, char *following, int size)
{
    const Box *box = &boxes[i];
    token_word(paragraphs[box->paragraph] + box->start, box->length, 0, word, size);
    following[0] = 0;
    /* At a paragraph's last word following stays empty. For "take" in "take off." it is "off",
       without the period. */
    if (i + 1 < box_count && boxes[i + 1].paragraph == box->paragraph)
        token_word(paragraphs[box->paragraph] + boxes[i + 1].start, boxes[i + 1].length, 1,
                   following, size);
}

static void hover(HWND window, int x, int y)
{
    /* A message box of a failed look-up dispatches our messages while
     * DicStart waits for it; the library is not to be entered again. */
    static int busy;
    if (busy)
        return;
    int found = -1;
    POINT point = {x, y};
    for (int i = 0; i < box_count; i++)
        if (PtInRect(&boxes[i].rect, point)) {
            found = i;
            break;
        }
    /* Mouse moves within one word end here, so each word is looked up once on entry and not at
       every move. */
    if (found == hovered)
        return;
    if (hovered >= 0)
        InvalidateRect(window, &boxes[hovered].rect, TRUE);
    hovered = found;
    /* The mouse has left the words, or there is nothing to search: a popup from the last word must
       not stay. */
    if (found < 0 || !indexes_ready) {
        ShowWindow(popup, SW_HIDE);
        return;
    }
    InvalidateRect(window, &boxes[found].rect, TRUE);

    char word[YRDIC_WORD_MAX + 1], following[YRDIC_WORD_MAX + 1];
    words_at(found, word, following, sizeof word);
    /* The boxes are in client coordinates and had to be searched first; DicStart is given the
       point on the screen. */
    ClientToScreen(window, &point);
    fill_settings(window);
    busy = 1;
    int ok = DicStart(word, following, point.x, point.y, 1, 100, result, &settings);
    busy = 0;
    /* A failed look-up with indexOk still set leaves indexes_ready alone, so the next word is
       tried as usual. */
    if (!ok && !settings.indexOk) {
        /* Asked again only after the next build. */
        indexes_ready = 0;
        InvalidateRect(window, NULL, TRUE);
    }
    if (shot_path) {
        RECT r;
        GetWindowRect(popup, &r);
        printf("%s (following \"%s\"): DicStart %d, popup %s at %ld,%ld %ldx%ld\n", word,
               following, ok, settings.popupShown ? "shown" : "not shown", r.left, r.top,
               r.right - r.left, r.bottom - r.top);
        fputs(result, stdout);
        fflush(stdout);
    }
}

static void start_shot(HWND window)
{
    /* If even one index is missing, all five are built again. The hook covers this thread only and
       is removed right after the build, so later message boxes stay open. */
    if (!all_indexes_exist()) {
        box_closer = SetWindowsHookExA(WH_CBT, close_boxes, NULL, GetCurrentThreadId());
        build_indexes(window);
        UnhookWindowsHookEx(box_closer);
        /* Paints now, so that the boxes searched below are up to date. */
        UpdateWindow(window);
    }
    indexes_ready = all_indexes_exist();
    for (int i = 0; i < box_count; i++) {
        char word[YRDIC_WORD_MAX + 1], following[YRDIC_WORD_MAX + 1];
        words_at(i, word, following, sizeof word);
        /* The match is exact and minds case and punctuation: "--word Tokyo" finds nothing on the
           page, as that word is "Tokyo." with its period. */
        if (strcmp(word, shot_word))
            continue;
        POINT point = {boxes[i].rect.left + 4, (boxes[i].rect.top + boxes[i].rect.bottom) / 2};
        ClientToScreen(window, &point);
        INPUT input = {0};
        input.type = INPUT_MOUSE;
        /* Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size.
           On one 1920 pixels wide, x = 100 becomes 100 * 65535 / 1919 = 3415, and the last pixel,
           1919, becomes 65535. */
        input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
        break;
    }
    /* Set even when the word was not found, so that the run still ends. The wait lets the message
       loop deliver the mouse move and hover do its look-up. */
    SetTimer(window, SHOT_TIMER, 1500, NULL);
}

static void finish_shot(HWND window)
{
    /* A timer repeats until it is killed; a second picture must not be started. */
    KillTimer(window, SHOT_TIMER);
    RECT area, pop;
    GetWindowRect(window, &area);
    /* The popup is a window of its own and may reach outside the main one, so the picture is
       widened to hold both. */
    if (IsWindowVisible(popup) && GetWindowRect(popup, &pop))
        UnionRect(&area, &area, &pop);
    InflateRect(&area, 8, 8);
    int saved = save_screen_png(shot_path, &area);
    if (!saved)
        fprintf(stderr, "lookup_demo: cannot write %s\n", shot_path);
    /* Success needs both the saved file and a popup from the last look-up; popupShown is still 0
       if there was none. */
    shot_status = saved && settings.popupShown ? 0 : 1;
    DestroyWindow(window);
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_MOUSEMOVE:
        /* Windows reports the leave only once for each request, so it is asked for again on the
           first move after a WM_MOUSELEAVE. */
        if (!tracking) {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
            tracking = TrackMouseEvent(&track);
        }
        /* The casts to short keep the sign: without them a coordinate of -1 would arrive as 65535. */
        hover(window, (short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    case WM_MOUSELEAVE:
        tracking = 0;
        /* No box holds the point -1, -1, so this clears the red word and hides the popup. */
        hover(window, -1, -1);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F5)
            build_indexes(window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_BUILD)
            build_indexes(window);
        else if (LOWORD(wParam) == IDM_EXIT)
            DestroyWindow(window);
        return 0;
    case WM_SIZE:
        InvalidateRect(window, NULL, TRUE);
        return 0;
    case WM_APP_SHOT:
        start_shot(window);
        return 0;
    case WM_TIMER:
        if (wParam == SHOT_TIMER)
            finish_shot(window);
        return 0;
    case WM_DESTROY:
        /* The popup is hidden while the library is still open; EndDictionary comes after it. */
        ShowWindow(popup, SW_HIDE);
        EndDictionary();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    const char *samples = "samples";
    for (int i = 1; i < __argc; i++) {
        /* An option that comes last, without its value, is ignored, as is any unknown argument. */
        if (!strcmp(__argv[i], "--samples") && i + 1 < __argc)
            samples = __argv[++i];
        else if (!strcmp(__argv[i], "--shot") && i + 1 < __argc)
            shot_path = __argv[++i];
        else if (!strcmp(__argv[i], "--word") && i + 1 < __argc)
            shot_word = __argv[++i];
    }
    if (shot_path && !shot_word)
        shot_word = "went";
    derive_paths(samples);
    indexes_ready = all_indexes_exist();

    /* A negative height sets the size of the characters themselves, here 22 pixels, without the
       internal leading. */
    page_font = CreateFontA(-22, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            "Tahoma");
    popup_font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             "MS UI Gothic");

    WNDCLASSA wc = {0};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "YrdicLookupDemo";
    RegisterClassA(&wc);

    HMENU menu = CreateMenu(), dictionary = CreatePopupMenu();
    AppendMenuA(dictionary, MF_STRING, IDM_BUILD, "&Build indexes\tF5");
    AppendMenuA(dictionary, MF_SEPARATOR, 0, NULL);
    AppendMenuA(dictionary, MF_STRING, IDM_EXIT, "E&xit");
    AppendMenuA(menu, MF_POPUP, (UINT_PTR)dictionary, "&Dictionary");

    HWND window = CreateWindowExA(0, wc.lpszClassName, "yrdic lookup demo", WS_OVERLAPPEDWINDOW,
                                  40, 40, 720, 400, NULL, menu, instance, NULL);
    if (!window)
        return 1;
    popup = InitDictionary();
    ShowWindow(window, shot_path ? SW_SHOWNORMAL : show);
    /* Forces the first paint, which fills the boxes that start_shot searches. */
    UpdateWindow(window);
    /* Posted, so that start_shot runs from the message loop below. */
    if (shot_path)
        PostMessageA(window, WM_APP_SHOT, 0, 0);

    MSG msg;
    /* GetMessage gives 0 for WM_QUIT and -1 on an error; > 0 ends the loop on both. */
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    /* The fonts may go only now: paint and the look-ups use them for as long as the window lives. */
    DeleteObject(page_font);
    DeleteObject(popup_font);
    return shot_path ? shot_status : 0;
}
