// scan_block against the scanner as plain steps (reference_scanner.cpp), on
// arbitrary blocks, words and settings: once on its own, as outside a
// DicStart call, and once within a call, where the block and the starts of
// its lines are kept from one look-up to the next.
//
// Input: six bytes of settings, four words and the following text, each up
// to a NUL, then the dictionary's bytes.
//   0     type ("EFPST"[b % 5])
//   1     bit 0 matchPhrases; bits 1-4 look-up i in mode 0 (listing) instead
//         of 1; bit 7 the result text begins just under its limit of 40960
//   2     maxEntries, signed
//   3..4  the block's offset in the dictionary, modulo its size + 1
//   5     bits 2i, 2i+1: look-up i's previousResult (0, 1 or 2)
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "fuzz_support.h"
#include "lookup/block_scanner.h"
#include "readdic.h"
#include "reference_scanner.h"

namespace {

enum { LOOK_UPS = 4 };

const char dictPath[] = FUZZ_DIR "d.txt";

struct Outcome {
    int result, stop, entryCount;
    std::string text;
    bool operator==(const Outcome &o) const
    {
        return result == o.result && stop == o.stop && entryCount == o.entryCount && text == o.text;
    }
};

std::string take_string(const uint8_t *&p, const uint8_t *end)
{
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(p, 0, static_cast<size_t>(end - p)));
    const uint8_t *stop = nul ? nul : end;
    std::string s(reinterpret_cast<const char *>(p), static_cast<size_t>(stop - p));
    p = nul ? nul + 1 : end;
    return s;
}

struct Run {
    const DicIndexImage *image;
    std::string words[LOOK_UPS];
    std::string following;
    int modes[LOOK_UPS], previous[LOOK_UPS];
    uint32_t offset;
    uint16_t length;
    bool nearLimit;
};

// The look-ups of one run, as the look-ups of one pass: the text and the
// entry count go on from one to the next.
template <typename Scan> void run(const Run &r, Scan scan, Outcome out[LOOK_UPS])
{
    char *text = static_cast<char *>(malloc(YRDIC_RESULT_MAX));
    size_t prefill = r.nearLimit ? DIC_TEXT_LIMIT - 50 : 0;
    memset(text, 'x', prefill);
    text[prefill] = '\0';
    dic_default_engine()->lookup.resultText = text;
    dic_default_engine()->lookup.entryCount = 0;
    for (int i = 0; i < LOOK_UPS; ++i) {
        int stop = -1;
        out[i].result = scan(dic_default_engine(), r.image, r.words[i].c_str(), r.following.c_str(), r.offset, r.length,
                             r.previous[i], r.modes[i], &stop);
        out[i].stop = stop;
        out[i].entryCount = dic_default_engine()->lookup.entryCount;
        out[i].text = text + prefill;
    }
    dic_default_engine()->lookup.resultText = nullptr;
    free(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < SCANNER_HEADER)
        return 0;
    const uint8_t *p = data + SCANNER_HEADER, *end = data + size;
    Run r;
    for (std::string &word : r.words)
        word = take_string(p, end);
    r.following = take_string(p, end);
    size_t dictSize = static_cast<size_t>(end - p);
    memfs_put(dictPath, p, dictSize);

    DicIndexImage *image = static_cast<DicIndexImage *>(calloc(DIC_DATA_OFFSET + DIC_IMAGE_SLACK, 1));
    image->header.dictType = "EFPST"[data[0] % 5];
    strcpy(image->header.dictPath, dictPath);
    r.image = image;
    dic_default_engine()->lookup.activeSettings.matchPhrases = data[1] & 1;
    for (int i = 0; i < LOOK_UPS; ++i) {
        r.modes[i] = data[1] >> (1 + i) & 1 ? 0 : 1;
        r.previous[i] = (data[5] >> (2 * i) & 3) % 3;
    }
    r.nearLimit = data[1] >> 7 & 1;
    dic_default_engine()->lookup.maxEntries = static_cast<int8_t>(data[2]);
    r.offset = static_cast<uint32_t>((data[3] | data[4] << 8) % (dictSize + 1));
    size_t rest = dictSize - r.offset;
    r.length = static_cast<uint16_t>(rest < DIC_BLOCK_LIMIT ? rest : DIC_BLOCK_LIMIT);

    Outcome plain[LOOK_UPS], alone[LOOK_UPS], inCall[LOOK_UPS];
    run(r, reference_scan_block, plain);
    run(r, scan_block, alone);
    scan_begin_call(dic_default_engine());
    run(r, scan_block, inCall);
    scan_end_call(dic_default_engine());
    FUZZ_CHECK(memfs_open_files() == 0);
    for (int i = 0; i < LOOK_UPS; ++i) {
        FUZZ_CHECK(alone[i] == plain[i]);
        FUZZ_CHECK(inCall[i] == plain[i]);
    }
    free(image);
    return 0;
}
