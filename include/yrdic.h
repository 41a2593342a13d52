/*
 * yrdic: dictionary look-up for plain-text Shift-JIS dictionaries.
 *
 * The host loads the library, fills a DicSettings record and calls the
 * exports below from one thread at a time. Every string is a NUL-terminated
 * Shift-JIS (code page 932) byte string.
 */
#ifndef YRDIC_H
#define YRDIC_H

#ifdef _WIN32
#include <windows.h>
#define DICAPI WINAPI
typedef HWND DicWindow;
typedef HFONT DicFont;
typedef COLORREF DicColor;
#else
#define DICAPI
typedef struct DicWindowObject *DicWindow;
typedef struct DicFontObject *DicFont;
typedef unsigned int DicColor; /* 0x00BBGGRR; 32 bits on every system the library builds for */
#endif

/* Number of dictionary slots; slot i is shown to the user as dictionary i + 1. */
#define YRDIC_SLOTS 5

/* Most bytes of a word that are looked up. A longer word is cut to its
 * longest beginning of whole characters (a lead byte is never parted from
 * its trail byte) that fits in this many bytes. */
#define YRDIC_WORD_MAX 127

/* Most bytes that DicStart ever writes into resultText, terminator included.
 * The host's buffer must hold at least this many. */
#define YRDIC_RESULT_MAX 65536

/* DicVersion writes at most this many bytes, terminator included. */
#define YRDIC_VERSION_MAX 16

/* The host's settings for DicStart. On Win32 every field is one 32-bit word
 * (96 bytes in all); elsewhere handles and pointers have the platform's size. */
typedef struct DicSettings {
    DicWindow owner;                     /* owns the message boxes of a look-up */
    const char *dictPath[YRDIC_SLOTS];   /* dictionary text files */
    int inflect[YRDIC_SLOTS];            /* non-zero: English inflections and past-tense redirect */
    int enabled[YRDIC_SLOTS];            /* non-zero: the slot takes part */
    DicColor textColor;                  /* popup text and frame */
    DicColor backColor;                  /* popup background */
    int yOffset;                         /* added to y before the popup is placed */
    int indexOk;                         /* out: 0 when a slot's index failed to load */
    int matchPhrases;                    /* non-zero: phrase headwords match the following text */
    DicFont font;                        /* popup font; null for the default */
    int popupShown;                      /* out: 1 when the popup was shown with text */
    int prefixFallback;                  /* non-zero: list headwords that begin with an unknown word */
} DicSettings;

#if defined(_WIN32) && !defined(_WIN64)
/* DicSettings is 24 words on Win32: an array of negative size otherwise. A
 * typedef rather than static_assert, which C89 and C++98 do not have. */
typedef char DicSettingsIs96Bytes[sizeof(DicSettings) == 96 ? 1 : -1];
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the result popup on the first call; returns the same window on
 * every later call. Null when the window cannot be created. */
DicWindow DICAPI InitDictionary(void);

/* Frees the five cached index images. Always 1. */
int DICAPI EndDictionary(void);

/* Writes "Dic Version 1.0" into buffer (at least YRDIC_VERSION_MAX bytes). Always 100. */
int DICAPI DicVersion(char *buffer);

/* Looks word up in every enabled dictionary of settings and writes the
 * entries into resultText (at least YRDIC_RESULT_MAX bytes). With showPopup
 * non-zero the text is shown in the popup at (x, y + settings->yOffset).
 * 1 when every visited index loaded and some slot was looked up, else 0. */
int DICAPI DicStart(const char *word, const char *following, int x, int y, int showPopup,
                    int maxEntries, char *resultText, DicSettings *settings);

/* Builds the index file indexPath (null: "YDIC.YRI" in the current directory)
 * for the dictionary dictPath of type dictType ('E', 'F', 'P', 'S' or 'T').
 * 0 when nothing could be built, 1 otherwise (also after errors or a cancel). */
int DICAPI DicMakeIndex(DicWindow ownerWindow, const char *dictPath, const char *indexPath,
                        int dictType);

#if !defined(_WIN32) || defined(YRDIC_STATIC_LIBRARY)
/* What a Windows user sees comes, on other systems, from the host. On
 * Windows, a program that links the library statically (defining
 * YRDIC_STATIC_LIBRARY; yrdic.dll does not export DicSetHost) can take the
 * messages instead of the message boxes: there only message is used. */
typedef struct DicRect {
    int left, top, right, bottom;
} DicRect;

typedef struct DicHost {
    void *context;
    /* A message box: text and caption in Shift-JIS. Without it, messages go to stderr. */
    void (*message)(void *context, DicWindow owner, const char *text, const char *caption);
    /* The progress dialog of a build: a control's new text (100 progress, 200 path, 300 type). */
    void (*dialog_text)(void *context, int control, const char *text);
    /* Asked at every pump of a build; non-zero cancels the build. */
    int (*cancel_requested)(void *context);
    /* The screen's work area in pixels; 0 when there is none. */
    int (*work_area)(void *context, DicRect *area);
    /* Measures text wrapped at words into rect's width, as DrawText with
     * DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX: sets right to left plus the
     * widest line and bottom to top plus the height of all lines. */
    void (*measure_text)(void *context, DicFont font, const char *text, int length, DicRect *rect);
    /* Draws text wrapped at words inside rect, in textColor on backColor. */
    void (*draw_text)(void *context, DicFont font, const char *text, int length,
                      const DicRect *rect, DicColor textColor, DicColor backColor);
    /* The popup's outer rectangle changed, or it was shown (1) or hidden (0). */
    void (*popup_moved)(void *context, int x, int y, int width, int height);
    void (*popup_visible)(void *context, int visible);
    /* The popup was painted: background and 1-pixel frame over width x height,
     * its client area (the window less its 1-pixel border on each side). */
    void (*popup_painted)(void *context, int width, int height, DicColor backColor,
                          DicColor frameColor);
    /* The work area and the bounds of the monitor that holds the screen point
     * (x, y), or of the one nearest to it; 0 when the host knows no monitors
     * (then work_area is asked). */
    int (*monitor_work_area)(void *context, int x, int y, DicRect *work, DicRect *monitor);
} DicHost;

/* Installs the host's callbacks (copied); null restores the defaults. */
void DICAPI DicSetHost(const DicHost *host);
#endif

#ifdef __cplusplus
}
#endif

#endif
