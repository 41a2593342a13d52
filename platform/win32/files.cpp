// Finding files, and the file operations of the library over the C runtime's
// streams, with the file time taken from the stream's Win32 handle.
#include <io.h>
#include <windows.h>

#include "platform.h"
#include "stdio_files.h"

/* SearchPathA returns the length it needs when the buffer is too small;
 * that is no result here. A directory of that name is found like a file,
 * as SearchPathA finds it. */
unsigned plat_search_path(const char *path, const char *fileName, unsigned bufferLength,
                          char *buffer)
{
    char *filePart;
    DWORD n = SearchPathA(path, fileName, nullptr, bufferLength, buffer, &filePart);
    return n < bufferLength ? (unsigned)n : 0;
}

/* The time of the file found, as file_time gives it from an open file. */
unsigned plat_find_file(const char *fileName, unsigned bufferLength, char *buffer,
                        DosFileTime *time)
{
    unsigned length = plat_search_path(nullptr, fileName, bufferLength, buffer);
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    WORD dosDate, dosTime;
    *time = 0;
    if (length && GetFileAttributesExA(buffer, GetFileExInfoStandard, &data) &&
        FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        *time = (DosFileTime)dosDate << 16 | dosTime;
    return length;
}

static long file_size(FILE *file) { return _filelength(_fileno(file)); }

/* FileTimeToDosDateTime fails outside the years 1980 to 2107: then 0. */
static int file_time(FILE *file, DosFileTime *time)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    FILETIME written, local;
    WORD dosDate, dosTime;
    *time = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetFileTime(handle, nullptr, nullptr, &written) ||
        !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        return 0;
    *time = (DosFileTime)dosDate << 16 | dosTime;
    return 1;
}

static int file_replace(const char *from, const char *to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}

/* Data that only the system's cache holds is lost in a crash:
 * FlushFileBuffers waits for the disk. */
static int file_flush(FILE *file)
{
    if (fflush(file) != 0)
        return -1;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) ? 0 : -1;
}

/* Opened for writing as the C runtime would open it, but without truncating. */
static int file_writable(const char *path)
{
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return 1;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

static constexpr PlatFileOps default_files = {stdio_open,  stdio_close, stdio_read,
                                              stdio_write, stdio_seek,  file_size,
                                              file_time,   stdio_remove, file_replace,
                                              file_flush,  file_writable, stdio_read_at};

const PlatFileOps plat_default_files = default_files;
PlatFileOps plat_files = default_files;
