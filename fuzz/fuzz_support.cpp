// The in-memory file system, the counting host and the index checks of the
// fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "readdic.h"

namespace {

std::map<std::string, std::string> files;

struct MemHandle {
    std::string path;
    size_t position;
};
std::set<MemHandle *> openHandles;

int messageCount;
std::string lastMessage;

MemHandle *handle_of(FILE *file)
{
    MemHandle *handle = reinterpret_cast<MemHandle *>(file);
    if (!openHandles.count(handle))
        fuzz_fail("a file operation on a file that is not open");
    return handle;
}

// A handle outlives the removal of its file, as an open file does.
std::string &content_of(MemHandle *handle) { return files[handle->path]; }

FILE *mem_open(const char *path, const char *mode)
{
    if (!path)
        fuzz_fail("open with a null path");
    if (!strcmp(mode, "rb")) {
        if (!files.count(path))
            return nullptr;
    } else if (!strcmp(mode, "wb")) {
        files[path].clear();
    } else {
        fuzz_fail("open with a mode other than rb and wb");
    }
    MemHandle *handle = new MemHandle{path, 0};
    openHandles.insert(handle);
    return reinterpret_cast<FILE *>(handle);
}

int mem_close(FILE *file)
{
    MemHandle *handle = handle_of(file);
    openHandles.erase(handle);
    delete handle;
    return 0;
}

size_t mem_read(void *buffer, size_t size, FILE *file)
{
    MemHandle *handle = handle_of(file);
    const std::string &content = content_of(handle);
    if (handle->position >= content.size())
        return 0;
    size_t n = std::min(size, content.size() - handle->position);
    memcpy(buffer, content.data() + handle->position, n);
    handle->position += n;
    return n;
}

size_t mem_write(const void *buffer, size_t size, FILE *file)
{
    MemHandle *handle = handle_of(file);
    std::string &content = content_of(handle);
    if (content.size() < handle->position)
        content.resize(handle->position);
    content.replace(handle->position, size, static_cast<const char *>(buffer), size);
    handle->position += size;
    return size;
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

long mem_size(FILE *file) { return static_cast<long>(content_of(handle_of(file)).size()); }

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
    std::string content = std::move(it->second);
    files.erase(it);
    files[to] = std::move(content);
    return 0;
}

const PlatFileOps memfs_ops = {mem_open,  mem_close,     mem_read,   mem_write,  mem_seek,
                               mem_size,  mem_file_time, mem_remove, mem_replace};

void count_message(void *, DicWindow, const char *text, const char *caption)
{
    if (!text || !caption)
        fuzz_fail("a message box without text or caption");
    ++messageCount;
    lastMessage = text;
}

void no_dialog_text(void *, int, const char *) {}

} // namespace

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
    if (!openHandles.empty())
        fuzz_fail("files left open");
    files.clear();
}

void memfs_put(const std::string &path, const void *data, size_t size)
{
    files[path].assign(static_cast<const char *>(data), size);
}

void memfs_put(const std::string &path, const std::string &data) { files[path] = data; }

const std::string *memfs_get(const std::string &path)
{
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
}

void memfs_remove(const std::string &path) { files.erase(path); }

size_t memfs_file_count() { return files.size(); }

int memfs_open_files() { return static_cast<int>(openHandles.size()); }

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
    FUZZ_CHECK(all_zero(index, 59 + pathLength, DIC_DATA_OFFSET));

    size_t entries = (index.size() - DIC_DATA_OFFSET) / DIC_ENTRY_SIZE;
    uint64_t previousEnd = 0;
    for (size_t i = 0; i < entries; ++i) {
        size_t at = DIC_DATA_OFFSET + i * DIC_ENTRY_SIZE;
        uint32_t offset = le32(index, at);
        unsigned length = le16(index, at + 10);
        FUZZ_CHECK(memchr(index.data() + at + 4, 0, DIC_KEY_SIZE) == nullptr);
        FUZZ_CHECK(length >= 1 && length < DIC_BLOCK_THRESHOLD);
        FUZZ_CHECK(offset >= previousEnd);
        FUZZ_CHECK(i == 0 || offset > le32(index, at - DIC_ENTRY_SIZE));
        previousEnd = static_cast<uint64_t>(offset) + length;
        FUZZ_CHECK(previousEnd <= dictEnd);
    }
}
