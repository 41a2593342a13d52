// The stream operations shared by both platforms' file tables.
#include <errno.h>
#include <sys/stat.h>

#include "stdio_files.h"

// A folder opens for reading on some systems; it is refused as Windows
// refuses it, with the reason that says what it is.
FILE *stdio_open(const char *path, const char *mode)
{
    FILE *file = fopen(path, mode);
    struct stat status;
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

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
