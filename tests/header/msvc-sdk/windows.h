/* The declarations of the Windows SDK that yrdic.h uses, as the SDK makes
 * them, for the header test in the Microsoft compilers' mode (the machine
 * has no SDK, and mingw-w64's headers expect gcc). */
#ifndef YRDIC_TEST_WINDOWS_H
#define YRDIC_TEST_WINDOWS_H
#define WINAPI __stdcall
typedef unsigned long DWORD;
typedef DWORD COLORREF;
struct HWND__ { int unused; };
typedef struct HWND__ *HWND;
struct HFONT__ { int unused; };
typedef struct HFONT__ *HFONT;
#endif
