// yrdic convert: the layouts, the notes in the log, every malformed input
// refused with its file and place, and EDICT's headwords.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <zlib.h>

#include "convert.h"
#include "cp932_utf8.h"
#include "layout.h"
#include "markup.h"
#include "source.h"
#include "support.h"
#include "translit.h"
#include "translit_forms.h"
#include "translit_tables.h"
#include "whole_source.h"
#include "yrdic_engine.h"

using namespace testsupport;

namespace {

// Compresses data into one gzip member in memory, for the .gz and .dz inputs below. A single
// deflate call with Z_FINISH is enough because the output buffer is sized from deflateBound
// beforehand.
std::string gzip(const std::string &data)
{
    z_stream z = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib ones.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream to allow for these settings and the gzip wrapper,
    // so it comes after deflateInit2.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = (Bytef *)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; total_out is what deflate really wrote, and
    // leftover zero bytes would otherwise follow the gzip trailer.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Encodes test text as EUC-JP, the encoding in which the edict cases hand their input to convert.
std::string to_euc(const std::string &utf8)
{
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    // Twice the input is ample: a character of two or three UTF-8 bytes takes at most three in
    // EUC-JP, and ASCII stays one byte.
    std::string out(utf8.size() * 2 + 8, '\0');
    char *in = const_cast<char *>(utf8.data()), *dst = &out[0];
    size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // iconv counts outLeft down as it writes, so the difference is the length of the converted
    // text.
    out.resize(out.size() - outLeft);
    return out;
}

// Four bytes, most significant first, as StarDict stores its offsets and sizes: be32(10) gives 00
// 00 00 0A. The braces build the string from single characters, so zero bytes are kept.
std::string be32(uint32_t v)
{
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

const std::string ifo = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\nidxfilesize=14\nbookname=d\nsametypesequence=m\n";

TEST(Layout, EntriesBecomeLinesOfEachType)
{
    struct Case {
        int type;
        std::string headword;
        std::vector<std::string> definition;
        std::vector<std::string> lines; // Shift-JIS
        std::string note;               // a part of the first line's notes
    } cases[] = {
        {'E', "take off", {u8"離陸する\n  脱ぐ ", "", u8"\r\n(服を)"}, {"\x81\xA1take off : \x97\xA3\x97\xA4\x82\xB7\x82\xE9 / \x92\x45\x82\xAE / (\x95\x9E\x82\xF0)"}, ""}, // "■take off : 離陸する / 脱ぐ / (服を)"
        // '-' or a digit right after the mark would make a comment line.
        {'E', "101", {"x"}, {"\x81\xA1 101 : x"}, ""}, // "■ 101 : x"
        {'F', "-ation", {"x"}, {"\x81\xA1 -ation : x"}, ""}, // "■ -ation : x"
        {'E', "ratio 1:2", {"x"}, {"\x81\xA1ratio 1:2 : x"}, "holds ':'"}, // "■ratio 1:2 : x"
        {'S', "take off", {"x"}, {"take off x"}, "holds a space"},
        {'T', " a\tb ", {"x\ty"}, {"a b\tx\ty"}, "control character U+0009"},
        {'P', u8"日本", {u8"にほん", u8"Japan"}, {"\x93\xFA\x96\x7B", "\x82\xC9\x82\xD9\x82\xF1 / Japan"}, ""}, // "日本", "にほん / Japan"
        // The forms other code tables give to characters of code page 932.
        {'E', "wave", {u8"\u301C \u2016 \u2212 \u00A2 \u00A3 \u00AC"}, {"\x81\xA1wave : \x81\x60 \x81\x61 \x81\x7C \x81\x91 \x81\x92 \x81\xCA"}, ""}, // "■wave : ～ ∥ － ￠ ￡ ￢"
        // Transliterated: Latin-ASCII for the word, IPA-XSampa for the pronunciation.
        {'E', u8"café", {u8"/ˈkæfeɪ/"}, {"\x81\xA1" "cafe : /\"k{feI/"}, // "■cafe : /\"k{feI/"
         u8"3 characters without a Shift-JIS form transliterated (U+02C8 ˈ, U+00E6 æ, U+026A ɪ)"},
        // A run of another script in Latin letters: the note lists each of its characters.
        {'E', "x", {u8"한국"}, {"\x81\xA1x : hangug"}, u8"2 characters without a Shift-JIS form transliterated (U+D55C 한, U+AD6D 국)"}, // "■x : hangug"
        {'E', u8"☃", {"x"}, {"\x81\xA1? : x"}, u8"1 character without a Shift-JIS form or a rule written as '?' (U+2603 ☃)"}, // "■? : x"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headword);
        yrconv::Source source;
        source.entries.push_back({c.headword, c.definition, "in line 1"});
        yrconv::Converted out = whole::lay_out(source, c.type);
        ASSERT_EQ(out.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); i++)
            EXPECT_EQ(out.lines[i].text, c.lines[i]);
        std::string notes;
        for (const std::string &n : out.lines[0].notes)
            notes += n + "|";
        if (c.note.empty())
            EXPECT_EQ(notes, "");
        else
            EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
}

TEST(Translit, CharactersWithoutAShiftJisFormGetOneWhereARuleGivesIt)
{
    ASSERT_TRUE(translit_available());
    struct Case {
        std::string in, out;
        size_t transliterated, noRule;
    } cases[] = {
        {u8"Straße", "Strasse", 1, 0},
        {u8"Ölwechsel café", "Olwechsel cafe", 2, 0},
        // A run that holds an IPA character is a pronunciation: X-SAMPA, æ too.
        {u8"/ˈkæfeɪ/ Cæsar", u8"/\"k{feI/ Caesar", 4, 0},
        {u8"[ˈsɪŋ] ŋ", u8"[\"sIN] n", 4, 0},
        // Greek and Cyrillic as code page 932 has them; accents it lacks dropped.
        {u8"Ελλάδα Москва", u8"Ελλαδα Москва", 1, 0},
        // Compatibility forms, through a second rule where they need one.
        {u8"CO₂ ﬁx [ᵊn]", u8"CO2 fix [@n]", 3, 0},
        // A combining mark: composed where that can be written, else dropped.
        {u8"é ά", u8"e α", 2, 0},
        {u8"日本語 ～", u8"日本語 ～", 0, 0},
        // Tables of the letters whose form is this system's choice.
        {u8"θάμνος ΚΎΡΙΟΣ Κύριος Α΄ Βʹ", u8"θαμνοσ ΚΥΡΙΟΣ Κυριοσ Α' Β'", 7, 0},
        {u8"Австралија Бања буџет Ђорђе ћуп Љубљана", u8"Австралийа Баньа буджет Джордже чуп Льубльана", 8, 0},
        {u8"Київ ґанок є Ѓорѓи ќе ў", u8"Кийив ганок е Горги ке у", 7, 0},
        {u8"мѣра ѳеатръ ѵ /ˈal.ʝe.ѵɾa/", u8"мера феатръ и /\"al.j\\e.v4a/", 7, 0},
        {u8"الحذر ، الحيطة", "alhdhr , alhytt", 12, 0},
        {u8"„Zeit“ «mot» ‚x‘ ‹y›", u8"\"Zeit“ \"mot\" 'x‘ 'y'", 6, 0},
        {u8"n! = 1 · 2 ≈ 3 ≥ 4 • ϛ €5 ¥9", u8"n! = 1 ・ 2 ≒ 3 ≧ 4 ・ στ EUR5 ￥9", 7, 0},
        {u8"/ʃt‿ɛ/", "/St-\\E/", 3, 0},
        // Windows-1252 taken for Latin-1; marks of the lay-out alone.
        {u8"I\u0096V it\u0092s", u8"I-V it’s", 2, 0},
        {u8"a\u200Eb c\u00ADd", "ab cd", 2, 0},
        // Han characters outside code page 932: a variant that it has.
        {u8"祈禱師 柹 说 囊 代搔き 刺繡", u8"祈祷師 柿 説 嚢 代掻き 刺繍", 6, 0},
        // Where those have none: the case-folded letter, the simplified character.
        {u8"ϐ 佈", u8"β 布", 2, 0},
        // And with none at all: the reading in kana.
        {u8"蜱 蜚蠊", u8"だに 蜚れん", 2, 0},
        // Scripts without a letter in code page 932: Latin letters, a word at a time.
        {u8"अग्नि الجمباز 한국 שלום علي", "agni aljmbaz hangug slwm 'ly", 21, 0},
        // The romanization's own diacritics go; a sign of the script may have a form.
        {u8"अनडुह् अ॰", "anad'uh a.", 8, 0},
        {u8"☃ x", u8"☃ x", 0, 1},
        {"bad \xFF byte", "bad \xFF byte", 0, 0},
        // An ill-formed byte ends a pronunciation's run, even before the
        // character that needs a rule.
        {"/\xCA\x83\x80\xCB\x88t/ a\xC3\xA4\xFF\xC9\x90", "/S\x80\"t/ aa\xFF" "6", 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        TranslitCounts counts;
        EXPECT_EQ(transliterated_for_cp932(c.in, &counts), c.out);
        EXPECT_EQ(counts.transliterated, c.transliterated);
        EXPECT_EQ(counts.noRule, c.noRule);
    }
    // The C form cuts between characters, as the conversions do.
    char out[5];
    const std::string word = u8"Straße";
    EXPECT_EQ(translit_for_cp932(word.data(), word.size(), out, sizeof out, nullptr), 7u);
    EXPECT_STREQ(out, "Stra");
}

TEST(Translit, WrittenInCodePage932AtOnceAsInTwoSteps)
{
    // The one pass to code page 932 against transliteration then
    // conversion: its own paths are the stretches it writes at once, and the
    // character a mark composes with, which may be one a rule wrote (ѵ -> и
    // + ̆ -> й) or a '?'.
    const char *texts[] = {
        u8"Straße /ˈkæfeɪ/ Cæsar [ˈsɪŋ] ŋ",
        u8"/ˌo̞häjˌo̞ɯᵝɡˌo̞zäimˈäsɯᵝ/ (en)tʃˈaɪniːz(ja)lˈe̞tə",
        u8"е\u0308ж ѵ\u0306 /ѵ\u0306/ e\u0301 /e\u0301/ \u0301x",
        u8"\u0301a /\u0303ə\u0303/",
        u8"☃\u0308 ☃ x☃y /ʃ☃\u0301/ CO₂ [ᵊn]",
        u8"a\u200Eb /a\u200E\u0308/ अग्नि /aअग्नि/ 한국 ϐ 佈 蜱 祈禱師",
        "bad \xFF byte /\xC9/ \xE3\x81",
    };
    Cp932Text once; // one for all the texts, as a caller that converts many keeps it
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        TranslitCounts counts;
        std::vector<char32_t> unwritable;
        const std::string utf8 = transliterated_for_cp932(text, &counts, &unwritable);
        Cp932Issues issues;
        const std::string sjis = utf8_to_sjis(utf8, &issues);
        transliterated_to_cp932(text, once);
        EXPECT_EQ(once.text, sjis);
        EXPECT_EQ(once.counts.transliterated, counts.transliterated);
        EXPECT_EQ(once.counts.noRule, counts.noRule);
        EXPECT_EQ(once.unwritable, unwritable);
        EXPECT_EQ(once.unmappable, issues.unmappable);
        // The characters written as '?', each once in the order they come.
        std::vector<char32_t> unmapped;
        for (size_t at = 0, n; at < utf8.size(); at += n) {
            n = 1;
            while (at + n < utf8.size() && ((unsigned char)utf8[at + n] & 0xC0) == 0x80)
                n++;
            Cp932Issues one;
            utf8_to_sjis(utf8.substr(at, n), &one);
            if (!one.unmappable)
                continue;
            char32_t c = (unsigned char)utf8[at] & (0x7F >> n);
            for (size_t k = 1; k < n; k++)
                c = c << 6 | ((unsigned char)utf8[at + k] & 0x3F);
            if (std::find(unmapped.begin(), unmapped.end(), c) == unmapped.end())
                unmapped.push_back(c);
        }
        EXPECT_EQ(once.unmapped, unmapped);
    }
}

TEST(Translit, TabulatedFormsAreWhatTheTransformsGive)
{
    // The table is written as C++ source at build time: every character's
    // form must come back as ICU gives it (quotes, backslashes, removed
    // characters and those past the BMP included), and no other character.
    const std::pair<TranslitRule, const char *> rules[] = {{kIpaXSampa, "IPA-XSampa"},
                                                           {kLatinAscii, "Latin-ASCII"},
                                                           {kStripAccents, "NFKD; [:Mn:] Remove; NFC"},
                                                           {kSimplified, "Traditional-Simplified"}};
    for (const auto &[rule, id] : rules) {
        SCOPED_TRACE(id);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        ASSERT_TRUE(U_SUCCESS(status) && t);
        size_t changed = 0;
        for (UChar32 c = 0; c <= 0x10FFFF; c++) {
            if (U_IS_SURROGATE(c))
                continue;
            icu::UnicodeString s(c);
            t->transliterate(s);
            std::string expected, own;
            s.toUTF8String(expected);
            icu::UnicodeString(c).toUTF8String(own);
            const char *form = translit_form(rule, c);
            changed += form != nullptr;
            if ((form ? std::string(form) : own) != expected || (form && expected == own))
                ADD_FAILURE() << "U+" << std::hex << c << ": " << (form ? form : "(none)") << " for " << expected;
        }
        EXPECT_GT(changed, 0u);
    }
}

TEST(Translit, HanVariantsAndReadingsAreTextCodePage932Writes)
{
    // The tables are made from KANJIDIC2 and Unihan with another program's
    // code page 932: each variant or reading must be one that this system's
    // table writes, of a character that it does not.
    auto utf8 = [](long c) {
        std::string s;
        if (c < 0x10000)
            s = {(char)(0xE0 | c >> 12), (char)(0x80 | (c >> 6 & 0x3F)), (char)(0x80 | (c & 0x3F))};
        else
            s = {(char)(0xF0 | c >> 18), (char)(0x80 | (c >> 12 & 0x3F)), (char)(0x80 | (c >> 6 & 0x3F)), (char)(0x80 | (c & 0x3F))};
        return s;
    };
    size_t variants = 0, readings = 0;
    for (long c = 0x3400; c < 0x40000; c++) {
        const long v = han_variant(c);
        const char *kana = han_reading(c);
        if (!v && !kana)
            continue;
        SCOPED_TRACE(c);
        variants += v != 0;
        readings += kana != nullptr;
        EXPECT_FALSE(v && kana);
        Cp932Issues from, to;
        utf8_to_sjis(utf8(c), &from);
        utf8_to_sjis(v ? utf8(v) : std::string(kana), &to);
        EXPECT_TRUE(from.unmappable);
        EXPECT_FALSE(to.unmappable || to.malformed);
    }
    EXPECT_GT(variants, 1000u);
    EXPECT_GT(readings, 1000u);
}

TEST(Layout, LongEntriesContinueOnFullLinesOfTheSameHeadword)
{
    // Double-byte text, a space where a line would end, single bytes, a line
    // of 4084 and of 4085 bytes: each line but the last is full (4084 or 4085
    // bytes), the last is not (an entry of the same headword after it would
    // be joined to it), none of the later ones begins with a space (the
    // engine skips it), and the parts joined are the definition.
    std::string kana, mixed;
    for (int i = 0; i < 3000; i++)
        kana += u8"あ";
    // Type E: the space falls where a line of 4084 bytes would end, so that line takes it.
    mixed = std::string(4078, 'x') + " y" + std::string(5000, 'z');
    for (int type : {'E', 'P', 'T'}) {
        const std::string prefix = type == 'E' ? "\x81\xA1" "a : " : type == 'T' ? "a\t" : ""; // "■a : "
        const std::string full(4084 - prefix.size(), 'f'), fuller(4085 - prefix.size(), 'f');
        for (const std::string &definition : {kana, mixed, full, fuller}) {
            SCOPED_TRACE(std::string(1, (char)type) + std::to_string(definition.size()));
            yrconv::Source source;
            source.entries.push_back({"a", {definition}, "in line 1"});
            yrconv::Converted out = whole::lay_out(source, type);
            const size_t step = type == 'P' ? 2 : 1;
            ASSERT_GE(out.lines.size(), 2 * step);
            std::string joined;
            for (size_t i = 0; i < out.lines.size(); i += step) {
                const std::string &line = out.lines[i + step - 1].text;
                if (type == 'P') {
                    EXPECT_EQ(out.lines[i].text, "a");
                }
                ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0);
                if (i + step < out.lines.size()) {
                    EXPECT_GE(line.size(), 4084u);
                } else {
                    EXPECT_LT(line.size(), 4084u);
                }
                EXPECT_LE(line.size(), 4085u);
                if (i) {
                    EXPECT_NE(line[prefix.size()], ' ');
                }
                joined += line.substr(prefix.size());
            }
            EXPECT_EQ(joined, utf8_to_sjis(definition));
            EXPECT_EQ(out.entries, 1u);
            EXPECT_NE(out.lines[0].notes.back().find("continued on"), std::string::npos);
        }
    }
    yrconv::Source empty;
    empty.entries.push_back({"", {"lost"}, "in line 2"});
    EXPECT_EQ(whole::lay_out(empty, 'E').leftOut, (std::vector<std::string>{"in line 2: an entry without a headword, left out"}));
}

// Line-breaking tags become newlines and other tags vanish, while whatever cannot be resolved
// stays as written: an unknown entity, a lone ampersand, a tag that is never closed. Hexadecimal
// 3042 and decimal 12354 are the same character, so both reference forms must give あ.
TEST(Markup, TagsOutLineBreaksAndReferencesIn)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<b>bold</b> text", "bold text"},
        {"one<br>two<br/>three</p>four", "one\ntwo\nthree\nfour"},
        {"&lt;a&gt; &amp; &#x3042;&#12354; &unknown; &", u8"<a> & ああ &unknown; &"},
        {"<k>word</k> unclosed <tag", "word unclosed <tag"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yrconv::markup_to_text(c.in), c.out) << c.in;
}

class Readers : public ScratchDir {};

// dictd's base 64 numbers.
std::string b64(uint32_t v)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The loop body runs before the test so that 0 gives "A" and not an empty string. Digits are
    // put in front, the most significant ending up first: 1625 = 25 * 64 + 25 gives "ZZ".
    do {
        out.insert(out.begin(), digits[v % 64]);
        v /= 64;
    } while (v);
    return out;
}

