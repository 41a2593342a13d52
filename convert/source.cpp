// Reading input files whole, gzip data, and the UTF-8 check of every reader.
#include "source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "cp932_utf8.h"

namespace yrconv {

// Turns the bytes of an input file into checked text for the format readers: read_file takes the
// file whole, gunzip unpacks it in memory, and require_utf8 stops at the first malformed byte.
// Each reports failure by throwing InputError, whose message is put together here and drops the
// place with its colon when the place is empty.
InputError::InputError(const std::string &file, const std::string &place, const std::string &problem)
    : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + problem)
{
}

std::string strip_suffix(const std::string &path, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        const size_t n = strlen(suffix);
        // The test is > and not >=, so a name that is nothing but the suffix stays whole: "a.ifo"
        // gives "a", but ".ifo" stays ".ifo".
        if (path.size() > n && path.compare(path.size() - n, n, suffix) == 0)
            return path.substr(0, path.size() - n);
    }
    return path;
}

void for_each_file_line(const std::string &path, const std::function<void(std::string_view line, size_t lineNo)> &visit)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw InputError(path, "", std::string("cannot be opened: ") + strerror(errno));
    std::string piece(256u << 10, '\0'), pending;
    size_t lineNo = 0;
    auto line = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        visit(text, ++lineNo);
    };
    for (;;) {
        const size_t n = fread(&piece[0], 1, piece.size(), f);
        if (n == 0)
            break;
        std::string_view rest(piece.data(), n);
        for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            if (pending.empty()) {
                line(rest.substr(0, end));
            } else {
                pending.append(rest.substr(0, end));
                line(pending);
                pending.clear();
            }
        }
        pending.append(rest);
    }
    const bool failed = ferror(f);
    fclose(f);
    if (failed)
        throw InputError(path, "", "cannot be read");
    if (!pending.empty())
        line(pending);
}

bool holds_japanese(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0xE3)
            return true;
    return false;
}

std::string line_place(size_t lineNo) { return "line " + std::to_string(lineNo); }

std::string_view trimmed_view(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        e--;
    return s.substr(b, e - b);
}

std::string read_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw InputError(path, "", std::string("cannot be opened: ") + strerror(errno));
    std::string data;
    // Held once at its size, not grown (and copied) as it is read.
    if (fseek(f, 0, SEEK_END) == 0) {
        const long size = ftell(f);
        if (size > 0)
            data.reserve((size_t)size);
        rewind(f);
    }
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
        // No input left and room to spare in chunk means that inflate wanted more bytes than there
        // are. If chunk was filled to its end, more output may be waiting, so the loop goes round
        // again.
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

DataStream::DataStream(const std::string &path, bool gzip, bool checkUtf8) : path_(path), checkUtf8_(checkUtf8)
{
    file_ = fopen(path.c_str(), "rb");
    if (!file_)
        throw InputError(path, "", std::string("cannot be opened: ") + strerror(errno));
    if (!gzip)
        return;
    if (fseek(file_, 0, SEEK_END) == 0) {
        const long end = ftell(file_);
        compressedSize_ = end > 0 ? (uint64_t)end : 0;
        rewind(file_);
    }
    z_stream *z = new z_stream();
    // 16 + MAX_WBITS: a gzip header and trailer, whose length and CRC are checked.
    if (inflateInit2(z, 16 + MAX_WBITS) != Z_OK) {
        delete z;
        fclose(file_);
        throw InputError(path, "", "cannot be decompressed (zlib)");
    }
    zlib_ = z;
}

DataStream::~DataStream()
{
    if (zlib_) {
        inflateEnd((z_stream *)zlib_);
        delete (z_stream *)zlib_;
    }
    if (file_)
        fclose(file_);
}

