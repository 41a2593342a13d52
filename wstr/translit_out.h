/*
 * Where wstr/translit.cpp writes a transliterated text: as UTF-8 or, in the
 * same pass, in code page 932; and the reading of UTF-8 that both need.
 * Only translit.cpp includes it.
 */
#ifndef YRDIC_TRANSLIT_OUT_H
#define YRDIC_TRANSLIT_OUT_H

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cp932_table.h"
#include "cp932_utf8.h"

namespace translit {

// The scalar value at in (length bytes left) and its length in *n; -1 and
// one byte for an ill-formed sequence.
inline long next_scalar(const unsigned char *in, size_t length, size_t *n)
{
    const unsigned char c = in[0];
    *n = 1;
    if (c < 0x80)
        return c;
    // Two bytes from 0xC2 on are never overlong nor a surrogate.
    if (c >= 0xC2 && c < 0xE0 && length >= 2 && (in[1] & 0xC0) == 0x80) {
        *n = 2;
        return (long)(c & 0x1F) << 6 | (in[1] & 0x3F);
    }
    // The length that a lead byte from 0xC0 on announces; 0 for none.
    static const unsigned char lengths[64] = {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                              2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                              3, 3, 3, 3, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const size_t count = c < 0xC0 ? 0 : lengths[c - 0xC0];
    if (!count || count > length)
        return -1;
    long v = c & (0x7F >> count);
    for (size_t k = 1; k < count; k++) {
        if ((in[k] & 0xC0) != 0x80)
            return -1;
        v = v << 6 | (in[k] & 0x3F);
    }
    static const long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[count] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return -1;
    *n = count;
    return v;
}

inline bool writable(long c)
{
    return c < 0x80 || (c <= 0xFFFF && cp932_encode[cp932_encode_page[c >> 8]][c & 0xFF] != 0);
}

// The form of a character that code page 932 cannot write where no
// neighbour changes it, in UTF-8 and in code page 932, of at most
// kPlanBytes (longer forms are written as any other).
constexpr size_t kPlanBytes = 8;
struct Plan {
    const std::string *form; // UTF-8; null in a character's plan that it has none
    std::string cp932;
    char last[4] = {};      // the form's last character, for a mark to compose with
    size_t lastLength = 0;  // 0 when the form is empty
    size_t lastBytes = 0;   // the bytes it takes in cp932
};

// The offset of the first character of in (from from on) that code page 932
// cannot write; length when there is none. Ill-formed bytes count as
// written: they are copied.
inline size_t next_unwritable(const unsigned char *in, size_t length, size_t from, size_t *n)
{
    size_t i = from;
    while (i < length) {
        // ASCII, eight bytes at a time.
        uint64_t eight;
        while (i + 8 <= length && (memcpy(&eight, in + i, 8), (eight & 0x8080808080808080ull) == 0))
            i += 8;
        if (i == length)
            break;
        if (in[i] < 0x80) {
            i++;
            continue;
        }
        const long ch = next_scalar(in + i, length - i, n);
        if (ch >= 0 && !writable(ch))
            return i;
        i += *n;
    }
    *n = 0;
    return length;
}


// The transliterated text as UTF-8.
struct Utf8Out {
    std::string text;

    // Appends the characters of in from from on up to the first that code
    // page 932 cannot write; returns its offset (length when there is none)
    // and its length in *n.
    size_t copy_writable(const unsigned char *in, size_t length, size_t from, size_t *n)
    {
        const size_t to = next_unwritable(in, length, from, n);
        text.append(reinterpret_cast<const char *>(in) + from, to - from);
        return to;
    }

    void put(std::string_view utf8) { text += utf8; }

    // Room for bytes written from the pointer it gives on, then a pointer
    // past them given back to commit.
    char *reserve(size_t bytes)
    {
        const size_t at = text.size();
        text.resize(at + bytes);
        return &text[at];
    }

    // A character that code page 932 writes: n bytes at in, its code there code.
    static char *write(char *o, const unsigned char *in, size_t n, unsigned)
    {
        memcpy(o, in, n);
        return o + n;
    }

    static char *write(char *o, const Plan &plan)
    {
        memcpy(o, plan.form->data(), plan.form->size());
        return o + plan.form->size();
    }

    // Ends what was written from reserve on at o; the last character written
    // is that of n bytes at lastAt, else lastPlan's form's last, else the one before.
    void commit(char *o, const unsigned char *, size_t, const Plan *) { text.resize((size_t)(o - &text[0])); }

    // The last character written, for a mark to compose with; empty when
    // nothing is.
    std::string_view last_char()
    {
        size_t n = text.empty() ? 0 : 1;
        while (n && n < text.size() && n < 4 && ((unsigned char)text[text.size() - n] & 0xC0) == 0x80)
            n++;
        return std::string_view(text).substr(text.size() - n);
    }

    void replace_last(std::string_view one)
    {
        text.resize(text.size() - last_char().size());
        text += one;
    }
};

// The transliterated text written in code page 932 at once, as
// utf8_to_cp932 would write Utf8Out's text: a character without a form
// becomes '?' and is counted.
struct Cp932Out {
    std::string &text; // used bytes of it hold the output; the rest is room
    size_t used = 0;
    size_t &unmappable;
    std::vector<char32_t> &unmapped; // each character written as '?', once, in the order they come
    // The last character written: the end of a stretch of the input copied
    // (found only when a mark asks for it), or as UTF-8 here with the bytes
    // it took and whether it was a '?' that added its character to unmapped.
    const unsigned char *stretch = nullptr, *stretchEnd = nullptr;
    char last[4];
    size_t lastLength = 0, lastBytes = 0;
    bool lastUnmapped = false, lastListed = false;

    // Writes to the three (empty) with room for expected bytes, what a text
    // written as it is takes.
    Cp932Out(std::string &to, size_t &unmappableTo, std::vector<char32_t> &unmappedTo, size_t expected)
        : text(to), unmappable(unmappableTo), unmapped(unmappedTo)
    {
        text.resize(expected);
    }

    void room(size_t bytes)
    {
        if (text.size() - used < bytes)
            text.resize(std::max(2 * text.size(), used + bytes));
    }

    // Takes the last character of the length bytes of UTF-8 at in, just
    // written.
    void take_last(const unsigned char *in, size_t length)
    {
        size_t n = 1;
        while (n < length && n < 4 && (in[length - n] & 0xC0) == 0x80)
            n++;
        memcpy(last, in + length - n, n);
        lastLength = n;
        // A mark composes only with a well-formed character: the bytes of
        // anything else are never taken back.
        char bytes[4];
        if (utf8_to_cp932_writable(last, n, bytes, &lastBytes) != n || lastBytes > 2)
            lastBytes = 1;
        lastUnmapped = lastListed = false;
        stretch = nullptr;
    }

    size_t copy_writable(const unsigned char *in, size_t length, size_t from, size_t *n)
    {
        room(length - from);
        size_t written;
        const size_t taken = utf8_to_cp932_writable(reinterpret_cast<const char *>(in) + from, length - from,
                                                    &text[used], &written);
        used += written;
        if (taken) {
            stretch = in + from;
            stretchEnd = in + from + taken;
        }
        const size_t to = from + taken;
        *n = 0;
        if (to < length)
            next_scalar(in + to, length - to, n);
        return to;
    }

    void put(std::string_view utf8)
    {
        const unsigned char *in = reinterpret_cast<const unsigned char *>(utf8.data());
        for (size_t i = 0, n; i < utf8.size(); i += n) {
            room(utf8.size() - i + 1);
            size_t written;
            const size_t taken = utf8_to_cp932_writable(utf8.data() + i, utf8.size() - i, &text[used], &written);
            used += written;
            if (taken)
                take_last(in + i, taken);
            i += taken;
            n = 0;
            if (i == utf8.size())
                break;
            const long c = next_scalar(in + i, utf8.size() - i, &n);
            text[used++] = '?';
            unmappable++;
            memcpy(last, in + i, n);
            lastLength = n;
            lastBytes = 1;
            lastUnmapped = true;
            lastListed = std::find(unmapped.begin(), unmapped.end(), (char32_t)c) == unmapped.end();
            if (lastListed)
                unmapped.push_back((char32_t)c);
            stretch = nullptr;
        }
    }

    char *reserve(size_t bytes)
    {
        room(bytes);
        return &text[used];
    }

    static char *write(char *o, const unsigned char *, size_t, unsigned code)
    {
        if (code > 0xFF)
            *o++ = (char)(code >> 8);
        *o++ = (char)code;
        return o;
    }

    static char *write(char *o, const Plan &plan)
    {
        memcpy(o, plan.cp932.data(), plan.cp932.size());
        return o + plan.cp932.size();
    }

    void commit(char *o, const unsigned char *lastAt, size_t n, const Plan *lastPlan)
    {
        used = (size_t)(o - &text[0]);
        if (lastAt) {
            stretch = lastAt;
            stretchEnd = lastAt + n;
        } else if (lastPlan) {
            memcpy(last, lastPlan->last, lastPlan->lastLength);
            lastLength = lastPlan->lastLength;
            lastBytes = lastPlan->lastBytes;
            lastUnmapped = lastListed = false;
            stretch = nullptr;
        }
    }

    std::string_view last_char()
    {
        if (stretch)
            take_last(stretch, (size_t)(stretchEnd - stretch));
        return std::string_view(last, lastLength);
    }

    void replace_last(std::string_view one)
    {
        last_char();
        used -= lastBytes;
        if (lastUnmapped) {
            unmappable--;
            if (lastListed)
                unmapped.pop_back();
        }
        lastLength = 0;
        put(one);
    }

    void finish() { text.resize(used); }
};

} // namespace translit

#endif
