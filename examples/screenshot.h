/* Saving a part of the screen as a PNG file, with nothing but GDI. */
#ifndef YRDIC_SCREENSHOT_H
#define YRDIC_SCREENSHOT_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the screen's pixels inside area (screen coordinates, clipped to the
 * screen) to path as a 24-bit PNG. 1 on success, 0 otherwise. */
int save_screen_png(const char *path, const RECT *area);

#ifdef __cplusplus
}
#endif

#endif