// Only the text of each line, so that a test can compare a whole list at once and see a wrong
// count and a wrong line in the same failure.
std::vector<std::string> texts(const std::vector<yrconv::OutLine> &lines)
{
    std::vector<std::string> out;
    for (const yrconv::OutLine &l : lines)
        out.push_back(l.text);
    return out;
}

TEST_F(Readers, StardictFieldsSynonymsAndCompressedIndex)
{
    // No sametypesequence: each field has its type first. A phonetic field,
    // an HTML one and a sound; 64-bit offsets; the .idx gzipped.
    const std::string item = std::string("tk\xC3\xA6t", 5) + '\0' + "h<b>cat</b><br>" + u8"猫" + '\0' + "W" + be32(3) + "abc";
    spit(file("d.ifo"), "StarDict's dict ifo file\nversion=3.0.0\nbookname=Pets\nidxoffsetbits=64\n");
    spit(file("d.idx.gz"), gzip(std::string("cat\0", 4) + be32(0) + be32(0) + be32((uint32_t)item.size())));
    spit(file("d.dict"), item);
    spit(file("d.syn"), std::string("kitty\0", 6) + be32(0));
    // Any of its files names the dictionary.
    yrconv::Converted out = whole::lay_out(whole::read_stardict(file("d.dict")), 'E');
    EXPECT_EQ(texts(out.comments), (std::vector<std::string>{"* Pets"}));
    // A synonym is a headword of its entry.
    EXPECT_EQ(texts(out.lines), (std::vector<std::string>{"\x81\xA1" "cat : kaet / cat / \x94\x4C", "\x81\xA1kitty : kaet / cat / \x94\x4C"})); // "■cat : kaet / cat / 猫", "■kitty : kaet / cat / 猫"
    const std::vector<std::string> notes = {"a field of type 'W' (no text) left out",
                                            u8"1 character without a Shift-JIS form transliterated (U+00E6 æ)"};
    EXPECT_EQ(out.lines[0].notes, notes);
}

