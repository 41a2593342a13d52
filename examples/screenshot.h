/*
 * Saving a part of the screen as a PNG file, with nothing but GDI: the pixels
 * come from a BitBlt of the screen's device context, and the image data is
 * stored uncompressed (deflate's stored blocks), which every PNG reader
 * accepts and needs no zlib. A header of static functions, so that the demo
 * host and the popup's test host each take it by including it.
 */
#ifndef YRDIC_SCREENSHOT_H
#define YRDIC_SCREENSHOT_H

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long screenshot_crc_table[256];

static void screenshot_make_crc_table(void)
{
    for (unsigned long n = 0; n < 256; n++) {
        unsigned long c = n;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
        screenshot_crc_table[n] = c;
    }
}

static unsigned long screenshot_crc_update(unsigned long crc, const unsigned char *bytes, size_t n)
{
    for (size_t i = 0; i < n; i++)
        crc = screenshot_crc_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

static void screenshot_put32(unsigned char *p, unsigned long v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

static int screenshot_write_chunk(FILE *file, const char *type, const unsigned char *data, size_t n)
{
    unsigned char head[8];
    screenshot_put32(head, (unsigned long)n);
    memcpy(head + 4, type, 4);
    unsigned long crc = screenshot_crc_update(0xFFFFFFFFUL, head + 4, 4);
    crc = screenshot_crc_update(crc, data, n) ^ 0xFFFFFFFFUL;
    unsigned char tail[4];
    screenshot_put32(tail, crc);
    return fwrite(head, 1, 8, file) == 8 && fwrite(data, 1, n, file) == n &&
           fwrite(tail, 1, 4, file) == 4;
}

/* The zlib stream of the filtered rows raw (n bytes): stored blocks. */
static unsigned char *screenshot_zlib_stored(const unsigned char *raw, size_t n, size_t *outLength)
{
    const size_t blockMax = 65535;
    size_t blocks = n / blockMax + 1;
    unsigned char *out = (unsigned char *)malloc(2 + n + blocks * 5 + 4);
    if (!out)
        return NULL;
    unsigned char *p = out;
    *p++ = 0x78;
    *p++ = 0x01;
    size_t done = 0;
    do {
        size_t len = n - done < blockMax ? n - done : blockMax;
        *p++ = done + len == n ? 1 : 0;
        *p++ = (unsigned char)len;
        *p++ = (unsigned char)(len >> 8);
        *p++ = (unsigned char)~len;
        *p++ = (unsigned char)(~len >> 8);
        memcpy(p, raw + done, len);
        p += len;
        done += len;
    } while (done < n);
    unsigned long a = 1, b = 0;
    for (size_t i = 0; i < n; i++) {
        a = (a + raw[i]) % 65521;
        b = (b + a) % 65521;
    }
    screenshot_put32(p, (b << 16) | a);
    p += 4;
    *outLength = (size_t)(p - out);
    return out;
}

/* Writes the screen's pixels inside area (screen coordinates, clipped to the
 * screen) to path as a 24-bit PNG. 1 on success, 0 otherwise. */
static int save_screen_png(const char *path, const RECT *area)
{
    RECT r = *area;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (r.left < 0)
        r.left = 0;
    if (r.top < 0)
        r.top = 0;
    if (r.right > screenWidth)
        r.right = screenWidth;
    if (r.bottom > screenHeight)
        r.bottom = screenHeight;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return 0;

    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* top-down rows */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    int ok = 0;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        SelectObject(memory, old);

        const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        const size_t rowBytes = 1 + (size_t)width * 3;
        unsigned char *raw = (unsigned char *)malloc(rowBytes * height);
        if (raw) {
            for (int y = 0; y < height; y++) {
                const unsigned char *src = (const unsigned char *)bits + stride * y;
                unsigned char *dst = raw + rowBytes * y;
                *dst++ = 0; /* no filter */
                for (int x = 0; x < width; x++, src += 3) {
                    *dst++ = src[2];
                    *dst++ = src[1];
                    *dst++ = src[0];
                }
            }
            size_t zlen = 0;
            unsigned char *z = screenshot_zlib_stored(raw, rowBytes * height, &zlen);
            FILE *file = z ? fopen(path, "wb") : NULL;
            if (file) {
                static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
                unsigned char header[13];
                screenshot_put32(header, (unsigned long)width);
                screenshot_put32(header + 4, (unsigned long)height);
                header[8] = 8;  /* bits per sample */
                header[9] = 2;  /* RGB */
                header[10] = 0; /* deflate */
                header[11] = 0; /* adaptive filtering */
                header[12] = 0; /* no interlace */
                screenshot_make_crc_table();
                ok = fwrite(signature, 1, 8, file) == 8 && screenshot_write_chunk(file, "IHDR", header, 13) &&
                     screenshot_write_chunk(file, "IDAT", z, zlen) && screenshot_write_chunk(file, "IEND", NULL, 0);
                ok = fclose(file) == 0 && ok;
            }
            free(z);
            free(raw);
        }
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return ok;
}

#endif
