/*
 * The operations through which the library reaches the operating system.
 * Each is stated here once with its contract; platform/win32 and
 * platform/posix each give one body, and the build links exactly one of them.
 * Both keep a section's bodies in a file of one name: message_box.cpp (1),
 * format.cpp (2), files.cpp (3 and 4), dialog.cpp (5 and 6), popup.cpp (7),
 * language.cpp (8).
 * What both share is in platform/ itself (format.cpp: plat_format over
 * plat_vformat; stdio_files.cpp). Nothing here sees the engine: what it
 * calls back is handed to it.
 */
#ifndef YRDIC_PLATFORM_H
#define YRDIC_PLATFORM_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "yrdic.h"

#ifdef _WIN32
typedef HINSTANCE DicInstance;
typedef HDC DicDC;
#else
typedef struct DicInstanceObject *DicInstance;
typedef struct DicDCObject *DicDC;
#endif

/* A file's last-write time in local time, packed in MS-DOS form: the time in
 * the low 16 bits, the date in the high 16 bits. Only compared for equality. */
typedef uint32_t DosFileTime;

/* Messages and values shared with the window system (the Win32 numbers). */
enum {
    PLAT_WM_PAINT = 0x000F,
    PLAT_WM_INITDIALOG = 0x0110,
    PLAT_WM_COMMAND = 0x0111,
    PLAT_IDCANCEL = 2,
    PLAT_SW_HIDE = 0,
    PLAT_SW_SHOWNORMAL = 1,
    PLAT_SW_SHOWNA = 8,
    PLAT_SM_CXFULLSCREEN = 16,
    PLAT_SM_CYFULLSCREEN = 17,
    PLAT_SM_CYCAPTION = 4
};

typedef intptr_t (*DicWindowProc)(DicWindow window, unsigned message, uintptr_t wParam,
                                  intptr_t lParam);

/* A dialog procedure, called as Windows calls a DLGPROC. */
#ifdef _WIN32
#define PLAT_CALLBACK CALLBACK
#else
#define PLAT_CALLBACK
#endif
typedef intptr_t(PLAT_CALLBACK *PlatDialogProc)(DicWindow dialog, unsigned message,
                                                uintptr_t wParam, intptr_t lParam);

typedef struct PlatRect {
    int left, top, right, bottom;
} PlatRect;

/* 1. Shows text in a modal message box with caption and an OK button, owned
 *    by owner; returns after the user has closed it. */
void plat_message_box(DicWindow owner, const char *text, const char *caption);

/*    The window that a look-up's message boxes belong to: the last active
 *    popup of owner (owner itself when it has none, null for null). */
DicWindow plat_last_active_popup(DicWindow owner);

/* 2. Formats like wsprintfA: the conversions %s %d %ld %c %.500s %3ld%%; one
 *    result never exceeds 1024 bytes with its NUL. Returns the length. */
int plat_format(char *out, const char *format, ...);
int plat_vformat(char *out, const char *format, va_list args);

/* 3. Searches for fileName (in path, or the standard search order when path
 *    is null). Non-zero only when buffer now holds the full path of an
 *    existing file that fits bufferLength bytes; 0 leaves buffer undefined. */
unsigned plat_search_path(const char *path, const char *fileName, unsigned bufferLength,
                          char *buffer);

/*    The search above in the standard search order, and when it finds the
 *    file, its last-write time in *time as file_time below gives it from the
 *    open file (0 when it cannot be given): where the system allows it, one
 *    look at the file gives both. The result is that of plat_search_path. */
unsigned plat_find_file(const char *fileName, unsigned bufferLength, char *buffer,
                        DosFileTime *time);

/* What the system keeps of a file that tells one content of it from
 * another: two stamps of one file differ after any write, truncation,
 * rename over it or change of its times, even within the same second. */
typedef struct PlatFileStamp {
    int64_t size;
    int64_t modified; /* the last write, in nanoseconds since 1970 (Windows: 100 ns steps) */
    int64_t changed;  /* the last change of content or status (Windows: its change time),
                         which no program can set back */
    uint64_t device;  /* the file system's number (Windows: the volume's serial number) */
    uint64_t file;    /* the file's number there (Windows: its file index) */
    uint32_t links;   /* the names it has: 0 once it was removed or a rename replaced it */
    int regular;      /* 1 for a regular file, 0 for a directory or anything else */
} PlatFileStamp;

/* The room that create_unique below adds to a name, its NUL included. */
enum { PLAT_UNIQUE_SUFFIX = 7 };

/* 4. File operations, routed through a table so that tests can inject
 *    faults (a file that will not open or close, a changed time). Every
 *    file is opened as raw bytes; mode is "rb" or "wb". */