TEST_F(Readers, DictdHeadwordsAsWrittenAndTheDatabaseDescription)
{
    const std::string shortText = "00-database-short\n    Place names\n", london = "London\n  capital\n";
    spit(file("d.dict"), shortText + london);
    spit(file("d.index"), "00databaseshort\tA\t" + b64((uint32_t)shortText.size()) + "\nlondon\t" +
                              b64((uint32_t)shortText.size()) + "\t" + b64((uint32_t)london.size()) + "\tLondon\n");
    const yrconv::Source source = whole::read_dictd(file("d.dict"));
    yrconv::Converted e = whole::lay_out(source, 'E');
    EXPECT_EQ(texts(e.comments), (std::vector<std::string>{"* Place names"}));
    EXPECT_EQ(texts(e.lines), (std::vector<std::string>{"\x81\xA1London : London / capital"})); // "■London : London / capital"
    // Types without comment lines leave the description out.
    yrconv::Converted t = whole::lay_out(source, 'T');
    EXPECT_TRUE(t.comments.empty());
    EXPECT_EQ(texts(t.lines), (std::vector<std::string>{"London\tLondon / capital"}));
}

TEST_F(Readers, DictdWrittenHeadwordsKeysEncodingsAndMetadata)
{
    // Each case: one article; the headword its index key gives, the others
    // it is also written under, and the text of its definition.
    struct Case {
        std::string key, article;
        std::string headword;
        std::vector<std::string> also;
    } cases[] = {
        // The first line writes the headword; the key is normalised.
        {"tshirt", "T-shirt /\xCB\x88ti\xCB\x90\xCA\x83\xC9\x9C\xCB\x90t/ <n>\nshirt\n", "T-shirt", {"tshirt", "Tshirt"}},
        {"dont", "don't\n  do not\n", "don't", {"dont"}},
        {"strasse", u8"Straße /ˈʃtʁaːsə/\nstreet\n", u8"Straße", {"strasse"}},
        // A key with a letter that Shift-JIS lacks, written as it is and with a capital.
        {u8"café", u8"café /kafe/\ncoffee\n", u8"café", {}},
        {u8"aknavető", u8"Aknavető /ˈɑknɑvɛtøː/\nmortar\n", u8"Aknavető", {u8"aknavető"}},
        {"to boot", "to boot\n  besides\n", "to boot", {}},
        // A line of forms: the one whose letters are the key's.
        {u8"あしぶね", u8"葦船 /x/, あしぶね /y/\npapyrus boat\n", u8"あしぶね", {}},
        // A combining mark changes the letter before it: か and U+3099 are が.
        {u8"が", u8"か\u3099 /ga/\nmoth\n", u8"か\u3099", {u8"が"}},
        // No line writes it: the key.
        {"Actinias", "Actinia \\Ac*tin\"i*a\\, n.; pl. {Actinias}\n", "Actinias", {}},
        // The first words without the ',' that ends them; the start before a
        // pronunciation without letters; a key of symbols, which dictd leaves empty.
        {"better ekjakor", u8"Akjakor, better: Ekjakor, or: Ïakjakor <n, m>\nthe ogre\n", "better: Ekjakor", {"better ekjakor"}},
        {"nz", u8"N.Z. /ˌ$⋅$ˈ$⋅$/\n  New Zealand\n", "N.Z.", {"nz"}},
        {"gwelet", "gwelet (...) !\ndire (que...) !\n", "gwelet (...) !", {"gwelet"}},
        // A phrase that an ellipsis ends is also typed without it; a note in
        // parentheses is no headword, nor is the ',' that ends a line.
        {u8"für den fall dass ", u8"für den Fall, dass … /fy:4/\nin case\n", u8"für den Fall, dass …",
         {u8"für den fall dass ", u8"für den Fall, dass"}},
        {"batmen", "Batman \\Bat\"man\\, n.; pl. {Batmen} (bat\"men).\n", "batmen", {}},
        {"mi hijo", "(mi hijo)\nmein Sohn\n", "(mi hijo)", {"mi hijo"}},
        {"(tm)", "(TM)\ntrademark\n", "(TM)", {"(tm)", "TM"}},
        {"archives", "archives,\nrecords\n", "archives", {}},
        {"", "...\n... fa\n", "...", {}},
        // A key without the vowel signs and viramas of its script.
        {u8"अजसरम", u8"अजस्रम् <Adv>\nunaufhörlich\n", u8"अजस्रम्", {u8"अजसरम"}},
    };
    std::string dict, index = "00databaseutf8\tA\tA\n";
    for (const Case &c : cases) {
        index += c.key + "\t" + b64((uint32_t)dict.size()) + "\t" + b64((uint32_t)c.article.size()) + "\n";
        dict += c.article;
    }
    spit(file("d.dict"), dict);
    spit(file("d.index"), index);
    const yrconv::Source source = whole::read_dictd(file("d.index"));
    ASSERT_EQ(source.entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(source.entries[i].headword, cases[i].headword);
        EXPECT_EQ(source.entries[i].alsoUnder, cases[i].also);
    }
    // Type E ignores ASCII case: "Tshirt" is "tshirt" there, and written once.
    EXPECT_EQ(whole::lay_out(source, 'E').lines.size(), std::size(cases) + 10);

    // Latin-1 without a word of its encoding: Windows-1252, entities and
    // gcide's bracketed forms decoded; the database entries are the metadata.
    const std::string info = "00-database-info\nAn old dictionary.\n\nLicensed under\n  the GPL.\n";
    const std::string shortName = "00-database-short\n   Old words\n";
    const std::string article = "caf\xE9 \x93quoted\x94 &eacute; [ae]on ['e] [=a] [Obs.]\n";
    spit(file("l.dict"), info + shortName + article);
    spit(file("l.index"), "00-database-info\tA\t" + b64((uint32_t)info.size()) + "\n00-database-short\t" +
                              b64((uint32_t)info.size()) + "\t" + b64((uint32_t)shortName.size()) + "\ncafe\t" +
                              b64((uint32_t)(info.size() + shortName.size())) + "\t" + b64((uint32_t)article.size()) + "\n");
    const yrconv::Source latin = whole::read_dictd(file("l.index"));
    ASSERT_EQ(latin.entries.size(), 1u);
    // (Text outside code page 932 stays out of the test macros, which quote their arguments.)
    const std::string cafe = u8"café", decoded = u8"café \u201Cquoted\u201D é æon é ā [Obs.]\n";
    EXPECT_EQ(latin.entries[0].headword, cafe);
    EXPECT_EQ(latin.entries[0].lines[0], decoded);
    EXPECT_EQ(latin.meta.name, "Old words");
    EXPECT_EQ(latin.meta.licence, "Licensed under the GPL.");
    EXPECT_EQ(latin.meta.encoding, "CP1252");
    // --encoding overrides what the bytes say.
    const std::string iso = u8"café \u0093";
    EXPECT_EQ(whole::read_dictd(file("l.index"), "ISO-8859-15").entries[0].lines[0].substr(0, iso.size()), iso);
}

