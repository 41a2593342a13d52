// Letters and signs that need a form of this system's own choosing.
#include "translit_tables.h"

#include <stddef.h>

namespace {

struct Letter {
    long c;
    const char *form;
};

// By character. Greek's final sigma is its sigma. The Cyrillic letters of
// Serbian, Macedonian, Ukrainian, Belarusian and the Turkic languages are
// written with the Russian letters of their usual Russian transcription, so
// that a word stays one Cyrillic word (Бања as Баньа, буџет as буджет);
// those that are a Russian letter with an accent (ѓ, ќ, ў, ѐ, ѝ) lose it by
// the general rule. Low and angle quotation marks are the ASCII quotes, not
// Latin-ASCII's ",," and "<<", whose comma would end a headword; the half
// rings that romanized Arabic and Hebrew write are apostrophes. Dots, the
// yen sign and the relations that code page 932 has in another form take
// that form; the signs of pronunciations that IPA-XSampa lacks are
// X-SAMPA's.
constexpr Letter letters[] = {
    {0x00A5, "\xEF\xBF\xA5"}, // ¥ ￥
    {0x00AB, "\""},      // «
    {0x00B7, "\xE3\x83\xBB"}, // · ・
    {0x00BB, "\""},      // »
    {0x01C3, "!\\"}, // ǃ (a click: X-SAMPA's !\)
    {0x01DD, "@"}, // ǝ (written for ə)
    {0x02BE, "'"},        // ʾ (hamza, alef in romanized Arabic and Hebrew)
    {0x02BF, "'"},        // ʿ (ain)
    {0x02C0, "?"}, // ˀ (X-SAMPA's glottal stop)
    {0x0374, "'"},        // ʹ (Greek numeral sign: Βʹ, the second)
    {0x0384, "'"},        // ΄ (tonos written for the numeral sign: Α΄)
    {0x03C2, "\xCF\x83"}, // ς σ
    {0x03DA, "\xCE\xA3\xCF\x84"}, // Ϛ Στ
    {0x03DB, "\xCF\x83\xCF\x84"}, // ϛ στ
    {0x03F2, "\xCF\x83"}, // ϲ σ
    {0x0402, "\xD0\x94\xD0\xB6"}, // Ђ Дж
    {0x0404, "\xD0\x95"}, // Є Е
    {0x0405, "\xD0\x94\xD0\xB7"}, // Ѕ Дз
    {0x0406, "\xD0\x98"}, // І И
    {0x0407, "\xD0\x99\xD0\xB8"}, // Ї Йи
    {0x0408, "\xD0\x99"}, // Ј Й
    {0x0409, "\xD0\x9B\xD1\x8C"}, // Љ Ль
    {0x040A, "\xD0\x9D\xD1\x8C"}, // Њ Нь
    {0x040B, "\xD0\xA7"}, // Ћ Ч
    {0x040F, "\xD0\x94\xD0\xB6"}, // Џ Дж
    {0x0452, "\xD0\xB4\xD0\xB6"}, // ђ дж
    {0x0454, "\xD0\xB5"}, // є е
    {0x0455, "\xD0\xB4\xD0\xB7"}, // ѕ дз
    {0x0456, "\xD0\xB8"}, // і и
    {0x0457, "\xD0\xB9\xD0\xB8"}, // ї йи
    {0x0458, "\xD0\xB9"}, // ј й
    {0x0459, "\xD0\xBB\xD1\x8C"}, // љ ль
    {0x045A, "\xD0\xBD\xD1\x8C"}, // њ нь
    {0x045B, "\xD1\x87"}, // ћ ч
    {0x045F, "\xD0\xB4\xD0\xB6"}, // џ дж
    {0x0462, "\xD0\x95"}, // Ѣ Е (the Russian letters before 1918)
    {0x0463, "\xD0\xB5"}, // ѣ е
    {0x0472, "\xD0\xA4"}, // Ѳ Ф
    {0x0473, "\xD1\x84"}, // ѳ ф
    {0x0474, "\xD0\x98"}, // Ѵ И
    {0x0475, "\xD0\xB8"}, // ѵ и
    {0x0490, "\xD0\x93"}, // Ґ Г
    {0x0491, "\xD0\xB3"}, // ґ г
    {0x0492, "\xD0\x93"}, // Ғ Г
    {0x0493, "\xD0\xB3"}, // ғ г
    {0x049A, "\xD0\x9A"}, // Қ К
    {0x049B, "\xD0\xBA"}, // қ к
    {0x04A2, "\xD0\x9D"}, // Ң Н
    {0x04A3, "\xD0\xBD"}, // ң н
    {0x04AE, "\xD0\xA3"}, // Ү У
    {0x04AF, "\xD1\x83"}, // ү у
    {0x04B0, "\xD0\xA3"}, // Ұ У
    {0x04B1, "\xD1\x83"}, // ұ у
    {0x04BA, "\xD0\xA5"}, // Һ Х
    {0x04BB, "\xD1\x85"}, // һ х
    {0x04D8, "\xD0\x90"}, // Ә А
    {0x04D9, "\xD0\xB0"}, // ә а
    {0x04E8, "\xD0\x9E"}, // Ө О
    {0x04E9, "\xD0\xBE"}, // ө о
    {0x060C, ","}, // ، (Arabic's comma, semicolon and question mark)
    {0x061B, ";"}, // ؛
    {0x061F, "?"}, // ؟
    {0x0970, "."},        // ॰ (Devanagari's abbreviation sign)
    {0x201A, "'"},        // ‚
    {0x201B, "'"},        // ‛
    {0x201E, "\""},      // „
    {0x201F, "\""},      // ‟
    {0x2022, "\xE3\x83\xBB"}, // • ・
    {0x2027, "\xE3\x83\xBB"}, // ‧ ・
    {0x2039, "'"},        // ‹
    {0x203A, "'"},        // ›
    {0x203F, "-\\"}, // ‿ (X-SAMPA's linking mark)
    {0x20AC, "EUR"}, // €
    {0x2219, "\xE3\x83\xBB"}, // ∙ ・
    {0x2248, "\xE2\x89\x92"}, // ≈ ≒
    {0x2264, "\xE2\x89\xA6"}, // ≤ ≦
    {0x2265, "\xE2\x89\xA7"}, // ≥ ≧
    {0x22C5, "\xE3\x83\xBB"}, // ⋅ ・
};

constexpr bool sorted()
{
    for (size_t i = 1; i < sizeof letters / sizeof letters[0]; i++)
        if (letters[i - 1].c >= letters[i].c)
            return false;
    return true;
}
static_assert(sorted(), "translit_letter searches the table by halves");

} // namespace

const char *translit_letter(long c)
{
    size_t low = 0, high = sizeof letters / sizeof letters[0];
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (letters[mid].c < c)
            low = mid + 1;
        else if (letters[mid].c > c)
            high = mid;
        else
            return letters[mid].form;
    }
    return nullptr;
}