typedef struct PlatFileOps {
    FILE *(*open)(const char *path, const char *mode);
    int (*close)(FILE *file);                         /* 0 on success */
    size_t (*read)(void *buffer, size_t size, FILE *file);
    size_t (*write)(const void *buffer, size_t size, FILE *file);
    int (*seek)(FILE *file, long offset);             /* from the start; 0 on success */
    long (*size)(FILE *file);                         /* -1 on failure */
    int (*file_time)(FILE *file, DosFileTime *time);  /* 1 on success */
    int (*remove)(const char *path);                  /* 0 on success */
    int (*replace)(const char *from, const char *to); /* moves over an existing file; 0 on success */
    int (*flush)(FILE *file); /* the stream's buffer and the file's data onto the disk; 0 on success */
    /* 0 when path names a file that cannot be opened for writing (read-only,
     * a directory, in use without write sharing); 1 when it can be (it is not
     * changed) or when there is no such file. */
    int (*writable)(const char *path);
    /* size bytes from offset on, counted from the start; fewer (0 among
     * them) where the file ends or cannot be positioned. Returns the bytes
     * read. A stream read this way is read no other way. */
    size_t (*read_at)(FILE *file, long offset, void *buffer, size_t size);
    /* The stamp of the open file, from the file itself (no path is looked
     * at). 1 on success. */
    int (*stamp)(FILE *file, PlatFileStamp *stamp);
    /* A new file for writing named path with six characters appended that
     * make a name no file has, created so that no other process or thread
     * can create or open it under that name at the same moment; path (with
     * PLAT_UNIQUE_SUFFIX bytes of room after its text) receives the name.
     * Null when none can be created. */
    FILE *(*create_unique)(char *path);
} PlatFileOps;

extern PlatFileOps plat_files;
extern const PlatFileOps plat_default_files;

/*    The stamp of the file that path names now (a directory too); 1 when
 *    there is one. */
int plat_path_stamp(const char *path, PlatFileStamp *stamp);

/*    The folder where the library keeps what it makes for a user when it
 *    cannot keep it beside its source: $XDG_CACHE_HOME/yrdic, else
 *    $HOME/.cache/yrdic (Windows: %LOCALAPPDATA%\yrdic), created with its
 *    parents when missing and create is set. 1 when out (size bytes) holds
 *    it, ending in the system's separator (and, with create, it exists). */
int plat_cache_folder(char *out, size_t size, int create);

/*    Milliseconds since an arbitrary start, never going back; cheap enough
 *    to ask on every look-up (no system call where the system allows). */
int64_t plat_clock_ms(void);

/* 5. The modeless progress dialog of a build, made from the resource
 *    MAKEINDEX of instance, as CreateDialogParamA makes it: procedure gets
 *    WM_INITDIALOG with initParam as its lParam before the call returns,
 *    then the dialog's messages. Null when it cannot be created. */
DicWindow plat_create_progress_dialog(DicInstance instance, DicWindow owner,
                                      PlatDialogProc procedure, intptr_t initParam);
void plat_set_dialog_text(DicWindow dialog, int control, const char *text);
void plat_show_window(DicWindow window, int how);
void plat_enable_window(DicWindow window, int enable);
void plat_destroy_window(DicWindow window);
int plat_is_window(DicWindow window);

/* 6. Takes the next waiting message of the thread and hands it to the
 *    dialog, or translates and dispatches it. 0 when none was waiting. */
int plat_pump_message(DicWindow dialog);

/* 7. The popup (see the popup logic for what each call is relied on for). */
DicWindow plat_create_popup(DicInstance instance);
DicWindowProc plat_subclass_window(DicWindow window, DicWindowProc procedure);
intptr_t plat_call_window_proc(DicWindowProc procedure, DicWindow window, unsigned message,
                               uintptr_t wParam, intptr_t lParam);
void plat_paint_frame(DicWindow window, DicColor backColor, DicColor frameColor);
DicDC plat_get_dc(DicWindow window);
void plat_release_dc(DicWindow window, DicDC dc);
DicFont plat_select_font(DicDC dc, DicFont font);
int plat_work_area(PlatRect *area);
/* The work area of the monitor that holds the point (x, y), or of the one
 * nearest to it, and that monitor's top edge: 1 when known, else 0 with
 * nothing written (plat_work_area then tells the work area). */
int plat_monitor_work_area(int x, int y, PlatRect *area, int *monitorTop);
int plat_system_metric(int index);
void plat_measure_text(DicDC dc, const char *text, int length, PlatRect *rect);
void plat_draw_text(DicDC dc, const char *text, int length, PlatRect *rect, DicColor textColor,
                    DicColor backColor);
void plat_move_window(DicWindow window, int x, int y, int width, int height, int repaint);
void plat_repaint_now(DicWindow window);

/* 8. The system's words. The reason for the C runtime's error number error
 *    (errno), in English whatever the locale: ASCII, valid until the
 *    thread's next call. */
const char *plat_error_text(int error);
/*    1 when the system is set up for Japanese where no locale variable says
 *    (Windows: the ANSI code page is 932); 0 otherwise, and always on POSIX
 *    systems, where the variables decide. */
int plat_system_is_japanese(void);

#endif
