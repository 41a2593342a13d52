// The in-memory file system, the counting host and the index checks of the
// fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "readdic.h"

namespace {

// A file's bytes are shared with its open handles, so that a file removed or
// replaced while open keeps its bytes for them, as on POSIX.
using Bytes = std::shared_ptr<std::string>;
// Keys are compared byte for byte, so a path must be spelled the same way in every call. Removing
// or replacing a file drops or swaps only the pointer held here.
std::map<std::string, Bytes> files;

// An open file. The table below reads and writes it directly; it is also a
// real stdio stream (over the same bytes and position), so that the library
// may call stdio on it, as on any file of the default table.
struct MemHandle {
    Bytes content;
    // May lie beyond the end of the content after a seek; reads then give nothing and a write
    // fills the gap.
    size_t position;
};
// Holds one entry from mem_open to mem_close, so its size is the number of files left open. The
// map only borrows the handles: the stream owns each one and frees it through cookie_close.
std::map<FILE *, MemHandle *> openFiles;

int messageCount;
std::string lastMessage;

// Gives a short count near the end and 0 at or past it: with 10 bytes and the position at 8, a
// request for 4 returns 2 and moves the position to 10.
size_t handle_read(MemHandle *handle, void *buffer, size_t size)
{
    const std::string &content = *handle->content;
    if (handle->position >= content.size())
        return 0;
    size_t n = std::min(size, content.size() - handle->position);
    memcpy(buffer, content.data() + handle->position, n);
    handle->position += n;
    return n;
}

size_t handle_write(MemHandle *handle, const void *buffer, size_t size)
{
    std::string &content = *handle->content;
    // A write past the end first pads the gap with NUL bytes; without this, replace would throw
    // for a position beyond the size.
    if (content.size() < handle->position)
        content.resize(handle->position);
    // Overwrites what lies under the write and appends the rest: 4 bytes written at position 8 of
    // a 10-byte file replace 2 and leave 12.
    content.replace(handle->position, size, static_cast<const char *>(buffer), size);
    handle->position += size;
    return size;
}

ssize_t cookie_read(void *cookie, char *buffer, size_t size)
{
    return static_cast<ssize_t>(handle_read(static_cast<MemHandle *>(cookie), buffer, size));
}

ssize_t cookie_write(void *cookie, const char *buffer, size_t size)
{
    return static_cast<ssize_t>(handle_write(static_cast<MemHandle *>(cookie), buffer, size));
}

// Follows the fopencookie contract: the new absolute position goes back through offset, and a
// result before the start is refused with the position unchanged.
int cookie_seek(void *cookie, off64_t *offset, int whence)
{
    MemHandle *handle = static_cast<MemHandle *>(cookie);
    off64_t base = whence == SEEK_SET ? 0
                   : whence == SEEK_CUR ? static_cast<off64_t>(handle->position)
                                        : static_cast<off64_t>(handle->content->size());
    if (base + *offset < 0)
        return -1;
    handle->position = static_cast<size_t>(base + *offset);
    *offset = static_cast<off64_t>(handle->position);
    return 0;
}

// Runs from fclose and is the one place where a handle is freed.
int cookie_close(void *cookie)
{
    delete static_cast<MemHandle *>(cookie);
    return 0;
}

// Turns any use of a closed or unknown stream into an abort, which is why the callers use the
// result without a test.
MemHandle *handle_of(FILE *file)
{
    auto it = openFiles.find(file);
    if (it == openFiles.end())
        fuzz_fail("a file operation on a file that is not open");
    return it->second;
}

FILE *mem_open(const char *path, const char *mode)
{
    if (!path)
        fuzz_fail("open with a null path");
    Bytes content;
    if (!strcmp(mode, "rb")) {
        auto it = files.find(path);
        if (it == files.end())
            return nullptr;
        content = it->second;
    } else if (!strcmp(mode, "wb")) {
        // A new string is installed instead of truncating the old one, so handles opened earlier
        // still read the former bytes.
        content = files[path] = std::make_shared<std::string>();
    } else {
        fuzz_fail("open with a mode other than rb and wb");
    }
    MemHandle *handle = new MemHandle{content, 0};
    FILE *file = fopencookie(handle, mode, {cookie_read, cookie_write, cookie_seek, cookie_close});
    if (!file)
        fuzz_fail("fopencookie failed");
    openFiles[file] = handle;
    return file;
}

int mem_close(FILE *file)
{
    // Called for its check alone: closing a file twice aborts here, before fclose sees a stale
    // pointer.
    handle_of(file);
    // The entry goes before fclose frees the handle, so the table never holds a dangling pointer.
    openFiles.erase(file);
    return fclose(file);
}

size_t mem_read(void *buffer, size_t size, FILE *file)
{
    return handle_read(handle_of(file), buffer, size);
}

size_t mem_write(const void *buffer, size_t size, FILE *file)
{
    return handle_write(handle_of(file), buffer, size);
}

// As fseek: any offset from the start that is not negative, also past the end.
int mem_seek(FILE *file, long offset)
{
    MemHandle *handle = handle_of(file);
    if (offset < 0)
        return -1;
    handle->position = static_cast<size_t>(offset);
    return 0;
}

long mem_size(FILE *file) { return static_cast<long>(handle_of(file)->content->size()); }

int mem_file_time(FILE *file, DosFileTime *time)
{
    handle_of(file);
    *time = fuzz_file_time;
    return 1;
}

int mem_remove(const char *path) { return files.erase(path) ? 0 : -1; }

int mem_replace(const char *from, const char *to)
{
    auto it = files.find(from);
    if (it == files.end())
        return -1;
    // This reference keeps the bytes alive when the erase destroys the map's own. Erasing before
    // storing also leaves the file in place when both names are equal.
    Bytes content = it->second;
    files.erase(it);
    files[to] = content;
    return 0;
}

// Table writes reach the bytes at once, so only data written through stdio calls can be waiting in
// the stream's buffer.
int mem_flush(FILE *file) { return fflush(file); }

// Every in-memory file can be written.
int mem_writable(const char *) { return 1; }

// Moves the handle's position and leaves it after the bytes read; a negative offset reads nothing.
size_t mem_read_at(FILE *file, long offset, void *buffer, size_t size)
{
    return mem_seek(file, offset) == 0 ? mem_read(buffer, size, file) : 0;
}

// The content's address stands for the file's identity; the times are fixed.
int mem_stamp(FILE *file, PlatFileStamp *stamp)
{
    const Bytes &content = handle_of(file)->content;
    *stamp = PlatFileStamp{static_cast<int64_t>(content->size()), 0, 0, 1,
                           reinterpret_cast<uintptr_t>(content.get()), 1, 1};
    return 1;
}

FILE *mem_create_unique(char *path)
{
    static unsigned next;
    for (;;) {
        char suffix[PLAT_UNIQUE_SUFFIX];
        snprintf(suffix, sizeof suffix, "%06u", next++ % 1000000);
        std::string name = std::string(path) + suffix;
        if (!files.count(name)) {
            strcpy(path, name.c_str());
            return mem_open(path, "wb");
        }
    }
}

const PlatFileOps memfs_ops = {mem_open,  mem_close,     mem_read,   mem_write,   mem_seek,
                               mem_size,  mem_file_time, mem_remove, mem_replace, mem_flush,
                               mem_writable, mem_read_at, mem_stamp, mem_create_unique};

void count_message(void *, DicWindow, const char *text, const char *caption)
{
    if (!text || !caption)
        fuzz_fail("a message box without text or caption");
    ++messageCount;
    lastMessage = text;
}

void no_dialog_text(void *, int, const char *) {}

} // namespace

