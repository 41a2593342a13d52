/* The file operations that are the C library's streams on every platform;
 * each platform's file table adds its own size, time and replace. */
#ifndef YRDIC_STDIO_FILES_H
#define YRDIC_STDIO_FILES_H

#include "platform.h"

FILE *stdio_open(const char *path, const char *mode);
int stdio_close(FILE *file);
size_t stdio_read(void *buffer, size_t size, FILE *file);
size_t stdio_write(const void *buffer, size_t size, FILE *file);
int stdio_seek(FILE *file, long offset);
size_t stdio_read_at(FILE *file, long offset, void *buffer, size_t size);
int stdio_remove(const char *path);

#endif
