// Writes a large type E dictionary (Shift-JIS, CR LF), the same bytes for the
// same options on every machine: English-like headwords in the order that a
// build accepts without errors, definitions of Japanese text with some ASCII,
// a few comment lines at the start, and now and then a past-tense reference
// ("goの過去"). The options set the number of entries and, roughly, the size;
// or, instead of the size, the lengths of the definitions: most of them short
// and a few long, as in the dictionaries that users have (a power law from
// SHORTEST bytes, at most LONGEST, with the MEAN given).
//
//   gen_dict [--seed N] [--entries N] [--size BYTES | --definitions SHORTEST,MEAN,LONGEST]
//            [--output FILE]
//
// Defaults: seed 1, 2000000 entries, 150000000 bytes, standard output.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// std::mt19937_64's sequence is fixed by the standard; the distributions of
// <random> are not, so only the engine's raw output is used.
struct Random {
    std::mt19937_64 engine;
    explicit Random(uint64_t seed) : engine(seed) {}
    uint64_t below(uint64_t n) { return engine() % n; }
    bool chance(int percent) { return below(100) < (uint64_t)percent; }
    // Uniform in (0, 1], from the engine's top 53 bits.
    double unit() { return (double)((engine() >> 11) + 1) * 0x1p-53; }
};

// Definition lengths of a power law: shortest / u^(1/alpha) for u uniform in
// (0, 1], capped at longest, with alpha chosen so that the mean of the capped
// lengths is the one asked for.
struct LengthLaw {
    double shortest, longest, alpha;

    static double capped_mean(double xm, double cap, double alpha)
    {
        return xm * alpha / (alpha - 1) * (1 - std::pow(xm / cap, alpha - 1)) +
               cap * std::pow(xm / cap, alpha);
    }

    // False when no such law has that mean.
    bool fit(double mean)
    {
        double low = 1.0001, high = 100;
        if (!(shortest > 0 && longest > shortest && mean > shortest &&
              mean < capped_mean(shortest, longest, low)))
            return false;
        for (int i = 0; i < 200; i++) {
            alpha = (low + high) / 2;
            (capped_mean(shortest, longest, alpha) > mean ? low : high) = alpha;
        }
        return true;
    }

    size_t draw(Random &r) const
    {
        return (size_t)std::min(longest, shortest / std::pow(r.unit(), 1 / alpha));
    }
};

const char *const onsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",
                              "n",  "p",  "qu", "r",  "s",  "t",  "v",  "w",  "y",  "z",
                              "bl", "br", "ch", "cl", "cr", "dr", "fl", "fr", "gl", "gr",
                              "pl", "pr", "sc", "sh", "sl", "sp", "st", "str", "th", "tr"};
const char *const nuclei[] = {"a", "e", "i", "o", "u", "ai", "ea", "ee", "io", "ou", "oo", "y"};
const char *const codas[] = {"", "", "", "n", "r", "s", "t", "l", "m", "ck", "nd", "ng", "st", "x"};
const char *const suffixes[] = {"", "", "", "", "s", "ed", "ing", "er", "est", "ly", "ness", "tion"};

// Japanese pieces of definitions, in Shift-JIS.
const char *const pieces[] = {
    "\x96\xBC\x8E\x8C", "\x93\xAE\x8E\x8C", "\x8C\x60\x97\x65\x8E\x8C", "\x95\x9B\x8E\x8C", "\x81\x6B\x81\x63\x82\xF0\x81\x6C", "\x81\x63\x82\xB7\x82\xE9", "\x81\x63\x82\xCC", "\x82\xB1\x82\xC6\x82\xC9", "\x82\xE0\x82\xCC\x82\xCC", "\x90\x6C", // "名詞", "動詞", "形容詞", "副詞", "〔…を〕", "…する", "…の", "ことに", "ものの", "人"
    "\x8F\xEA\x8F\x8A", "\x8E\x9E\x8A\xD4", "\x8D\x6C\x82\xA6", "\x8D\x73\x82\xA4", "\x8D\xEC\x82\xE9", "\x8C\xA9\x82\xE9", "\x8C\xBE\x82\xA4", "\x8E\x9D\x82\xC2", "\x91\xE5\x82\xAB\x82\xA2", "\x8F\xAC\x82\xB3\x82\xA2", // "場所", "時間", "考え", "行う", "作る", "見る", "言う", "持つ", "大きい", "小さい"
    "\x90\x56\x82\xB5\x82\xA2", "\x8C\xC3\x82\xA2", "\x91\xAC\x82\xAD", "\x90\xC3\x82\xA9\x82\xC9", "\x81\x71\x95\xC4\x81\x72", "\x81\x71\x89\x70\x81\x72", "\x81\x73\x91\xAD\x81\x74", "\x81\x73\x8C\xC3\x81\x74", "\x81\x79\x88\xE3\x81\x7A", "\x81\x79\x96\x40\x81\x7A", // "新しい", "古い", "速く", "静かに", "〈米〉", "〈英〉", "《俗》", "《古》", "【医】", "【法】"
    "\x81\x6B\x8E\xE5\x82\xC9\x81\x6C", "\x81\x6B\x94\xE4\x9A\x67\x93\x49\x82\xC9\x81\x6C", "\x81\x60\x82\xC9\x8A\xD6\x82\xB5\x82\xC4", "\x81\x60\x82\xC6\x82\xB5\x82\xC4", "\x81\x41", "\x81\x42", "\x81\x47", "\x81\x45", "\xB1\xB2\xB3", "\xB6\xC0\xB6\xC5"}; // "〔主に〕", "〔比喩的に〕", "～に関して", "～として", "、", "。", "；", "・", "ｱｲｳ", "ｶﾀｶﾅ"
