// What the fuzz targets share: an in-memory file system behind the library's
// file operations, a host that counts message boxes, and checks that abort.
#ifndef YRDIC_FUZZ_SUPPORT_H
#define YRDIC_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform.h"

// Every file of the in-memory file system has this time, so that an index
// and its dictionary always agree and a run never depends on the clock.
constexpr DosFileTime fuzz_file_time = 0x5A2C6000; // 2025-01-12 12:00:00

// Installs the in-memory files and the host. Idempotent.
void fuzz_setup();

// The in-memory files, by the path the library names them with.
void memfs_clear();
void memfs_put(const std::string &path, const void *data, size_t size);
void memfs_put(const std::string &path, const std::string &data);
const std::string *memfs_get(const std::string &path);
// Files the library has opened and not closed.
int memfs_open_files();

// Message boxes shown since the last reset, and the latest text.
int fuzz_messages();
const std::string &fuzz_last_message();
void fuzz_reset_messages();

// Reads a file of the real file system; empty when it cannot be read.
std::string read_real_file(const std::string &path);

// Aborts with the message, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fuzz_fail(const char *what);
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition))                                                                         \
            fuzz_fail(__FILE__ ": check failed: " #condition);                                   \
    } while (0)

// A Windows-style folder that exists nowhere on the real file system, so the
// library's path search never resolves a name of ours to a real file.
#define FUZZ_DIR "C:\\dic\\"

// A sorted dictionary of the type over several blocks, with a line of
// exactly 4086 bytes and one longer: seeds that reach the block rule and the
// line limit at once. The index loader's target has it as
// FUZZ_DIR "big-<type>.txt".
std::string synthetic_dictionary(char type);

// The input layouts that the seed generator writes for the targets.
enum {
    LOOKUP_HEADER = 9, // lookup_fuzz.cpp: settings bytes before the word
    PATHS_HEADER = 1,  // paths_fuzz.cpp: the null mask before the path
    SCANNER_HEADER = 6 // scanner_fuzz.cpp: settings bytes before the words
};
// The builder target's first byte for each type letter.
inline unsigned char builder_selector(char type) { return static_cast<unsigned char>(strchr("EFPST", type) - "EFPST"); }

// A file of DicMakeIndex output: the index is checked against every invariant
// that a build that leaves its index in place guarantees, for the dictionary
// bytes it was built from.
void check_index_invariants(const std::string &index, char dictType, const char *dictPath,
                            const std::string &dictionary);

#endif