// Calling it again leaves the stored files and the message count alone. A target that installs its
// own host afterwards no longer feeds that count.
void fuzz_setup()
{
    plat_files = memfs_ops;
    DicHost host = {};
    host.message = count_message;
    host.dialog_text = no_dialog_text;
    DicSetHost(&host);
}

void memfs_clear()
{
    if (!openFiles.empty())
        fuzz_fail("files left open");
    files.clear();
}

void memfs_put(const std::string &path, const void *data, size_t size)
{
    files[path] = std::make_shared<std::string>(static_cast<const char *>(data), size);
}

void memfs_put(const std::string &path, const std::string &data)
{
    files[path] = std::make_shared<std::string>(data);
}

// The pointer is borrowed and lasts until the file is removed, replaced or cleared, unless an open
// handle still shares the bytes. An empty file gives a pointer to an empty string, a missing one
// null.
const std::string *memfs_get(const std::string &path)
{
    auto it = files.find(path);
    return it == files.end() ? nullptr : it->second.get();
}

int memfs_open_files() { return static_cast<int>(openFiles.size()); }

int fuzz_messages() { return messageCount; }

const std::string &fuzz_last_message() { return lastMessage; }

void fuzz_reset_messages()
{
    messageCount = 0;
    lastMessage.clear();
}

