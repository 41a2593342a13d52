// The library's fixed Shift-JIS texts, byte for byte, as readdic/texts.cpp
// writes them in escapes.
#include <gtest/gtest.h>

#include <string>

#include "readdic.h"

TEST(ShiftJisTexts, SeparatorLineAndCaptionAreCp932)
{
    // "　〓〓〓 %d 〓〓〓\n"
    EXPECT_EQ(std::string(dic_separator_format),
              "\x81\x40\x81\xAC\x81\xAC\x81\xAC %d \x81\xAC\x81\xAC\x81\xAC\n");
    // "ルクシオ"
    EXPECT_EQ(std::string(dic_caption), "\x83\x8B\x83\x4E\x83\x56\x83\x49");
}

TEST(ShiftJisTexts, SeparatorLineFormatsWithTheDictionaryNumber)
{
    char line[64];
    EXPECT_EQ(plat_format(line, dic_separator_format, 4), DIC_SEPARATOR_MAX);
    EXPECT_EQ(std::string(line), "\x81\x40\x81\xAC\x81\xAC\x81\xAC\x20\x34\x20"
                                 "\x81\xAC\x81\xAC\x81\xAC\x0A");
}
