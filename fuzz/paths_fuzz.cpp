// split_path and join_path on arbitrary bytes, into buffers of exactly the
// sizes that their callers give.
//
// Input: a mask byte (bits 0-3: split outputs drive, directory, name and
// extension not asked for; bits 4-7: join inputs passed as null), the path to
// split up to a NUL, then drive, directory, name and extension to join, each
// up to a NUL.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "wfnsplit.h"

namespace {

std::string take_string(const uint8_t *&p, const uint8_t *end)
{
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(p, 0, static_cast<size_t>(end - p)));
    const uint8_t *stop = nul ? nul : end;
    std::string s(reinterpret_cast<const char *>(p), static_cast<size_t>(stop - p));
    p = nul ? nul + 1 : end;
    return s;
}

// A heap buffer of exactly size bytes, so that a write past it is caught.
char *exact(size_t size)
{
    char *buffer = static_cast<char *>(malloc(size));
    memset(buffer, 0x55, size);
    return buffer;
}

void check_split(const std::string &path, unsigned mask)
{
    const size_t sizes[4] = {WFN_DRIVE, WFN_PART, WFN_PART, WFN_PART};
    char *parts[4];
    for (int i = 0; i < 4; ++i)
        parts[i] = mask >> i & 1 ? nullptr : exact(sizes[i]);
    int result = split_path(path.c_str(), parts[0], parts[1], parts[2], parts[3]);
    FUZZ_CHECK(result == (path.size() < WFN_PATH));

    std::string joined;
    bool whole = true;
    for (int i = 0; i < 4; ++i) {
        if (!parts[i]) {
            whole = false;
            continue;
        }
        size_t n = strnlen(parts[i], sizes[i]);
        FUZZ_CHECK(n < sizes[i]);
        FUZZ_CHECK(result || n == 0);
        if (n == sizes[i] - 1 && i > 0)
            whole = false; // may have been cut
        joined += parts[i];
    }
    if (result && whole) {
        std::string trimmed = path;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        FUZZ_CHECK(joined == trimmed);
    }

    // The look-up driver's use: the index path beside the dictionary.
    if (result && parts[0] && parts[1] && parts[2]) {
        char *out = exact(WFN_PATH);
        if (join_path(out, parts[0], parts[1], parts[2], ".YRI"))
            FUZZ_CHECK(strnlen(out, WFN_PATH) < WFN_PATH);
        else
            FUZZ_CHECK(out[0] == 0);
        free(out);
    }
    for (char *part : parts)
        free(part);
}

void check_join(const std::string in[4], unsigned mask)
{
    const char *parts[4];
    for (int i = 0; i < 4; ++i)
        parts[i] = mask >> (4 + i) & 1 ? nullptr : in[i].c_str();
    char *out = exact(WFN_PATH);
    int result = join_path(out, parts[0], parts[1], parts[2], parts[3]);

    // The fixed bytes, and the at most two that the joiner may add.
    size_t least = (parts[0] && in[0].size() ? 2 : 0) + (parts[1] ? in[1].size() : 0) +
                   (parts[2] ? in[2].size() : 0) + (parts[3] ? in[3].size() : 0);
    size_t most = least + (parts[1] && in[1].size() ? 1 : 0) + (parts[3] && in[3].size() ? 1 : 0);
    if (most < WFN_PATH)
        FUZZ_CHECK(result == 1);
    if (least >= WFN_PATH)
        FUZZ_CHECK(result == 0);
    if (result) {
        size_t n = strnlen(out, WFN_PATH);
        FUZZ_CHECK(n >= least && n <= most);
        if (parts[0] && in[0].size())
            FUZZ_CHECK(out[0] == in[0][0] && out[1] == ':');
    } else {
        FUZZ_CHECK(out[0] == 0);
    }
    free(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < PATHS_HEADER)
        return 0;
    unsigned mask = data[0];
    const uint8_t *p = data + PATHS_HEADER;
    const uint8_t *end = data + size;
    std::string path = take_string(p, end);
    std::string parts[4];
    for (std::string &part : parts)
        part = take_string(p, end);
    check_split(path, mask);
    check_join(parts, mask);
    return 0;
}
