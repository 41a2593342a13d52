// The complete look-ups of the engine API over arbitrary dictionary text,
// indexed by the builder, with an arbitrary word.
//
// Input: a header of COMPLETE_HEADER bytes, the word up to a NUL, then the
// dictionary's bytes.
//   0  the type ("EFPST"[b % 5])
//   1  maxEntries (0: the default)
// The exact look-up gives only entries of the word's own headword; the
// prefix look-up only headwords that begin with the word; the text of each
// mode is the one its records make. In a type P dictionary that the builder
// indexed without an error, with no NUL byte and no line the builder reads
// in pieces, every headword is found by the exact look-up.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "fuzz_support.h"
#include "index/sort_rules.h"
#include "readdic.h"
#include "wstr.h"

namespace {

enum { COMPLETE_HEADER = 2 };

const char dictPath[] = FUZZ_DIR "d.txt";

std::string builder_headword(char type, const std::string &field)
{
    std::string line = (type == 'E' || type == 'F' ? "\x81\xa1 " : "") + field;
    std::vector<char> headword(line.size() + 1);
    int sortLength;
    line_headword(type, line.c_str(), headword.data(), &sortLength);
    return headword.data();
}

int compare(char type, const std::string &a, const std::string &b, size_t n)
{
    if (type == 'F' || type == 'P')
        return strncmp(a.c_str(), b.c_str(), n);
    return sjis_strnicmp(a.c_str(), b.c_str(), (int)n);
}

// The result text the records make: each one's line, a separator after each
// dictionary's run (one dictionary here).
std::string text_of_records(const yrdic_record *records, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        const yrdic_record &r = records[i];
        text += (r.kind == YRDIC_LISTED ? "\x81\xa0" : "\x81\xa1") + std::string(r.headword) +
                (r.kind == YRDIC_LISTED ? " " : "") + " \x81\xa8 " + r.definition + "\n";
    }
    if (count)
        text += "\x81\x40\x81\xac\x81\xac\x81\xac 1 \x81\xac\x81\xac\x81\xac\n";
    return text;
}

int look_up(yrdic_engine *engine, const std::string &word, int mode, int maxEntries,
            const yrdic_record **records)
{
    yrdic_options options = {};
    options.mode = mode;
    options.maxEntries = maxEntries;
    int count = 0;
    int code = yrdic_lookup(engine, word.c_str(), &options, records, &count);
    FUZZ_CHECK(memfs_open_files() == 0);
    FUZZ_CHECK(code == YRDIC_OK || code == YRDIC_NOT_FOUND);
    FUZZ_CHECK((code == YRDIC_OK) == (count > 0));
    if (mode != YRDIC_CLASSIC)
        FUZZ_CHECK(text_of_records(*records, count) == yrdic_text(engine));
    return count;
}

// Lines the builder reads whole, none with a NUL.
bool plain_lines(const std::string &text)
{
    if (text.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start >= 4000)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < COMPLETE_HEADER)
        return 0;
    const char type = "EFPST"[data[0] % 5];
    const int maxEntries = data[1];
    const uint8_t *p = data + COMPLETE_HEADER, *end = data + size;
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(p, 0, static_cast<size_t>(end - p)));
    const std::string word(reinterpret_cast<const char *>(p), static_cast<size_t>((nul ? nul : end) - p));
    p = nul ? nul + 1 : end;
    const std::string dictionary(reinterpret_cast<const char *>(p), static_cast<size_t>(end - p));

    memfs_clear();
    memfs_put(dictPath, dictionary);
    yrdic_engine *engine = yrdic_open(0);
    int errors = 0;
    int built = yrdic_build(engine, dictPath, nullptr, type, nullptr, nullptr, &errors);
    if ((built != YRDIC_OK && built != YRDIC_BUILT_WITH_ERRORS) || yrdic_add(engine, dictPath, type, 0) != YRDIC_OK) {
        yrdic_close(engine);
        return 0;
    }

    // A type P record's field has no leading spaces; the headword compared,
    // the whole line, may have them.
    const std::string bare = type == 'P' ? word.substr(std::min(word.find_first_not_of(' '), word.size())) : word;
    const yrdic_record *records;
    int count = look_up(engine, word, YRDIC_EXACT, maxEntries, &records);
    for (int i = 0; i < count; i++)
        FUZZ_CHECK(compare(type, builder_headword(type, records[i].headword), bare, std::string::npos) == 0);

    count = look_up(engine, word, YRDIC_PREFIX, maxEntries, &records);
    for (int i = 0; i < count; i++) {
        FUZZ_CHECK(records[i].kind == YRDIC_LISTED);
        FUZZ_CHECK(compare(type, builder_headword(type, records[i].headword), bare, bare.size()) == 0);
    }
    if (count) {
        const std::string after = records[count - 1].headword;
        yrdic_options options = {};
        options.mode = YRDIC_PREFIX;
        options.maxEntries = maxEntries;
        options.after = after.c_str();
        int next = 0;
        FUZZ_CHECK(yrdic_lookup(engine, word.c_str(), &options, &records, &next) <= YRDIC_NOT_FOUND);
        for (int i = 0; i < next; i++)
            FUZZ_CHECK(compare(type, builder_headword(type, records[i].headword), bare, bare.size()) == 0);
    }

    look_up(engine, word, YRDIC_FULL, maxEntries, &records);
    look_up(engine, word, YRDIC_CLASSIC, maxEntries, &records);

    if (type == 'P' && built == YRDIC_OK && plain_lines(dictionary)) {
        std::vector<std::string> headwords;
        yrdic_each_headword(
            engine, 0,
            [](void *context, const char *headword) {
                auto &list = *static_cast<std::vector<std::string> *>(context);
                list.push_back(headword);
                return list.size() >= 64 ? 1 : 0;
            },
            &headwords);
        for (const std::string &h : headwords)
            FUZZ_CHECK(look_up(engine, h, YRDIC_EXACT, 0, &records) > 0);
    }
    yrdic_close(engine);
    return 0;
}
