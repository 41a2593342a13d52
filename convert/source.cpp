// Reading input files whole, gzip data, and the UTF-8 check of every reader.
#include "source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "cp932_utf8.h"

namespace yrconv {

InputError::InputError(const std::string &file, const std::string &place, const std::string &problem)
    : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + problem)
{
}

std::string strip_suffix(const std::string &path, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        const size_t n = strlen(suffix);
        if (path.size() > n && path.compare(path.size() - n, n, suffix) == 0)
            return path.substr(0, path.size() - n);
    }
    return path;
}

Source collect_entries(const std::function<void(Source &about, const EntrySink &sink)> &stream)
{
    Source source;
    std::vector<std::pair<uint64_t, Entry>> entries;
    stream(source, [&](Entry &&entry, uint64_t order) { entries.emplace_back(order, std::move(entry)); });
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    source.entries.reserve(entries.size());
    for (auto &e : entries)
        source.entries.push_back(std::move(e.second));
    return source;
}

bool holds_japanese(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0xE3)
            return true;
    return false;
}

std::string line_place(size_t lineNo) { return "line " + std::to_string(lineNo); }

std::string read_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw InputError(path, "", std::string("cannot be opened: ") + strerror(errno));
    std::string data;
    char chunk[1 << 16];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        data.append(chunk, n);
    bool failed = ferror(f);
    fclose(f);
    if (failed)
        throw InputError(path, "", "cannot be read");
    return data;
}

std::string gunzip(const std::string &compressed, const std::string &path)
{
    z_stream z = {};
    // 16 + MAX_WBITS: a gzip header and trailer, whose length and CRC are checked.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        throw InputError(path, "", "cannot be decompressed (zlib)");
    std::string out;
    z.next_in = (Bytef *)compressed.data();
    z.avail_in = (uInt)compressed.size();
    int status = Z_OK;
    char chunk[1 << 16];
    while (status != Z_STREAM_END) {
        z.next_out = (Bytef *)chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        if (status == Z_STREAM_END)
            break;
        if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            size_t at = compressed.size();
            inflateEnd(&z);
            throw InputError(path, "byte " + std::to_string(at),
                             "the compressed data ends early (the file is cut short)");
        }
        if (status != Z_OK) {
            size_t at = (size_t)(z.next_in - (const Bytef *)compressed.data());
            std::string why = z.msg ? z.msg : "damaged data";
            inflateEnd(&z);
            throw InputError(path, "byte " + std::to_string(at), "not gzip data that can be read (" + why + ")");
        }
    }
    inflateEnd(&z);
    return out;
}

void require_utf8(std::string_view text, const std::string &file, const std::string &place)
{
    Cp932Issues issues;
    utf8_to_cp932(text.data(), text.size(), nullptr, 0, &issues);
    if (!issues.malformed)
        return;
    size_t at = issues.firstMalformed;
    char hex[8];
    snprintf(hex, sizeof hex, "0x%02X", (unsigned char)text[at]);
    throw InputError(file, place, "bad UTF-8 at byte " + std::to_string(at + 1) + " (" + hex + ")");
}

} // namespace yrconv
