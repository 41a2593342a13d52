// The stream operations shared by both platforms' file tables.
#include "stdio_files.h"

// Thin forwarding to the C streams, with sizes and results counted in bytes because the element
// size is 1.
FILE *stdio_open(const char *path, const char *mode) { return fopen(path, mode); }

int stdio_close(FILE *file) { return fclose(file); }

size_t stdio_read(void *buffer, size_t size, FILE *file) { return fread(buffer, 1, size, file); }

size_t stdio_write(const void *buffer, size_t size, FILE *file)
{
    return fwrite(buffer, 1, size, file);
}

int stdio_seek(FILE *file, long offset) { return fseek(file, offset, SEEK_SET); }

size_t stdio_read_at(FILE *file, long offset, void *buffer, size_t size)
{
    // A failed seek gives 0, the same result as a read at the file's end.
    return fseek(file, offset, SEEK_SET) == 0 ? fread(buffer, 1, size, file) : 0;
}

int stdio_remove(const char *path) { return remove(path); }
