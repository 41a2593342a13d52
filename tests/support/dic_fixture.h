// Small dictionaries and hand-made index files for the look-up tests, and
// taps on the file operations and messages of the library.
#ifndef YRDIC_TESTS_DIC_FIXTURE_H
#define YRDIC_TESTS_DIC_FIXTURE_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "readdic.h"

#ifdef _WIN32
class MessageCatcher;
#endif

namespace fixture {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
// The file's time as the library reads it.
DosFileTime file_time(const std::string &path);
// Moves the file's modification time by seconds.
void shift_mtime(const std::string &path, long seconds);

// One index entry; key is padded with spaces to six bytes (or cut to six).
struct Entry {
    uint32_t offset;
    std::string key;
    uint16_t length;
};

// One block of a dictionary: the key its entry carries and its lines.
struct Block {
    std::string key;
    std::string text;
};

// A dictionary text cut into the given blocks, one after another.
struct Dictionary {
    std::string text;
    std::vector<Entry> entries;
};
Dictionary make_dictionary(const std::vector<Block> &blocks);

// The bytes of an index file: the 329-byte header, zeros up to dataOffset,
// then the entries (over the header's zero tail when dataOffset lies inside
// it). dictPath is copied into its 270-byte field.
std::string index_bytes(char dictType, DosFileTime dictTime, const std::string &dictPath,
                        const std::vector<Entry> &entries, uint16_t dataOffset = DIC_DATA_OFFSET);

struct FreeImage {
    void operator()(DicIndexImage *image) const { free(image); }
};
using ImagePtr = std::unique_ptr<DicIndexImage, FreeImage>;

// An image as the loader would leave it, made in memory.
ImagePtr make_image(char dictType, const std::string &dictPath, const std::vector<Entry> &entries);

// Writes the dictionary and an image over it.
ImagePtr dictionary_image(const TempDir &dir, char dictType, const std::vector<Block> &blocks);

// Counts what passes through plat_files while it lives, and lets a test
// replace single operations; the defaults come back at the end.
class FileTap {
public:
    FileTap();
    ~FileTap();
    FileTap(const FileTap &) = delete;
    FileTap &operator=(const FileTap &) = delete;
    std::vector<std::string> opened;  // every path opened, in order
    std::vector<long> seeks;          // every position sought or read at
    size_t bytesRead = 0;
    int reads = 0;
};

// A message of the library: off Windows it reaches the host's callback; on
// Windows it is a real message box, caught on this thread and closed.
struct Message {
    DicWindow owner;
    std::string text;
    std::string caption;
};

// Catches the library's message boxes while it lives.
class MessageTap {
public:
    MessageTap();
    ~MessageTap();
    MessageTap(const MessageTap &) = delete;
    MessageTap &operator=(const MessageTap &) = delete;
    std::vector<Message> messages;
#ifdef _WIN32
private:
    ::MessageCatcher *catcher;
#endif
};

}  // namespace fixture

#endif
