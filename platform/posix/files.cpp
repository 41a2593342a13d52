// Finding files, and the file operations of the library over stdio.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "posix.h"
#include "stdio_files.h"

enum { SEARCH_MAX = 8192 };

/* Appends n bytes of s to the path being built in buffer (used bytes so
 * far in *used), with a slash before them; 0 when they do not fit. */
static int append_component(char *buffer, size_t *used, const char *s, size_t n)
{
    if (*used + 1 + n >= SEARCH_MAX)
        return 0;
    buffer[(*used)++] = '/';
    memcpy(buffer + *used, s, n);
    *used += n;
    buffer[*used] = 0;
    return 1;
}

/* Resolves "." and ".." and drops empty components of the absolute path in,
 * by its text alone; out receives at most as many bytes as in holds. */
static void collapse_path(const char *in, char *out)
{
    size_t n = 0;
    for (const char *p = in; *p;) {
        while (*p == '/')
            p++;
        const char *start = p;
        while (*p && *p != '/')
            p++;
        size_t length = (size_t)(p - start);
        if (!length || (length == 1 && start[0] == '.'))
            continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            while (n && out[n - 1] != '/')
                n--;
            if (n)
                n--;
            continue;
        }
        out[n++] = '/';
        memcpy(out + n, start, length);
        n += length;
    }
    if (!n)
        out[n++] = '/';
    out[n] = 0;
}

/*
 * Looks for fileName as given: an absolute name as it is, a relative one in
 * the directory path (null and "." both mean the current directory). The
 * full path is made absolute and collapsed by its text (symbolic links are
 * not resolved). Returns its length when that names an existing file that
 * is not a directory and fits bufferLength bytes with its terminator, else 0;
 * a name that ends in a slash names no file.
 */
/* plat_search_path, with the found file's status in *status. */
static unsigned search_path(const char *path, const char *fileName, unsigned bufferLength,
                            char *buffer, struct stat *status)
{
    char joined[SEARCH_MAX], collapsed[SEARCH_MAX];
    size_t used = 0;

    const size_t nameLength = fileName ? strlen(fileName) : 0;
    if (!nameLength || fileName[nameLength - 1] == '/')
        return 0;
    joined[0] = 0;
    if (fileName[0] != '/') {
        if (!getcwd(joined, sizeof joined))
            return 0;
        used = strlen(joined);
        if (path && path[0] && !(path[0] == '.' && !path[1])) {
            if (path[0] == '/')
                used = 0;
            if (!append_component(joined, &used, path, strlen(path)))
                return 0;
        }
    }
    if (!append_component(joined, &used, fileName, nameLength))
        return 0;
    collapse_path(joined, collapsed);

    if (stat(collapsed, status) != 0 || S_ISDIR(status->st_mode))
        return 0;
    size_t length = strlen(collapsed);
    if (length + 1 > bufferLength)
        return 0;
    memcpy(buffer, collapsed, length + 1);
    return (unsigned)length;
}

unsigned plat_search_path(const char *path, const char *fileName, unsigned bufferLength,
                          char *buffer)
{
    struct stat status;
    return search_path(path, fileName, bufferLength, buffer, &status);
}

/* The modification time in local time, packed as MS-DOS keeps it. That form
 * holds the years 1980 to 2107 only: outside them, as on Windows, the time
 * cannot be given (0 is stored and returned). */
static int dos_time(time_t modified, DosFileTime *time)
{
    struct tm local;
    *time = 0;
    if (!localtime_r(&modified, &local))
        return 0;
    int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return 0;
    uint32_t dosTime = (uint32_t)(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    uint32_t dosDate = (uint32_t)((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    *time = dosDate << 16 | dosTime;
    return 1;
}

/* The search's stat gives the time as well. */
unsigned plat_find_file(const char *fileName, unsigned bufferLength, char *buffer,
                        DosFileTime *time)
{
    struct stat status;
    unsigned length = search_path(nullptr, fileName, bufferLength, buffer, &status);
    if (length)
        dos_time(status.st_mtime, time);
    return length;
}

static long file_size(FILE *file)
{
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return -1;
    return (long)status.st_size;
}

static int file_time(FILE *file, DosFileTime *time)
{
    struct stat status;
    *time = 0;
    if (fstat(fileno(file), &status) != 0)
        return 0;
    return dos_time(status.st_mtime, time);
}

/* One system call, which leaves the stream's position alone; the library
 * reads such a file only this way. */
static size_t file_read_at(FILE *file, long offset, void *buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fileno(file), (char *)buffer + got, size - got, (off_t)offset + (off_t)got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    return got;
}

static int file_replace(const char *from, const char *to) { return rename(from, to); }

/* Data that only the page cache holds is lost in a crash: fsync waits for
 * the disk. */
static int file_flush(FILE *file) { return fflush(file) == 0 && fsync(fileno(file)) == 0 ? 0 : -1; }

static int file_writable(const char *path)
{
    FILE *file = fopen(path, "r+b");
    if (file) {
        fclose(file);
        return 1;
    }
    return errno == ENOENT;
}

static void stamp_of(const struct stat &status, PlatFileStamp *stamp)
{
    stamp->size = (int64_t)status.st_size;
    stamp->modified = (int64_t)status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec;
    stamp->changed = (int64_t)status.st_ctim.tv_sec * 1000000000 + status.st_ctim.tv_nsec;
    stamp->device = (uint64_t)status.st_dev;
    stamp->file = (uint64_t)status.st_ino;
    stamp->links = (uint32_t)status.st_nlink;
    stamp->regular = S_ISREG(status.st_mode) ? 1 : 0;
}

static int file_stamp(FILE *file, PlatFileStamp *stamp)
{
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return 0;
    stamp_of(status, stamp);
    return 1;
}

int plat_path_stamp(const char *path, PlatFileStamp *stamp)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return 0;
    stamp_of(status, stamp);
    return 1;
}

/* mkstemp: O_EXCL, so concurrent builds each get a file of their own. Its
 * mode (0600) is widened to what the umask allows, as fopen would create it. */
static FILE *file_create_unique(char *path)
{
    strcat(path, "XXXXXX");
    int fd = mkstemp(path);
    if (fd < 0)
        return nullptr;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(path);
    }
    return file;
}

/* Creates every missing folder of path, which ends in a slash. */
static int make_folders(char *path)
{
    for (char *p = path + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = '\0';
        int made = mkdir(path, 0700) == 0 || errno == EEXIST;
        *p = '/';
        if (!made)
            return 0;
    }
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int plat_cache_folder(char *out, size_t size, int create)
{
    const char *base = getenv("XDG_CACHE_HOME");
    const char *tail = "/yrdic/";
    // Relative values are to be ignored, as if unset.
    if (!base || base[0] != '/') {
        base = getenv("HOME");
        tail = "/.cache/yrdic/";
    }
    if (!base || base[0] != '/' || strlen(base) + strlen(tail) >= size)
        return 0;
    strcpy(out, base);
    strcat(out, tail);
    return !create || make_folders(out);
}

/* The coarse clock is read without a system call; its steps (a few
 * milliseconds) are far below any interval it is asked for. */
int64_t plat_clock_ms(void)
{
    struct timespec now;
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static constexpr PlatFileOps default_files = {stdio_open,  stdio_close, stdio_read,
                                              stdio_write, stdio_seek,  file_size,
                                              file_time,   stdio_remove, file_replace,
                                              file_flush,  file_writable, file_read_at,
                                              file_stamp,  file_create_unique};

const PlatFileOps plat_default_files = default_files;
PlatFileOps plat_files = default_files;