// The data's order: by offset, those of the same offset in their own order,
// offsets of five bytes and more among them.
TEST(OffsetOrder, ByOffsetThenPosition)
{
    struct Item {
        uint64_t offset;
    };
    const uint64_t big = 1ull << 40;
    const std::vector<Item> items = {{5}, {big + 1}, {3}, {5}, {0}, {big}, {3}, {256}, {5}, {big + 1}};
    EXPECT_EQ(yrconv::offset_order(items), (std::vector<uint32_t>{4, 2, 6, 0, 3, 8, 7, 5, 1, 9}));
    EXPECT_TRUE(yrconv::offset_order(std::vector<Item>()).empty());
}

// A file's lines read a piece at a time are for_each_line's of the whole
// text, lines longer than a piece and ends split between pieces included.
TEST_F(Readers, FileLinesAreTheLinesOfTheText)
{
    const std::string longLine(300u << 10, 'l');
    const std::string texts[] = {"", "a", "a\n", "a\r\n\r\nb", "\n\na\r", "x\n" + longLine + "\r\ny\n" + longLine,
                                 std::string((256u << 10) - 1, 'c') + "\r\nd"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        spit(file("lines"), text);
        std::vector<std::pair<std::string, size_t>> want, got;
        yrconv::for_each_line(text, [&](std::string_view line, size_t n) { want.emplace_back(line, n); });
        yrconv::for_each_file_line(file("lines"), [&](std::string_view line, size_t n) { got.emplace_back(line, n); });
        EXPECT_TRUE(got == want);
    }
}

