// Finding files, and the file operations of the library over the C runtime's
// streams, with the file time taken from the stream's Win32 handle.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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

/* Files are read with FILE_SHARE_DELETE, so that a dictionary kept open by
 * an engine can still be replaced or removed, as on other systems; the
 * stamp then tells that it was. Writing goes through the C runtime. */
static FILE *file_open(const char *path, const char *mode)
{
    if (strcmp(mode, "rb") != 0)
        return stdio_open(path, mode);
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    int fd = _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "rb");
    if (!file)
        _close(fd);
    return file;
}

static int64_t file_time_value(const FILETIME &time)
{
    return (int64_t)(((uint64_t)time.dwHighDateTime << 32 | time.dwLowDateTime) * 100);
}

static int handle_stamp(HANDLE handle, PlatFileStamp *stamp)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return 0;
    stamp->size = (int64_t)((uint64_t)info.nFileSizeHigh << 32 | info.nFileSizeLow);
    stamp->modified = file_time_value(info.ftLastWriteTime);
    stamp->changed = stamp->modified;
    FILE_BASIC_INFO basic;
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        stamp->changed = basic.ChangeTime.QuadPart * 100;
    stamp->device = info.dwVolumeSerialNumber;
    stamp->file = (uint64_t)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    stamp->links = info.nNumberOfLinks;
    // A file removed while open keeps its name until the last handle closes.
    FILE_STANDARD_INFO standard;
    if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
        stamp->links = 0;
    stamp->regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return 1;
}

static int file_stamp(FILE *file, PlatFileStamp *stamp)
{
    return handle_stamp((HANDLE)_get_osfhandle(_fileno(file)), stamp);
}

int plat_path_stamp(const char *path, PlatFileStamp *stamp)
{
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    int got = handle_stamp(handle, stamp);
    CloseHandle(handle);
    return got;
}

/* CREATE_NEW fails when the name exists, so two builds never share a
 * file; the names come from the process, the clock and a counter. */
static FILE *file_create_unique(char *path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static volatile LONG counter;
    size_t n = strlen(path);
    for (int attempt = 0; attempt < 100; attempt++) {
        uint64_t seed = (uint64_t)GetCurrentProcessId() * 2654435761u ^ GetTickCount64() * 40503u ^
                        (uint64_t)InterlockedIncrement(&counter) * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < PLAT_UNIQUE_SUFFIX - 1; i++) {
            path[n + i] = letters[seed % (sizeof letters - 1)];
            seed /= sizeof letters - 1;
        }
        path[n + PLAT_UNIQUE_SUFFIX - 1] = '\0';
        HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            break;
        }
        int fd = _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
        FILE *file = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (file)
            return file;
        if (fd < 0)
            CloseHandle(handle);
        else
            _close(fd);
        DeleteFileA(path);
        break;
    }
    path[n] = '\0';
    return nullptr;
}

int plat_cache_folder(char *out, size_t size, int create)
{
    char base[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", base, sizeof base);
    if (!n || n >= sizeof base || n + sizeof "\\yrdic\\" > size)
        return 0;
    strcpy(out, base);
    strcat(out, "\\yrdic");
    if (create && !CreateDirectoryA(out, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;
    strcat(out, "\\");
    return 1;
}

int64_t plat_clock_ms(void) { return (int64_t)GetTickCount64(); }

static constexpr PlatFileOps default_files = {file_open,   stdio_close, stdio_read,
                                              stdio_write, stdio_seek,  file_size,
                                              file_time,   stdio_remove, file_replace,
                                              file_flush,  file_writable, stdio_read_at,
                                              file_stamp,  file_create_unique};

const PlatFileOps plat_default_files = default_files;
PlatFileOps plat_files = default_files;