const char *const english[] = {" (a ~)", " (the ~)", " \x81\x6Bof\x81\x6C", " \x81\x6Bto\x81\x6C", " cf. ", " = ", " e.g. "}; // " 〔of〕", " 〔to〕"

std::string syllable(Random &r)
{
    std::string s = onsets[r.below(sizeof onsets / sizeof *onsets)];
    s += nuclei[r.below(sizeof nuclei / sizeof *nuclei)];
    s += codas[r.below(sizeof codas / sizeof *codas)];
    return s;
}

std::string word(Random &r)
{
    std::string w;
    for (int n = 1 + (int)r.below(3); n > 0; n--)
        w += syllable(r);
    return w + suffixes[r.below(sizeof suffixes / sizeof *suffixes)];
}

std::string headword(Random &r)
{
    std::string h = word(r);
    int kind = (int)r.below(100);
    if (kind < 12)
        h += " " + word(r); // a phrase
    else if (kind < 14)
        h += "-" + word(r);
    else if (kind < 15)
        h += "'s";
    else if (kind < 16)
        h += std::to_string(r.below(100));
    if (r.chance(8))
        h[0] = (char)(h[0] - 0x20);
    return h;
}

// ASCII letters compared without case, as the build's sort check does; the
// bytes decide between words that differ only in case.
bool headword_less(const std::string &a, const std::string &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        unsigned char fx = x >= 'a' && x <= 'z' ? x - 0x20 : x;
        unsigned char fy = y >= 'a' && y <= 'z' ? y - 0x20 : y;
        if (fx != fy)
            return fx < fy;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// About length bytes (never more than longest) of definition text.
std::string definition(Random &r, size_t length, size_t longest, const std::vector<std::string> &words)
{
    std::string d;
    if (r.chance(3)) {
        d = words[r.below(words.size())];
        d += "\x82\xCC\x89\xDF\x8B\x8E"; // "の過去"
    }
    while (d.size() < length) {
        std::string piece;
        if (r.chance(10))
            piece = english[r.below(sizeof english / sizeof *english)] + words[r.below(words.size())];
        else
            piece = pieces[r.below(sizeof pieces / sizeof *pieces)];
        if (d.size() + piece.size() > longest)
            break;
        d += piece;
    }
    return d;
}

bool number_argument(const char *text, uint64_t &value)
{
    char *end;
    unsigned long long n = strtoull(text, &end, 10);
    if (!*text || *end)
        return false;
    value = n;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t seed = 1, entries = 2000000, size = 150000000;
    const char *output = nullptr;
    LengthLaw law = {};
    bool lawGiven = false;
    for (int i = 1; i < argc; i++) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (!strcmp(argv[i], "--seed") && ok)
            ok = number_argument(value, seed);
        else if (!strcmp(argv[i], "--entries") && ok)
            ok = number_argument(value, entries) && entries > 0;
        else if (!strcmp(argv[i], "--size") && ok)
            ok = number_argument(value, size);
        else if (!strcmp(argv[i], "--definitions") && ok) {
            double mean;
            ok = sscanf(value, "%lf,%lf,%lf", &law.shortest, &mean, &law.longest) == 3 && law.fit(mean);
            lawGiven = true;
        } else if (!strcmp(argv[i], "--output") && ok)
            output = value;
        else
            ok = false;
        if (!ok) {
            fputs("usage: gen_dict [--seed N] [--entries N] [--size BYTES | --definitions "
                  "SHORTEST,MEAN,LONGEST] [--output FILE]\n",
                  stderr);
            return 2;
        }
        i++;
    }

    Random r(seed);
    std::vector<std::string> headwords;
    while (headwords.size() < entries) {
        for (uint64_t n = entries - headwords.size() + entries / 10; n > 0; n--)
            headwords.push_back(headword(r));
        std::sort(headwords.begin(), headwords.end(), headword_less);
        headwords.erase(std::unique(headwords.begin(), headwords.end()), headwords.end());
    }
    if (headwords.size() > entries) {
        // Drop evenly spread words so that the order stays and the count fits.
        std::vector<std::string> kept;
        kept.reserve(entries);
        for (uint64_t i = 0; i < entries; i++)
            kept.push_back(std::move(headwords[i * headwords.size() / entries]));
        headwords.swap(kept);
    }

    FILE *out = output ? fopen(output, "wb") : stdout;
    if (!out) {
        perror(output);
        return 1;
    }
    std::string text = "*generated by gen_dict, seed " + std::to_string(seed) + "\r\n";
    text += "\x81\xA1-comment line\r\n";
    // Each line: ■, the headword, " : ", the definition, CR LF.
    uint64_t fixedBytes = 0;
    for (const std::string &h : headwords)
        fixedBytes += 2 + h.size() + 3 + 2;
    // A definition overshoots its length by half a piece on average.
    uint64_t definitionBytes = size > fixedBytes + 4 * headwords.size() ? (size - fixedBytes) / headwords.size() - 4 : 1;
    for (const std::string &h : headwords) {
        size_t length = (size_t)(definitionBytes / 2 + r.below(definitionBytes + 1));
        size_t longest = SIZE_MAX;
        if (lawGiven) {
            length = law.draw(r);
            longest = (size_t)law.longest;
        }
        text += "\x81\xA1" + h + " : " + definition(r, length ? length : 1, longest, headwords) + "\r\n";
        if (text.size() > (1 << 20)) {
            fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    fwrite(text.data(), 1, text.size(), out);
    if (out != stdout && fclose(out) != 0) {
        perror(output);
        return 1;
    }
    return 0;
}
