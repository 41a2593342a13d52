// What the index builder's tests share: a scratch directory, a host that
// records what a build shows, and index files written out by hand.
#ifndef YRDIC_TESTS_INDEX_BUILDER_SUPPORT_H
#define YRDIC_TESTS_INDEX_BUILDER_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "readdic.h"

#ifdef _WIN32
class MessageCatcher;
#endif

namespace builder_test {

struct Entry {
    uint32_t offset;
    std::string key; // six bytes
    uint16_t length;
};

// The bytes that a build must leave: the header, zeros to 1024, the entries.
std::string index_bytes(char type, DosFileTime time, const std::string &path,
                        const std::vector<Entry> &entries);

std::optional<std::string> read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
DosFileTime file_time(const std::string &path);

// A scratch directory and a host that records messages and dialog texts
// (on Windows the message boxes, caught as they open); every build state
// that carries over between builds is reset first.
class BuildTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

#ifdef _WIN32
    std::string file(const std::string &name) const { return dir + "\\" + name; }
#else
    std::string file(const std::string &name) const { return dir + "/" + name; }
#endif
    // Writes text as dictName and builds dictName's index indexName through DicMakeIndex.
    int build(const std::string &text, int type, const std::string &indexName = "d.YRI",
              const std::string &dictName = "d.txt");
    // The names in the directory, sorted.
    std::vector<std::string> files() const;
    // The texts that control 100 showed.
    std::vector<std::string> progress() const;

    std::string dir;

public:
    std::vector<std::pair<std::string, std::string>> messages; // text, caption
    std::vector<std::pair<int, std::string>> dialogTexts;
    int cancelAt = 0; // cancel_requested answers 1 from this call on (0: never)
    int cancelCalls = 0;
#ifdef _WIN32
private:
    MessageCatcher *catcher = nullptr;
#endif
};

} // namespace builder_test

#endif