std::string read_real_file(const std::string &path)
{
    std::string content;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return content;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    fclose(file);
    return content;
}

void fuzz_fail(const char *what)
{
    fprintf(stderr, "yrdic fuzz: %s\n", what);
    abort();
}

// Zero padding makes byte order agree with number order: the words run w00000, w00007 and so on up
// to w08393.
std::string synthetic_dictionary(char type)
{
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        char word[16];
        snprintf(word, sizeof word, "w%05d", i * 7);
        std::string head; // what stands before the definition on its line
        switch (type) {
        case 'E':
        case 'F':
            head = "\x81\xa1" + std::string(word) + " : ";
            break;
        case 'P':
            // The word has a line to itself here, so head stays empty and the definition fills the
            // next line alone.
            text += std::string(word) + "\r\n";
            break;
        default:
            head = std::string(word) + (type == 'S' ? " " : "\t");
            break;
        }
        std::string definition = "def" + std::to_string(i);
        if (i == 300)
            definition.assign(4086 - head.size(), 'x');
        if (i == 600)
            definition.assign(5000, 'y');
        text += head + definition + "\r\n";
    }
    return text;
}

// The top byte is cast before its shift because 0x80 and above would overflow a signed int. The
// caller must ensure that four bytes exist at the offset.
static uint32_t le32(const std::string &s, size_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static unsigned le16(const std::string &s, size_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    return p[0] | p[1] << 8;
}

// The range is half open, and an empty one passes.
static bool all_zero(const std::string &s, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (s[i])
            return false;
    return true;
}

void check_index_invariants(const std::string &index, char dictType, const char *dictPath,
                            const std::string &dictionary)
{
    // The line reader counts the byte it asked for after a CR at the very
    // end of the file, so the last block then ends one byte past the file.
    size_t dictEnd = dictionary.size() + (!dictionary.empty() && dictionary.back() == '\r');
    // Must come first: the header reads below go through raw pointers without bounds checks.
    FUZZ_CHECK(index.size() >= DIC_DATA_OFFSET);
    FUZZ_CHECK((index.size() - DIC_DATA_OFFSET) % DIC_ENTRY_SIZE == 0);
    FUZZ_CHECK(!memcmp(index.data(), dic_magic, DIC_MAGIC_SIZE));
    FUZZ_CHECK(le16(index, 16) == DIC_DATA_OFFSET);
    FUZZ_CHECK(le32(index, 18) == DIC_BLOCK_THRESHOLD);
    FUZZ_CHECK(index[22] == dictType);
    FUZZ_CHECK(le32(index, 23) == fuzz_file_time);
    FUZZ_CHECK(all_zero(index, 27, 59));
    size_t pathLength = strlen(dictPath);
    FUZZ_CHECK(pathLength < DIC_PATH_FIELD);
    FUZZ_CHECK(!memcmp(index.data() + 59, dictPath, pathLength));
    // With the length check above, this proves that the path is NUL-terminated within its field
    // and that nothing stale follows it.
    FUZZ_CHECK(all_zero(index, 59 + pathLength, DIC_DATA_OFFSET));

    size_t entries = (index.size() - DIC_DATA_OFFSET) / DIC_ENTRY_SIZE;
    // End of the block before, in 64 bits so that offset plus length cannot wrap: 0xFFFFFFFF + 2
    // would become 1 in 32 bits and pass the end check.
    uint64_t previousEnd = 0;
    for (size_t i = 0; i < entries; ++i) {
        size_t at = DIC_DATA_OFFSET + i * DIC_ENTRY_SIZE;
        uint32_t offset = le32(index, at);
        // An entry is a four-byte offset, the six-byte key and this two-byte length.
        unsigned length = le16(index, at + 10);
        FUZZ_CHECK(memchr(index.data() + at + 4, 0, DIC_KEY_SIZE) == nullptr);
        FUZZ_CHECK(length >= 1 && length < DIC_BLOCK_THRESHOLD);
        // Blocks may leave gaps between them but may not overlap or run backwards.
        FUZZ_CHECK(offset >= previousEnd);
        FUZZ_CHECK(i == 0 || offset > le32(index, at - DIC_ENTRY_SIZE));
        previousEnd = static_cast<uint64_t>(offset) + length;
        FUZZ_CHECK(previousEnd <= dictEnd);
    }
}