// StarDict's data, too, is read in the order of its offsets: the entries
// come in the .idx's order, each with its synonyms in the .syn's.
TEST_F(Readers, StardictDataInAnotherOrderThanTheIdx)
{
    spit(file("d.ifo"), "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nsametypesequence=m\n");
    spit(file("d.idx"), std::string("a\0", 2) + be32(3) + be32(3) + std::string("b\0", 2) + be32(0) + be32(3));
    spit(file("d.dict"), "bbbaaa");
    spit(file("d.syn"), std::string("aa\0", 3) + be32(0) + std::string("bb\0", 3) + be32(1) + std::string("a2\0", 3) + be32(0));
    const yrconv::Source source = whole::read_stardict(file("d.ifo"));
    ASSERT_EQ(source.entries.size(), 2u);
    EXPECT_EQ(source.entries[0].headword, "a");
    EXPECT_EQ(source.entries[0].lines, (std::vector<std::string>{"aaa"}));
    EXPECT_EQ(source.entries[0].alsoUnder, (std::vector<std::string>{"aa", "a2"}));
    EXPECT_EQ(source.entries[1].lines, (std::vector<std::string>{"bbb"}));
    EXPECT_EQ(source.entries[1].alsoUnder, (std::vector<std::string>{"bb"}));
}

// The data is read in the order of its offsets, which need not be the
// index's: entries still come in the index's order, one article may be
// several entries', bytes no entry names are passed over, and a database
// that does not say its encoding is read as Latin-1 when a byte far into
// it is not UTF-8, in the reader and in the conversion.
TEST_F(Readers, DictdDataInAnotherOrderThanTheIndex)
{
    const std::string zebra = "zebra\n  striped\n", gap(5u << 20, 'x'), apple = "apple \xE9t\xE9\n";
    const uint32_t appleAt = (uint32_t)(zebra.size() + gap.size());
    spit(file("d.dict"), zebra + gap + apple);
    spit(file("d.index"), "apple\t" + b64(appleAt) + "\t" + b64((uint32_t)apple.size()) + "\nzebra\tA\t" +
                              b64((uint32_t)zebra.size()) + "\nzoo\tA\t" + b64((uint32_t)zebra.size()) + "\n");
    const yrconv::Source source = whole::read_dictd(file("d.index"));
    ASSERT_EQ(source.entries.size(), 3u);
    EXPECT_EQ(source.meta.encoding, "CP1252");
    const std::string ete = u8"apple été\n";
    EXPECT_EQ(source.entries[0].lines[0], ete);
    EXPECT_EQ(source.entries[1].headword, "zebra");
    EXPECT_EQ(source.entries[2].headword, "zoo");
    EXPECT_EQ(source.entries[2].lines[0], zebra);

    yrconv::ConvertOptions options;
    options.from = "dictd";
    options.inputs = {file("d.index")};
    options.output = file("out.txt");
    yrconv::convert_dictionary(options);
    EXPECT_EQ(slurp(file("out.txt")), "\x81\xA1" "apple : apple ete\r\n\x81\xA1" "zebra : zebra / striped\r\n"
                                      "\x81\xA1" "zoo : zebra / striped\r\n"); // "■apple : apple ete", "■zebra : ...", "■zoo : ..."
}