void DataStream::check(std::string_view piece, bool last)
{
    if (!checkUtf8_ || malformed_)
        return;
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_ + std::string(piece);
        piece = joined;
    }
    // A character that the next piece completes waits for it.
    size_t whole = piece.size();
    if (!last)
        for (size_t back = 1; back <= 3 && back <= piece.size(); back++) {
            const unsigned char c = (unsigned char)piece[piece.size() - back];
            if (c < 0x80)
                break;
            if (c >= 0xC0) {
                const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (n > back)
                    whole = piece.size() - back;
                break;
            }
        }
    Cp932Issues issues;
    utf8_to_cp932(piece.data(), whole, nullptr, 0, &issues);
    malformed_ += issues.malformed;
    carry_.assign(piece.substr(whole));
}

namespace {

// What a DataStream reads at a time, and lets go of at a time.
constexpr size_t kPiece = 256u << 10;

} // namespace

bool DataStream::bytes(uint64_t offset, uint64_t length, std::string_view &out)
{
    while (windowStart_ + window_.size() < offset + length) {
        // What lies before offset is let go of before the window grows, so
        // that it holds no more than the bytes asked for and a piece.
        if (offset > windowStart_) {
            const uint64_t drop = std::min<uint64_t>(offset - windowStart_, window_.size());
            window_.erase(0, (size_t)drop);
            windowStart_ += drop;
        }
        if (!more(window_))
            return false;
        if (offset > windowStart_ + window_.size()) { // bytes that nothing asks for
            windowStart_ += window_.size();
            window_.clear();
        }
    }
    out = std::string_view(window_).substr((size_t)(offset - windowStart_), (size_t)length);
    return true;
}

void DataStream::read_ahead(size_t size)
{
    while (utf8() && window_.size() < size && more(window_)) {
    }
}

void DataStream::finish()
{
    std::string rest;
    while (more(rest))
        rest.clear();
}

bool DataStream::more(std::string &to)
{
    if (done_)
        return false;
    const size_t had = to.size();
    if (!zlib_) {
        to.resize(had + kPiece);
        const size_t n = fread(&to[had], 1, kPiece, file_);
        to.resize(had + n);
        if (ferror(file_))
            throw InputError(path_, "", "cannot be read");
        if (n == 0) {
            done_ = true;
            check({}, true);
            return false;
        }
        size_ += n;
        check(std::string_view(to).substr(had), false);
        return true;
    }
    z_stream &z = *(z_stream *)zlib_;
    while (to.size() == had) {
        if (z.avail_in == 0) {
            input_.resize(1 << 16);
            const size_t n = fread(&input_[0], 1, input_.size(), file_);
            if (ferror(file_))
                throw InputError(path_, "", "cannot be read");
            z.next_in = (Bytef *)input_.data();
            z.avail_in = (uInt)n;
        }
        to.resize(had + kPiece);
        z.next_out = (Bytef *)&to[had];
        z.avail_out = (uInt)kPiece;
        const int status = inflate(&z, Z_NO_FLUSH);
        to.resize(had + kPiece - z.avail_out);
        if (status == Z_STREAM_END) {
            done_ = true;
            break;
        }
        if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0 && feof(file_)))
            throw InputError(path_, "byte " + std::to_string(compressedSize_),
                             "the compressed data ends early (the file is cut short)");
        if (status != Z_OK)
            throw InputError(path_, "byte " + std::to_string(z.total_in),
                             std::string("not gzip data that can be read (") + (z.msg ? z.msg : "damaged data") + ")");
    }
    size_ += to.size() - had;
    check(std::string_view(to).substr(had), done_);
    if (to.size() == had) {
        check({}, true);
        return false;
    }
    return true;
}

std::string utf8_fault(std::string_view text)
{
    Cp932Issues issues;
    utf8_to_cp932(text.data(), text.size(), nullptr, 0, &issues);
    if (!issues.malformed)
        return "";
    size_t at = issues.firstMalformed;
    char hex[8];
    snprintf(hex, sizeof hex, "0x%02X", (unsigned char)text[at]);
    return "bad UTF-8 at byte " + std::to_string(at + 1) + " (" + hex + ")";
}

} // namespace yrconv
