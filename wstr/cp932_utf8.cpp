// Code page 932 <-> UTF-8 over the generated tables.
#include "cp932_utf8.h"

#include <stdint.h>
#include <string.h>

#include "cp932_table.h"

namespace {

const unsigned MIDDLE_DOT = 0x30FB; // what Windows writes for a sequence without a character

// Output that keeps whole characters: once one does not fit, nothing after
// it is written, but the length still counts it.
struct Output {
    char *out;
    size_t size;
    size_t written = 0;
    size_t length = 0;
    bool cut = false;

    void put(const char *bytes, size_t n)
    {
        if (!cut && written + n < size) {
            memcpy(out + written, bytes, n);
            written += n;
        } else {
            cut = true;
        }
        length += n;
    }

    size_t finish()
    {
        if (size)
            out[written] = 0;
        return length;
    }
};

struct Report {
    Cp932Issues *issues;

    explicit Report(Cp932Issues *target) : issues(target)
    {
        if (issues)
            *issues = {0, 0, CP932_NO_OFFSET, CP932_NO_OFFSET};
    }
    void unmappable(size_t at)
    {
        if (issues && issues->unmappable++ == 0)
            issues->firstUnmappable = at;
    }
    void malformed(size_t at)
    {
        if (issues && issues->malformed++ == 0)
            issues->firstMalformed = at;
    }
};

void put_utf8(Output &output, unsigned c)
{
    char bytes[3];
    size_t n;
    if (c < 0x80) {
        bytes[0] = (char)c;
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = (char)(0xC0 | c >> 6);
        bytes[1] = (char)(0x80 | (c & 0x3F));
        n = 2;
    } else {
        bytes[0] = (char)(0xE0 | c >> 12);
        bytes[1] = (char)(0x80 | (c >> 6 & 0x3F));
        bytes[2] = (char)(0x80 | (c & 0x3F));
        n = 3;
    }
    output.put(bytes, n);
}

int lead_index(unsigned char lead) { return lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + 31; }

// The first scalar value of the UTF-8 text at in (at least one byte), and in
// *n the bytes it takes. -1 for an ill-formed sequence; *n is then its
// maximal ill-formed part: the bytes up to the first that cannot follow.
long next_scalar(const unsigned char *in, size_t length, size_t *n)
{
    const unsigned char b = in[0];
    *n = 1;
    if (b < 0x80)
        return b;
    int more;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    long c;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        c = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0; // overlong below
        else if (b == 0xED)
            high = 0x9F; // surrogates above
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        c = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= more; k++) {
        if ((size_t)k >= length || in[k] < low || in[k] > high)
            return -1;
        c = c << 6 | (in[k] & 0x3F);
        *n = k + 1;
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

} // namespace

extern "C" size_t cp932_to_utf8(const char *text, size_t length, char *out, size_t size,
                                Cp932Issues *issues)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text);
    Output output{out, size};
    Report report(issues);
    for (size_t i = 0; i < length;) {
        const size_t at = i;
        unsigned c = cp932_single[in[i++]];
        if (c == CP932_LEAD_MARK) {
            c = i < length && in[i] ? cp932_double[lead_index(in[at])][in[i++]] : 0;
            if (!c) {
                c = MIDDLE_DOT;
                report.malformed(at);
            }
        }
        put_utf8(output, c);
    }
    return output.finish();
}

extern "C" size_t utf8_to_cp932(const char *text, size_t length, char *out, size_t size,
                                Cp932Issues *issues)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text);
    Output output{out, size};
    Report report(issues);
    for (size_t i = 0; i < length;) {
        // A run of ASCII is written as it is, whole where it fits.
        size_t ascii = i;
        while (ascii < length && in[ascii] < 0x80)
            ascii++;
        if (ascii > i) {
            if (!output.cut && output.written + (ascii - i) < output.size)
                output.put(text + i, ascii - i);
            else
                for (; i < ascii; i++)
                    output.put(text + i, 1);
            i = ascii;
            continue;
        }
        size_t n;
        const long c = next_scalar(in + i, length - i, &n);
        unsigned code = 0;
        if (c < 0) {
            report.malformed(i);
            code = '?';
        } else if (c < 0x80) {
            code = (unsigned)c;
        } else if (c <= 0xFFFF) {
            code = cp932_encode[cp932_encode_page[c >> 8]][c & 0xFF];
        }
        if (c >= 0x80 && !code) {
            report.unmappable(i);
            code = '?';
        }
        const char bytes[2] = {(char)(code >> 8), (char)code};
        if (code > 0xFF)
            output.put(bytes, 2);
        else
            output.put(bytes + 1, 1);
        i += n;
    }
    return output.finish();
}

extern "C" size_t utf8_to_cp932_writable(const char *text, size_t length, char *out, size_t *written)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text);
    char *o = out;
    size_t i = 0;
    while (i < length) {
        // ASCII, eight bytes at a time.
        uint64_t eight;
        while (i + 8 <= length && (memcpy(&eight, in + i, 8), (eight & 0x8080808080808080ull) == 0)) {
            memcpy(o, &eight, 8);
            o += 8;
            i += 8;
        }
        if (i == length)
            break;
        if (in[i] < 0x80) {
            *o++ = (char)in[i++];
            continue;
        }
        size_t n;
        const long c = next_scalar(in + i, length - i, &n);
        unsigned code = '?';
        if (c >= 0) {
            code = c <= 0xFFFF ? cp932_encode[cp932_encode_page[c >> 8]][c & 0xFF] : 0;
            if (!code)
                break;
        }
        if (code > 0xFF)
            *o++ = (char)(code >> 8);
        *o++ = (char)code;
        i += n;
    }
    *written = (size_t)(o - out);
    return i;
}