// Without --type the type is guessed before the entries are read (EDICT's
// headwords taken for Japanese) and checked once they are: a wrong guess
// is laid out again, as if the type had been given.
TEST_F(Readers, TypeGuessedWrongIsLaidOutAgain)
{
    spit(file("edict"), "CD /compact disc/\nDVD /digital versatile disc/\n" + to_euc(u8"日本 [にほん] /Japan/\n"));
    yrconv::ConvertOptions options;
    options.from = "edict";
    options.inputs = {file("edict")};
    options.output = file("guessed.txt");
    EXPECT_EQ(yrconv::convert_dictionary(options).type, 'E');
    options.type = 'E';
    options.output = file("given.txt");
    yrconv::convert_dictionary(options);
    EXPECT_EQ(slurp(file("guessed.txt")), slurp(file("given.txt")));
    EXPECT_NE(slurp(file("given.txt")).find("\x81\xA1" "CD : CD compact disc\r\n"), std::string::npos); // "■CD : CD compact disc"
}

class ConvertCommand : public ScratchDir {};

TEST_F(ConvertCommand, WritesSortedIndexedOutputAndLogsEveryChangedLine)
{
    std::string tab = u8"tea\tお茶\\n紅茶\ncafé\tコーヒー店\n\nabc\t" + std::string(5000, 'x') + "\n";
    spit(file("in.tab"), tab);
    Outcome r = run_yrdic({"convert", "--from", "tab", file("in.tab"), "--output", file("out.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wrote 3 entries (4 lines, type E)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 lines hold 1 characters that Shift-JIS has no form for, transliterated"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(file("out.txt")).substr(0, 11), "\x81\xA1" "abc : xxx"); // "■abc : xxx"
    const std::string text = slurp(file("out.txt"));
    EXPECT_NE(text.find("\r\n\x81\xA1" "cafe : \x83\x52\x81\x5B\x83\x71\x81\x5B\x93\x58\r\n\x81\xA1tea : \x82\xA8\x92\x83 / \x8D\x67\x92\x83\r\n"), std::string::npos); // "\r\n■cafe : コーヒー店\r\n■tea : お茶 / 紅茶\r\n"
    // (Text outside code page 932 stays out of the test macros, which quote their arguments.)
    // The log: the count of each kind of change, then its cases.
    const std::string out = file("out.txt");
    const std::string log =
        out + ": 1 line: entries longer than a line, continued on further lines\n" + out +
        ": 1 line: characters without a Shift-JIS form transliterated\n"
        "\nentries longer than a line, continued on further lines:\n" +
        out + ":1: " + file("in.tab") + " line 4: continued on 1 more line, the longest a dictionary holds being 4085 bytes\n" +
        "\ncharacters without a Shift-JIS form transliterated:\n" + out + ":3: " + file("in.tab") +
        u8" line 2: 1 character without a Shift-JIS form transliterated (U+00E9 é)\n";
    EXPECT_EQ(slurp(file("out.convert.log")), log);
    EXPECT_TRUE(exists(file("out.YRI")));
    r = run_yrdic({"lookup", "--dict", file("out.txt"), "tea"});
    EXPECT_EQ(r.out, u8"■tea → お茶 / 紅茶\n　〓〓〓 1 〓〓〓\n");

    // Of many cases of a kind, the first 20.
    std::string many;
    for (int i = 0; i < 25; i++)
        many += "w" + std::to_string(i) + u8"\tcafé\n";
    spit(file("many.tab"), many);
    r = run_yrdic({"convert", "--from", "tab", "--no-index", file("many.tab"), "--output", file("many.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string manyLog = slurp(file("many.convert.log"));
    EXPECT_EQ(manyLog.substr(0, manyLog.find('\n')), file("many.txt") + ": 25 lines: characters without a Shift-JIS form transliterated");
    EXPECT_NE(manyLog.find("transliterated (the first 20):\n"), std::string::npos);
    EXPECT_EQ(std::count(manyLog.begin(), manyLog.end(), '\n'), 1 + 2 + 20);

    // Nothing to say: no log, and an old one is removed.
    spit(file("in.tab"), "tea\tx\n");
    r = run_yrdic({"convert", "--from", "tab", "--no-index", "--type", "p", file("in.tab"), "--output", file("out.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(file("out.txt")), "tea\r\nx\r\n");
    EXPECT_FALSE(exists(file("out.convert.log")));
    // A file of that name that is no log of this output is the user's.
    spit(file("out.convert.log"), "my own notes");
    r = run_yrdic({"convert", "--from", "tab", "--no-index", file("in.tab"), "--output", file("out.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(file("out.convert.log")), "my own notes");
}

TEST_F(ConvertCommand, MalformedInputIsRefusedWithItsFileAndPlace)
{
    const std::string data = "apple pie\nsweet\n";
    const std::string dz = gzip(data);
    struct Case {
        std::string format;
        std::vector<std::pair<std::string, std::string>> files; // the first is the input
        std::string message;                                    // after the scratch directory
        std::vector<std::string> extra = {};
    } cases[] = {
        {"tab", {{"d.tab", "apple\tok\nb\xFF" "ad\tx\n"}}, "/d.tab: line 2: bad UTF-8 at byte 2 (0xFF)"},
        {"tab", {{"d.tab", "apple\tok\nno tab\n"}}, "/d.tab: line 2: no tab between the headword and the definition"},
        {"utf8", {{"d.txt", "\xE2\x96\xA0" "a : x\r\n\xE2\x96\xA0" "b : \xC3\x28\r\n"}}, "/d.txt: line 2: bad UTF-8 at byte 8 (0xC3)", {"--type", "E"}},
        {"edict", {{"edict", to_euc(u8"日本 [にほん] /Japan/\n") + "\xB0\xA1\xFF /x/\n"}}, "/edict: line 2: bad EUC-JP at byte 3"},
        {"edict", {{"edict", "word only\n"}}, "/edict: line 1: not an EDICT entry"},
        {"edict", {{"edict", to_euc(u8"日本 [にほん /Japan/\n")}}, "/edict: line 1: the reading's '[' has no ']'"},
        {"dictd", {{"d.index", "apple\tA\tJ\npie\tB\tZZ\n"}, {"d.dict", data}},
         "/d.index: line 2: the entry points past the end of " + std::string("DIR/d.dict (bytes 1 to 1626 of 16)")},
        {"dictd", {{"d.index", "apple\tA!\tB\n"}, {"d.dict", data}}, "/d.index: line 1: the offset or length is not a dictd number"},
        {"dictd", {{"d.index", "apple\tA\n"}, {"d.dict", data}}, "/d.index: line 1: not a headword, an offset and a length separated by tabs"},
        {"dictd", {{"d.index", "apple\tA\tR\n"}, {"d.dict.dz", dz.substr(0, dz.size() - 6)}},
         "/d.dict.dz: byte " + std::to_string(dz.size() - 6) + ": the compressed data ends early"},
        {"dictd", {{"d.index", "apple\tA\tR\n"}, {"d.dict.dz", "not gzip at all"}}, "/d.dict.dz: byte 2: not gzip data"},
        {"dictd", {{"d.index", "apple\tA\tR\n"}}, "/d.index: has neither DIR/d.dict nor DIR/d.dict.dz beside it"},
        // The first fault by the index's lines is the one named, wherever the data lies.
        {"dictd", {{"d.index", "00databaseutf8\tA\tA\nlate\tK\tC\nearly\tA\tC\n"}, {"d.dict", "\x80" "bcdefghij\xFFxy"}},
         "/d.dict: the entry of line 2 of DIR/d.index (bytes 10 on): bad UTF-8 at byte 1 (0xFF)"},
        {"dictd", {{"d.index", "00databaseutf8\tA\tA\nlate\tZZ\tB\nearly\tA\tC\n"}, {"d.dict", "\x80" "bcdefghij\xFFxy"}},
         "/d.index: line 2: the entry points past the end of DIR/d.dict (bytes 1625 to 1626 of 13)"},
        {"dictd", {{"d.index", "00databaseutf8\tA\tA\nearly\tA\tC\nbad line\n"}, {"d.dict", "\x80" "bc"}},
         "/d.dict: the entry of line 2 of DIR/d.index (bytes 0 on): bad UTF-8 at byte 1 (0x80)"},
        // A database that says it is UTF-8 is held to it.
        {"dictd", {{"d.index", "00databaseutf8\tA\tA\napple\tA\tC\n"}, {"d.dict", "\x80" "bc"}}, "/d.dict: the entry of line 2 of DIR/d.index (bytes 0 on): bad UTF-8 at byte 1 (0x80)"},
        {"stardict", {{"d.ifo", ifo + "wordcount=2\n"}, {"d.idx", std::string("apple\0", 6) + be32(0) + be32(5)}, {"d.dict", data}},
         "/d.ifo: wordcount: says 2 entries, but DIR/d.idx has 1"},
        {"stardict", {{"d.ifo", "StarDict dictionary\n"}}, "/d.ifo: line 1: not a StarDict .ifo file"},
        {"stardict", {{"d.ifo", ifo}, {"d.idx", std::string("apple\0\0\0", 8)}, {"d.dict", data}}, "/d.idx: entry 1 (byte 0): the entry is cut short"},
        {"stardict", {{"d.ifo", ifo}, {"d.idx", std::string("apple\0", 6) + be32(10) + be32(7)}, {"d.dict", data}},
         "/d.idx: entry 1 (apple): the entry points past the end of DIR/d.dict (bytes 10 to 17 of 16)"},
        // The first fault by the .idx's entries is the one named, wherever the data lies.
        {"stardict", {{"d.ifo", ifo}, {"d.idx", std::string("late\0", 5) + be32(10) + be32(7) + std::string("early\0", 6) + be32(0) + be32(2)},
                      {"d.dict", "\xFF\xFE" "cdefghijklmnop"}},
         "/d.idx: entry 1 (late): the entry points past the end of DIR/d.dict (bytes 10 to 17 of 16)"},
        {"stardict", {{"d.ifo", ifo}, {"d.idx", std::string("apple\0", 6) + be32(0) + be32(5)}, {"d.dict.dz", dz.substr(0, 20)}},
         "/d.dict.dz: byte 20: the compressed data ends early"},
        {"stardict", {{"d.ifo", ifo}, {"d.idx", std::string("apple\0", 6) + be32(0) + be32(5)}, {"d.dict", data},
                      {"d.syn", std::string("pomme\0", 6) + be32(1)}},
         "/d.syn: entry 1 (pomme): names entry 1 of DIR/d.idx, which has 1"},
        {"tab", {{"d.tab", u8"tea\tcafé\n"}}, u8"/d.tab line 1: 1 character without a Shift-JIS form transliterated (U+00E9 é); with --strict nothing is written", {"--strict"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        for (const std::string &name : names_in(dir))
            std::remove(file(name).c_str());
        for (const auto &f : c.files)
            spit(file(f.first), f.second);
        spit(file("out.txt"), "old");
        std::vector<std::string> args = {"convert", "--from", c.format, file(c.files[0].first), "--output", file("out.txt")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome r = run_yrdic(args);
        EXPECT_EQ(r.status, 2);
        std::string message = c.message;
        for (size_t at; (at = message.find("DIR")) != std::string::npos;)
            message.replace(at, 3, dir);
        EXPECT_EQ(r.err.substr(0, 15 + dir.size() + message.size()), "yrdic convert: " + dir + message) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(slurp(file("out.txt")), "old");
        std::vector<std::string> left = names_in(dir);
        EXPECT_EQ(left.size(), c.files.size() + 1) << "a file was left behind";
    }
}

TEST_F(ConvertCommand, AnOutputThatNamesAnInputOrNoEntryIsRefusedBeforeAnythingIsWritten)
{
    spit(file("d.tab"), "apple\tok\n");
    spit(file("d.index"), "apple\tA\tB\n");
    spit(file("d.dict"), "a\n");
    spit(file("blank.tab"), "\n \t\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--from", "tab", file("d.tab"), "--output", file("d.tab")}, "--output " + file("d.tab") + " names an input"},
        // A companion of the named file is an input too.
        {{"--from", "dictd", file("d.index"), "--output", file("d.dict")}, "--output " + file("d.dict") + " names an input"},
        {{"--from", "tab", file("blank.tab"), "--output", file("out.txt")}, "the inputs hold no entry to write"},
    };
    const std::vector<std::string> before = names_in(dir);
    for (const Case &c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run_yrdic(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(names_in(dir), before);
    }
    EXPECT_EQ(slurp(file("d.tab")), "apple\tok\n");
}

TEST_F(ConvertCommand, WordsAsTypedFindTheEntriesWrittenForThem)
{
    // Both ways: the converter writes Straße as Strasse, and the engine
    // looks Straße up as Strasse; a word no rule can write finds nothing.
    spit(file("d.tab"), u8"Straße\tstreet\ncafé\tcoffee house\n/ˈkæfeɪ/\tits sound\n"
                        u8"Sybase\tthe name\nSybase, Inc.\tthe company\nátkozott legyek, ha\tI'll be damned if\n"
                        u8"θάμνος\tbush\nअग्नि\tfire\n祈禱師\tpriest\n„Zeit“\ttime\nratio 1:2\tone to two\n"
                        "x\t" + std::string(4078, 'a') + "\nx\tsecond\n" + u8"jus d’orange\torange juice\n");
    Outcome r = run_yrdic({"convert", "--from", "tab", "--no-index", file("d.tab"), "--output", file("d.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8);
    ASSERT_EQ(yrdic_add(engine, file("d.txt").c_str(), 'E', YRDIC_BUILD), YRDIC_OK) << yrdic_message(engine);
    struct Case {
        std::string word, definition;
        // Not asked of DicStart's strategy, whose walk takes a word, not a
        // pronunciation or a phrase, and for a double-byte word ends here at
        // the headword that begins with a quote.
        bool exactOnly = false;
    } cases[] = {{u8"Straße", "street"}, {"Strasse", "street"}, {u8"café", "coffee house"},
                 {"CAFE", "coffee house"}, {u8"/ˈkæfeɪ/", "its sound", true}, {u8"\u2603", ""},
                 // Types E and F end a headword at ',' or ';': typed whole, the field is compared.
                 {"Sybase", "the name"}, {"sybase, inc.", "the company", true},
                 {u8"átkozott legyek, ha", "I'll be damned if", true}, {"Sybase, Ltd.", "", true},
                 // Letters code page 932 lacks, as the rules write them both ways.
                 {u8"θάμνος", "bush", true}, {u8"अग्नि", "fire"}, {u8"祈禱師", "priest", true},
                 {u8"祈祷師", "priest", true}, {u8"„Zeit“", "time", true},
                 // A ':' in the headword: the line up to the ':' after it.
                 {"ratio 1:2", "one to two", true},
                 // Spaces around a word are no part of it.
                 {" Sybase, Inc. ", "the company", true}, {"Sybase ", "the name", true}, {"Sybase, ", "the name", true},
                 // A line of full length would continue: the entry after it stays its own.
                 {"x", std::string(4078, 'a'), true},
                 // A phrase written with a quotation mark for its apostrophe.
                 {u8"jus d’orange", "orange juice", true}};
    for (int mode : {YRDIC_CLASSIC, YRDIC_FULL, YRDIC_EXACT})
        for (const Case &c : cases) {
            if (c.exactOnly && mode == YRDIC_CLASSIC)
                continue;
            SCOPED_TRACE(c.definition + " " + std::to_string(mode));
            yrdic_options options = {};
            options.mode = mode;
            options.noInflect = 1;
            const yrdic_record *records;
            int count = 0;
            const int status = yrdic_lookup(engine, c.word.c_str(), &options, &records, &count);
            if (c.definition.empty()) {
                EXPECT_EQ(status, YRDIC_NOT_FOUND);
                continue;
            }
            ASSERT_EQ(status, YRDIC_OK);
            ASSERT_GE(count, 1);
            EXPECT_EQ(std::string(records[0].definition), c.definition);
        }
    yrdic_close(engine);
}

// One EDICT entry with two written forms and two readings must be found under all four. Marks such
// as (P) and (日本) are no part of the headword looked up, but stay in the definition, while the
// EntL field is dropped.
TEST_F(ConvertCommand, EveryWrittenFormAndReadingOfAnEdictEntryFindsIt)
{
    spit(file("edict"), to_euc(u8"　？？？ /EDICT, EDICT_SUB(P), EDICT2 Japanese-English Electronic Dictionary Files/\n"
                                u8"日本;日本国(P) [にほん(日本);にっぽん(P)] /(n) Japan/(P)/EntL1582710X/\n"
                                u8"ヽ /(unc) repetition mark in katakana/\n"));
    // No --type is given, so the type P expected below is the one convert picks for EDICT.
    Outcome r = run_yrdic({"convert", "--from", "edict", file("edict"), "--output", file("edict.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("type P"), std::string::npos) << r.out;
    const std::string definition = u8" → 日本;日本国(P) [にほん(日本);にっぽん(P)] (n) Japan / (P)\n";
    for (const std::string word : {u8"日本", u8"日本国", u8"にほん", u8"にっぽん"}) {
        // A Japanese word also finds the headwords it begins with (日本国 finds 日本).
        r = run_yrdic({"lookup", "--dict", file("edict.txt"), word});
        const std::string entry = u8"■" + word + definition;
        EXPECT_NE(r.out.find(entry), std::string::npos) << r.out;
    }
    r = run_yrdic({"lookup", "--dict", file("edict.txt"), u8"ヽ"});
    const std::string kanaOnly = u8"■ヽ → ヽ (unc) repetition mark in katakana\n　〓〓〓 1 〓〓〓\n";
    // An entry without a reading has its written form alone before the gloss. Nothing else matches
    // this word, so the whole output can be compared.
    EXPECT_EQ(r.out, kanaOnly);
}

} // namespace
