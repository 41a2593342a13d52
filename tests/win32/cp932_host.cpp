// The code page 932 conversions against Windows' own: every byte and byte
// pair decoded as MultiByteToWideChar decodes it, and every character below
// U+10000 encoded as WideCharToMultiByte encodes it without best-fit guesses.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cp932_utf8.h"

namespace {

// Decodes one or two bytes by way of UTF-16, because Windows converts between code pages only
// through it. Flag 0 lets a malformed sequence come out as a substitute instead of an error, so it
// can be compared too.
std::string windows_decode(const std::string &bytes)
{
    // Two bytes give at most two wide characters, and each of these takes at most three UTF-8
    // bytes, so both buffers have room to spare.
    WCHAR wide[4];
    int n = MultiByteToWideChar(932, 0, bytes.data(), (int)bytes.size(), wide, 4);
    char utf8[16];
    int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
    return std::string(utf8, m > 0 ? m : 0);
}

std::string hex(const std::string &bytes)
{
    std::string out;
    char part[4];
    // The bytes must be unsigned: a signed 0x82 would reach the format as FFFFFF82 and overrun the
    // four bytes of part.
    for (unsigned char c : bytes) {
        wsprintfA(part, "%02X ", c);
        out += part;
    }
    return out;
}

TEST(Cp932Windows, DecodesEverySequenceAsWindows)
{
    for (int first = 0; first < 256; first++) {
        const std::string single(1, (char)first);
        ASSERT_EQ(sjis_to_utf8(single), windows_decode(single)) << hex(single);
        for (int second = 0; second < 256; second++) {
            const std::string pair = {(char)first, (char)second};
            ASSERT_EQ(sjis_to_utf8(pair), windows_decode(pair)) << hex(pair);
        }
    }
}

TEST(Cp932Windows, EncodesEveryCharacterAsWindows)
{
    // Written here under a code page 932 code; Windows writes the default character.
    const unsigned other_forms[] = {0x00A2, 0x00A3, 0x00A6, 0x00AC, 0x2014, 0x2016, 0x2212, 0x301C};
    for (unsigned c = 1; c < 0x10000; c++) {
        // Surrogate halves are not characters on their own.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const WCHAR wide = (WCHAR)c;
        char code[8];
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, code, sizeof code, nullptr,
                                    &usedDefault);
        char utf8[8];
        int m = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
        Cp932Issues issues;
        const std::string ours = utf8_to_sjis(std::string(utf8, m), &issues);
        bool other = false;
        for (unsigned o : other_forms)
            other = other || o == c;
        // For these eight Windows must report its default character while utf8_to_sjis still gives
        // a code, of which only the length of two bytes is checked.
        if (other) {
            ASSERT_TRUE(usedDefault) << std::hex << c;
            ASSERT_EQ(ours.size(), 2u) << std::hex << c;
        } else if (usedDefault) {
            // A character without a code becomes one question mark and is counted once.
            ASSERT_EQ(ours, "?") << std::hex << c;
            ASSERT_EQ(issues.unmappable, 1u) << std::hex << c;
        } else {
            ASSERT_EQ(ours, std::string(code, n)) << std::hex << c;
        }
    }
}

} // namespace
