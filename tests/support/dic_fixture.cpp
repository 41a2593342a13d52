/*
 * Makes the material that dictionary tests work on and listens in on what the program does with
 * it. Blocks become a text with an entry table, and the table becomes either the bytes of an index
 * file or an image in memory, both through put_entry so that the records agree. FileTap and
 * MessageTap replace global hooks for as long as they live, so they must be destroyed before other
 * code relies on the normal ones.
 */
#include "dic_fixture.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "message_catcher.h"
#endif

namespace fixture {

TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("yrdic-" + std::to_string(random()));
        // Returns false if the directory already exists, so one belonging to another run is never
        // adopted, and later deleted, by this object.
        if (std::filesystem::create_directory(path)) {
            path_ = path.generic_string();
            return;
        }
    }
    throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // process.
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string &path, const std::string &bytes)
{
    // Binary mode stops Windows from turning LF into CR LF, which would shift the offsets in the
    // entry table.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, without an error.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

DosFileTime file_time(const std::string &path)
{
    // Goes to the default functions directly, so an active FileTap does not record this opening.
    FILE *file = plat_default_files.open(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    DosFileTime time = 0;
    plat_default_files.file_time(file, &time);
    plat_default_files.close(file);
    return time;
}

void shift_mtime(const std::string &path, long seconds)
{
    auto time = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(seconds));
}

// Cuts or fills with spaces to exactly DIC_KEY_SIZE bytes, the amount put_entry copies.
static std::string padded_key(const std::string &key)
{
    std::string six = key.substr(0, DIC_KEY_SIZE);
    six.resize(DIC_KEY_SIZE, ' ');
    return six;
}

Dictionary make_dictionary(const std::vector<Block> &blocks)
{
    Dictionary dictionary;
    for (const Block &block : blocks) {
        // The offset is the length of the text before this block is added, so the entry must be
        // pushed first: blocks of 10 and 5 bytes get offsets 0 and 10. Lengths are stored in 16
        // bits, so a block must stay below 65536 bytes.
        dictionary.entries.push_back({(uint32_t)dictionary.text.size(), block.key,
                                      (uint16_t)block.text.size()});
        dictionary.text += block.text;
    }
    return dictionary;
}

static void put_entry(std::string &out, const Entry &entry)
{
    DicIndexEntry record;
    record.offset = entry.offset;
    memcpy(record.key, padded_key(entry.key).data(), DIC_KEY_SIZE);
    record.length = entry.length;
    // Copies the struct as it lies in memory. Its size has to equal DIC_ENTRY_SIZE, by which
    // make_image reserves room.
    out.append(reinterpret_cast<const char *>(&record), sizeof record);
}

std::string index_bytes(char dictType, DosFileTime dictTime, const std::string &dictPath,
                        const std::vector<Entry> &entries, uint16_t dataOffset)
{
    DicIndexHeader header;
    memset(&header, 0, sizeof header);
    memcpy(header.magic, dic_magic, DIC_MAGIC_SIZE);
    header.dataOffset = dataOffset;
    header.blockThreshold = DIC_BLOCK_THRESHOLD;
    header.dictType = dictType;
    header.dictTime = dictTime;
    // A path that fills the field has no terminating zero; a shorter one is followed by zeros from
    // the memset.
    memcpy(header.dictPath, dictPath.data(), std::min(dictPath.size(), (size_t)DIC_PATH_FIELD));
    std::string records;
    for (const Entry &entry : entries)
        put_entry(records, entry);
    // The entries begin at dataOffset, also where that lies inside the header.
    std::string out(reinterpret_cast<const char *>(&header), sizeof header);
    // If the header had 100 bytes, a dataOffset of 120 with 40 bytes of records would give 160,
    // with zeros from 100 to 119. A dataOffset of 60 with 20 bytes would keep 100 and overwrite 60
    // to 79.
    out.resize(std::max<size_t>(dataOffset + records.size(), out.size()), '\0');
    out.replace(dataOffset, records.size(), records);
    return out;
}

// Sets only the type, path, entries and count; the remaining header fields, magic and time among
// them, stay zero from calloc. Unlike index_bytes, it keeps the last byte of the path field as a
// terminator.
ImagePtr make_image(char dictType, const std::string &dictPath, const std::vector<Entry> &entries)
{
    size_t size = sizeof(DicIndexImage) + entries.size() * DIC_ENTRY_SIZE;
    ImagePtr image(static_cast<DicIndexImage *>(calloc(size, 1)));
    image->header.dictType = dictType;
    memcpy(image->header.dictPath, dictPath.data(),
           std::min(dictPath.size(), (size_t)DIC_PATH_FIELD - 1));
    std::string records;
    for (const Entry &entry : entries)
        put_entry(records, entry);
    memcpy(image->entries, records.data(), records.size());
    image->numEntries = (uint32_t)entries.size();
    return image;
}

ImagePtr dictionary_image(const TempDir &dir, char dictType, const std::vector<Block> &blocks)
{
    Dictionary dictionary = make_dictionary(blocks);
    // The name is fixed, so a second call with the same directory overwrites the text that the
    // first image describes.
    std::string path = dir.file("dict.txt");
    write_file(path, dictionary.text);
    return make_image(dictType, path, dictionary.entries);
}

// The replaced functions receive no context argument, so they find their tap here. That allows one
// FileTap at a time.
static FileTap *activeFileTap;

static FILE *tap_open(const char *path, const char *mode)
{
    // Noted before the attempt, so failed openings are listed too.
    activeFileTap->opened.push_back(path);
    return plat_default_files.open(path, mode);
}

static size_t tap_read(void *buffer, size_t size, FILE *file)
{
    size_t got = plat_default_files.read(buffer, size, file);
    // Counts the bytes delivered, not those asked for; a read at the end of the file still adds
    // one to reads.
    activeFileTap->bytesRead += got;
    ++activeFileTap->reads;
    return got;
}

static int tap_seek(FILE *file, long offset)
{
    activeFileTap->seeks.push_back(offset);
    return plat_default_files.seek(file, offset);
}

static size_t tap_read_at(FILE *file, long offset, void *buffer, size_t size)
{
    // A positioned read counts as both a seek and a read, so seeks holds the offsets of either
    // kind of access.
    activeFileTap->seeks.push_back(offset);
    size_t got = plat_default_files.read_at(file, offset, buffer, size);
    activeFileTap->bytesRead += got;
    ++activeFileTap->reads;
    return got;
}

FileTap::FileTap()
{
    // Set before the functions are installed, because they use it unchecked; the destructor undoes
    // this in reverse. Copying the defaults first keeps the functions that are not tapped working.
    activeFileTap = this;
    plat_files = plat_default_files;
    plat_files.open = tap_open;
    plat_files.read = tap_read;
    plat_files.seek = tap_seek;
    plat_files.read_at = tap_read_at;
}

FileTap::~FileTap()
{
    plat_files = plat_default_files;
    activeFileTap = nullptr;
}

#ifdef _WIN32
// The boxes are caught by the one hook of the tests, MessageCatcher.
MessageTap::MessageTap()
    : catcher(new MessageCatcher([this](const CaughtMessage &m) {
          messages.push_back({m.owner, m.text, m.caption});
      }))
{
}

// The body runs before the members are destroyed, so the catcher goes while the messages its
// callback appends to still exist.
MessageTap::~MessageTap() { delete catcher; }
#else
static void catch_message(void *context, DicWindow owner, const char *text, const char *caption)
{
    static_cast<MessageTap *>(context)->messages.push_back({owner, text, caption});
}

MessageTap::MessageTap()
{
    DicHost host = {};
    // This address comes back as context in catch_message, so the tap must stay where it is while
    // installed.
    host.context = this;
    host.message = catch_message;
    DicSetHost(&host);
}

// Withdraws the host before the address it was given stops being valid.
MessageTap::~MessageTap() { DicSetHost(nullptr); }
#endif

}  // namespace fixture
