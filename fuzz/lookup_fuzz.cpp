// DicStart over arbitrary dictionary text, indexed by the builder, with an
// arbitrary word, following text and settings in up to five slots.
//
// Input: a settings header of LOOKUP_HEADER bytes, the word up to a NUL, the
// following text up to a NUL, then the dictionary's bytes.
//   0     bit i: slot i enabled
//   1     bit i: slot i's inflect; bit 5 matchPhrases, 6 prefixFallback, 7 showPopup
//   2..6  slot i's type ("EFPST"[b % 5]); 0xFF gives the slot an empty path
//   7..8  maxEntries, signed 16 bits little-endian; -32768 and 32767 stand for
//         INT_MIN and INT_MAX
// Every slot with a type letter gets its own index of the same dictionary.
// The text that the default engine's records make must be the text written.
#include <climits>
#include <cstring>
#include <string>

#include "engine.h"
#include "fuzz_support.h"
#include "readdic.h"

namespace {

const char dictPath[] = FUZZ_DIR "d.txt";

// A separator line ends with the three geta marks and the line feed.
const char separatorEnd[] = "\x81\xac\x81\xac\x81\xac\n";

std::string take_string(const uint8_t *&p, const uint8_t *end)
{
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(p, 0, static_cast<size_t>(end - p)));
    const uint8_t *stop = nul ? nul : end;
    std::string s(reinterpret_cast<const char *>(p), static_cast<size_t>(stop - p));
    p = nul ? nul + 1 : end;
    return s;
}

// The result text told by the records: each one's line, a separator after
// each dictionary's run; the popup shows control bytes as spaces.
std::string text_of_records(const yrdic_engine *engine, bool shown)
{
    std::string text;
    for (int i = 0; i < engine->recordCount; i++) {
        const yrdic_record &r = engine->records[i];
        text += (r.kind == YRDIC_LISTED ? "\x81\xa0" : "\x81\xa1") + std::string(r.headword) +
                (r.kind == YRDIC_LISTED ? " " : "") + " \x81\xa8 " + r.definition + "\n";
        if (i + 1 == engine->recordCount || engine->records[i + 1].dict != r.dict)
            text += "\x81\x40\x81\xac\x81\xac\x81\xac " + std::to_string(r.dict + 1) + " " + separatorEnd;
    }
    if (shown)
        for (char &c : text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
                c = ' ';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_setup();
    InitDictionary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < LOOKUP_HEADER)
        return 0;
    const uint8_t *p = data + LOOKUP_HEADER;
    const uint8_t *end = data + size;
    std::string word = take_string(p, end);
    std::string following = take_string(p, end);

    memfs_clear();
    memfs_put(dictPath, p, static_cast<size_t>(end - p));

    DicSettings settings = {};
    std::string slotPaths[YRDIC_SLOTS];
    for (int i = 0; i < YRDIC_SLOTS; ++i) {
        settings.enabled[i] = data[0] >> i & 1;
        settings.inflect[i] = data[1] >> i & 1;
        if (data[2 + i] == 0xFF) {
            settings.dictPath[i] = "";
            continue;
        }
        slotPaths[i] = std::string(FUZZ_DIR "d") + static_cast<char>('0' + i) + ".txt";
        settings.dictPath[i] = slotPaths[i].c_str();
        if (!settings.enabled[i])
            continue;
        std::string indexPath = std::string(FUZZ_DIR "d") + static_cast<char>('0' + i) + ".YRI";
        char type = "EFPST"[data[2 + i] % 5];
        // A slot of a type already built gets a copy of that index.
        const std::string *built = memfs_get(std::string(FUZZ_DIR "type-") + type);
        if (!built) {
            DicMakeIndex(nullptr, dictPath, indexPath.c_str(), type);
            const std::string *index = memfs_get(indexPath);
            memfs_put(std::string(FUZZ_DIR "type-") + type, index ? *index : std::string());
        } else if (!built->empty()) {
            memfs_put(indexPath, *built);
        }
    }
    settings.matchPhrases = data[1] >> 5 & 1;
    settings.prefixFallback = data[1] >> 6 & 1;
    int showPopup = data[1] >> 7 & 1;
    int maxEntries = static_cast<int16_t>(data[7] | data[8] << 8);
    if (maxEntries == INT16_MIN)
        maxEntries = INT_MIN;
    else if (maxEntries == INT16_MAX)
        maxEntries = INT_MAX;

    // Exactly the bytes that the header promises the host may have to give.
    char *text = static_cast<char *>(malloc(YRDIC_RESULT_MAX));
    fuzz_reset_messages();
    int result = DicStart(word.c_str(), following.c_str(), 10, 10, showPopup, maxEntries, text,
                          &settings);
    FUZZ_CHECK(memfs_open_files() == 0);
    size_t length = strnlen(text, YRDIC_RESULT_MAX);
    FUZZ_CHECK(length < YRDIC_RESULT_MAX);
    FUZZ_CHECK(settings.popupShown == (result && showPopup && length > 0));
    if (!settings.indexOk)
        FUZZ_CHECK(result == 0 && fuzz_messages() == 1);
    else
        FUZZ_CHECK(fuzz_messages() == 0);
    FUZZ_CHECK(text_of_records(dic_default_engine(), result && showPopup) == std::string(text, length));
    // Every dictionary's share of the text ends with its separator line.
    FUZZ_CHECK(length == 0 ||
               (length >= strlen(separatorEnd) &&
                !strcmp(text + length - strlen(separatorEnd), separatorEnd)));
    free(text);
    EndDictionary();
    return 0;
}
