// ICU's transforms applied to the characters code page 932 cannot write.
#include "translit.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "cp932_table.h"
#include "cp932_utf8.h"
#include "translit_out.h"
#include "translit_tables.h"
#ifdef YRDIC_HAVE_ICU
#include "translit_forms.h"
#endif

#ifdef YRDIC_HAVE_ICU
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#endif

using namespace translit;

namespace {

bool in_ipa_blocks(long c) { return (c >= 0x250 && c <= 0x2FF) || (c >= 0x1D00 && c <= 0x1DBF); }

// What ends a run of a pronunciation: ASCII spaces and the brackets and
// separators written around one (a bit each above the space: ( ) , / ; < >
// [ ] { } |), and ill-formed bytes.
constexpr uint64_t kEndsRunLow = 1ull << '(' | 1ull << ')' | 1ull << ',' | 1ull << '/' | 1ull << ';' | 1ull << '<' |
                                 1ull << '>';
constexpr uint64_t kEndsRunHigh = 1ull << ('[' - 64) | 1ull << (']' - 64) | 1ull << ('{' - 64) | 1ull << ('}' - 64) |
                                  1ull << ('|' - 64);
constexpr bool ends_run(long c)
{
    return c <= ' ' || (c < 64 ? kEndsRunLow >> c & 1 : c < 128 && kEndsRunHigh >> (c - 64) & 1);
}

// Of each byte, for the scans of a run: 0 an ASCII character within a run,
// 1 one that ends it, 2 the first byte of another character.
struct ByteKinds {
    unsigned char of[256];
    constexpr ByteKinds() : of()
    {
        for (int b = 0; b < 256; b++)
            of[b] = b >= 0x80 ? 2 : ends_run(b) ? 1 : 0;
    }
};
constexpr ByteKinds kByteKinds;

#ifdef YRDIC_HAVE_ICU

// Every character of utf8 has a form in code page 932.
bool all_writable(const std::string &utf8)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(utf8.data());
    for (size_t i = 0, n; i < utf8.size(); i += n)
        if (!writable(next_scalar(in + i, utf8.size() - i, &n)))
            return false;
    return true;
}

// The transforms, made once; ICU's transliterators are used under the lock.
struct Rules {
    std::mutex lock;
    // A transform made the first time it is needed: making one takes
    // milliseconds. Only the romanization of whole runs needs one; what the
    // other transforms give a single character is in a table
    // (translit_forms.h).
    struct LazyRule {
        const char *id;
        bool made = false;
        icu::Transliterator *rule = nullptr;

        icu::Transliterator *get()
        {
            if (!made) {
                made = true;
                UErrorCode status = U_ZERO_ERROR;
                rule = icu::Transliterator::createInstance(id, UTRANS_FORWARD, status);
            }
            return rule;
        }
    };
    LazyRule script{"Any-Latin; Latin-ASCII"};
    const icu::Normalizer2 *nfc = nullptr;
    // The form of a character (with 1 << 24 for an IPA run); "\xFF" when no rule gives one.
    std::unordered_map<long, std::string> known;
    std::unique_ptr<const std::string *[]> flat; // known's forms of the BMP's characters, by character and run
    std::unordered_map<uint64_t, std::string> compositions; // by mark and base
    // A run of a script romanized: its text and the counts it adds.
    struct Romanized {
        std::string text;
        size_t transliterated = 0, noRule = 0;
    };
    std::unordered_map<std::string, Romanized> romanized; // by run
    std::unique_ptr<signed char[]> marks; // of the BMP's characters: 1 a combining mark, -1 not, 0 not asked yet
    std::unique_ptr<int16_t[]> scripts;   // romanized_script of the BMP's characters; -2 not asked yet
    // The plans of the BMP's characters, by character and run (plan_of).
    std::unique_ptr<const Plan *[]> plans;
    std::deque<Plan> planned;
    const Plan noPlan{nullptr, {}};
    // Which characters of the BMP a call has handed back: those whose mark is the call's.
    std::unique_ptr<uint32_t[]> handed;
    uint32_t call = 0;

    // Starts a call that hands characters back (hand_back).
    void start_call()
    {
        if (!handed || ++call == 0) {
            handed.reset(new uint32_t[0x10000]());
            call = 1;
        }
    }

    // Appends c to unwritable unless this call has already.
    void hand_back(long c, std::vector<char32_t> &unwritable)
    {
        if (c < 0x10000) {
            if (handed[c] != call) {
                handed[c] = call;
                unwritable.push_back((char32_t)c);
            }
        } else if (std::find(unwritable.begin(), unwritable.end(), (char32_t)c) == unwritable.end()) {
            unwritable.push_back((char32_t)c);
        }
    }

    Rules()
    {
        UErrorCode status = U_ZERO_ERROR;
        nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status))
            nfc = nullptr;
    }

    // Whether c combines with the character before it.
    bool is_mark(long c)
    {
        if (c >= 0x10000)
            return u_getCombiningClass((UChar32)c) != 0 || u_charType((UChar32)c) == U_NON_SPACING_MARK;
        if (!marks)
            marks.reset(new signed char[0x10000]());
        signed char &known = marks[c];
        if (!known)
            known = u_getCombiningClass((UChar32)c) != 0 || u_charType((UChar32)c) == U_NON_SPACING_MARK ? 1 : -1;
        return known > 0;
    }

    // c in UTF-8.
    static std::string as_utf8(long c)
    {
        std::string out;
        icu::UnicodeString((UChar32)c).toUTF8String(out);
        return out;
    }

    // c as rule writes it (translit_form); c itself when rule leaves it.
    static std::string apply(TranslitRule rule, long c)
    {
        const char *form = translit_form(rule, c);
        return form ? std::string(form) : as_utf8(c);
    }

    // The form that the first rule giving one gives c; "\xFF" when none does.
    // This system's tables come first (translit_tables.h); a letter that
    // differs from its case-folded form only in where it stands takes that
    // form (ϐ -> β); then ICU's transforms, where the compatibility form
    // (₂ -> 2, ᵊ -> ə) may need a second rule, and a traditional Han
    // character that Unihan links to no variant code page 932 writes takes
    // its simplified form where it can be written (佈 -> 布).
    // Each form is made once; a character of the BMP finds it in a table.
    const std::string &form_of(long c, bool ipaRun)
    {
        const std::string **slot = nullptr;
        if (c < 0x10000) {
            if (!flat)
                flat.reset(new const std::string *[2 * 0x10000]());
            slot = &flat[(ipaRun ? 0x10000 : 0) + c];
            if (*slot)
                return **slot;
        }
        const long key = c | (ipaRun ? 1L << 24 : 0);
        auto it = known.find(key);
        if (it == known.end())
            it = known.emplace(key, make_form(c, ipaRun)).first;
        if (slot)
            *slot = &it->second;
        return it->second;
    }

    std::string make_form(long c, bool ipaRun)
    {
        // Izhitsa, which looks like it, is typed for v in pronunciations (/ˈal.ʝe.ѵɾa/).
        if (ipaRun && c == 0x0475)
            return "v";
        if (const char *letter = translit_letter(c))
            return letter;
        // A C1 control in UTF-8 text is a Windows-1252 byte that was taken
        // for Latin-1 ("I\u0096V curve" for "I–V curve"): the character it stands for.
        static const uint16_t windows1252[32] = {
            0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
            0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
        if (c >= 0x80 && c <= 0x9F && windows1252[c - 0x80]) {
            const long meant = windows1252[c - 0x80];
            return writable(meant) ? as_utf8(meant) : form_of(meant, ipaRun);
        }
        // Marks that only steer the lay-out (the direction marks, joiners,
        // zero-width spaces, soft hyphens) have no place in plain text.
        if (u_charType((UChar32)c) == U_FORMAT_CHAR)
            return "";
        if (const long variant = han_variant(c))
            return as_utf8(variant);
        std::string form = "\xFF";
        const long folded = u_foldCase((UChar32)c, U_FOLD_CASE_DEFAULT);
        if (folded != c && writable(folded) && u_tolower((UChar32)c) == c)
            return as_utf8(folded);
        for (TranslitRule rule : {kIpaXSampa, kLatinAscii, kStripAccents, kSimplified}) {
            if (rule == kIpaXSampa && !ipaRun)
                continue;
            // The table has only the characters that rule changes.
            const char *changed = translit_form(rule, c);
            if (!changed || !*changed)
                continue;
            std::string out = changed;
            if (rule == kStripAccents && !all_writable(out)) {
                std::string again;
                const unsigned char *in = reinterpret_cast<const unsigned char *>(out.data());
                for (size_t i = 0, n; i < out.size(); i += n) {
                    long x = next_scalar(in + i, out.size() - i, &n);
                    std::string one = writable(x) ? out.substr(i, n) : ipaRun || in_ipa_blocks(x) ? apply(kIpaXSampa, x) : apply(kLatinAscii, x);
                    again += one.empty() ? out.substr(i, n) : one;
                }
                out = again;
            }
            if (all_writable(out)) {
                form = out;
                break;
            }
        }
        // A Han character with no form at all is written in kana, as
        // Japanese text writes one outside the common set.
        if (form == "\xFF")
            if (const char *kana = han_reading(c))
                form = kana;
        return form;
    }

    // The form of c in a run with (ipaRun) or without IPA when it is one
    // that no neighbour changes, the character being neither of a script
    // whose words are romanized whole nor a mark that may compose with the
    // character before it; null otherwise. Each plan is made once.
    const Plan *plan_of(long c, bool ipaRun)
    {
        if (c >= 0x10000)
            return nullptr;
        if (!plans)
            plans.reset(new const Plan *[2 * 0x10000]());
        const Plan *&slot = plans[(ipaRun ? 0x10000 : 0) + c];
        if (!slot)
            slot = make_plan(c, ipaRun);
        return slot->form ? slot : nullptr;
    }

    const Plan *make_plan(long c, bool ipaRun)
    {
        static const std::string dropped;
        const std::string *form = &dropped;
        if (romanized_script_of(c) != USCRIPT_INVALID_CODE)
            return &noPlan;
        if (is_mark(c)) {
            // A mark that normalization leaves as it is never composes with
            // the character before it: it is dropped, or in a pronunciation
            // written in its own form.
            if (u_getIntPropertyValue((UChar32)c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES)
                return &noPlan;
            if (ipaRun && form_of(c, true) != "\xFF")
                form = &form_of(c, true);
        } else {
            form = &form_of(c, ipaRun || in_ipa_blocks(c));
            if (*form == "\xFF")
                return &noPlan;
        }
        if (form->size() > kPlanBytes)
            return &noPlan;
        Plan plan{form, {}};
        plan.cp932.resize(form->size());
        size_t written;
        if (utf8_to_cp932_writable(form->data(), form->size(), &plan.cp932[0], &written) != form->size())
            return &noPlan;
        plan.cp932.resize(written);
        if (!form->empty()) {
            size_t n = 1;
            while (n < form->size() && n < 4 && ((unsigned char)(*form)[form->size() - n] & 0xC0) == 0x80)
                n++;
            memcpy(plan.last, form->data() + form->size() - n, n);
            plan.lastLength = n;
            char bytes[4];
            utf8_to_cp932_writable(plan.last, n, bytes, &plan.lastBytes);
        }
        planned.push_back(std::move(plan));
        return &planned.back();
    }

    // A run of letters that no rule gives a form (the rarer letters of the
    // scripts code page 932 has some of, Cyrillic ҧ or Latin ƛ) in Latin
    // letters, transliterated whole; "" when the result cannot be written
    // either.
    std::string in_latin(std::string_view run)
    {
        icu::Transliterator *rule = script.get();
        if (!rule)
            return {};
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), (int32_t)run.size()));
        rule->transliterate(s);
        std::string out;
        s.toUTF8String(out);
        return !out.empty() && out != run && all_writable(out) ? out : std::string();
    }

    // The script of c when a run of its letters is written in Latin letters
    // as a whole (Arabic, Devanagari, Hangul, Hebrew, Thai...: scripts of
    // which code page 932 has no letter); USCRIPT_INVALID_CODE otherwise.
    // romanized_script of a character of the BMP, asked of ICU once.
    UScriptCode romanized_script_of(long c)
    {
        if (c >= 0x10000)
            return romanized_script(c);
        if (!scripts) {
            scripts.reset(new int16_t[0x10000]);
            std::fill(scripts.get(), scripts.get() + 0x10000, (int16_t)-2);
        }
        int16_t &known = scripts[c];
        if (known == -2)
            known = (int16_t)romanized_script(c);
        return (UScriptCode)known;
    }

    static UScriptCode romanized_script(long c)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode found = uscript_getScript((UChar32)c, &status);
        switch (U_FAILURE(status) ? USCRIPT_INVALID_CODE : found) {
        case USCRIPT_INVALID_CODE: case USCRIPT_COMMON: case USCRIPT_INHERITED: case USCRIPT_UNKNOWN:
        case USCRIPT_LATIN: case USCRIPT_GREEK: case USCRIPT_CYRILLIC:
        case USCRIPT_HAN: case USCRIPT_HIRAGANA: case USCRIPT_KATAKANA:
            return USCRIPT_INVALID_CODE;
        default:
            return found;
        }
    }

    // Where the run of script that begins before from ends in in (length
    // bytes): at the first character that code page 932 writes or that
    // belongs to neither script nor every script (combining marks, joiners).
    static size_t run_end(const unsigned char *in, size_t length, size_t from, UScriptCode script)
    {
        size_t i = from, n;
        while (i < length) {
            const long c = next_scalar(in + i, length - i, &n);
            if (c < 0 || writable(c))
                break;
            UErrorCode status = U_ZERO_ERROR;
            if (!uscript_hasScript((UChar32)c, script) && uscript_getScript((UChar32)c, &status) != USCRIPT_INHERITED)
                break;
            i += n;
        }
        return i;
    }

    // Run, characters of one script (romanized_script), as ICU's Any-Latin
    // then Latin-ASCII write it, with the counts it adds: a word's letters are read
    // together (Devanagari's vowel signs and virama, Hangul's syllables). A
    // character of the result that code page 932 cannot write gets its own
    // form; a combining mark without one (a diacritic of the romanization,
    // as in "anaḍ'̔uh") is dropped, and any other is kept and counted as
    // having no rule.
    const Romanized &romanized_run(std::string_view run)
    {
        // Words come again and again (the headword, then its article): each
        // is romanized once, while the table stays small.
        if (romanized.size() >= 65536)
            romanized.clear();
        std::string key(run);
        auto it = romanized.find(key);
        if (it == romanized.end())
            it = romanized.emplace(std::move(key), romanize(run)).first;
        return it->second;
    }

    Romanized romanize(std::string_view run)
    {
        Romanized made;
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), (int32_t)run.size()));
        const size_t characters = (size_t)s.countChar32();
        icu::Transliterator *rule = script.get();
        if (rule)
            rule->transliterate(s);
        std::string latin;
        s.toUTF8String(latin);
        if (!rule || latin == run) {
            made.text = run;
            made.noRule = characters;
            return made;
        }
        made.transliterated = characters;
        const unsigned char *in = reinterpret_cast<const unsigned char *>(latin.data());
        for (size_t i = 0, n; i < latin.size(); i += n) {
            const long x = next_scalar(in + i, latin.size() - i, &n);
            if (writable(x)) {
                made.text.append(latin, i, n);
                continue;
            }
            const std::string &form = form_of(x, in_ipa_blocks(x));
            if (form != "\xFF") {
                made.text += form;
            } else if (u_charType((UChar32)x) != U_NON_SPACING_MARK) {
                made.text.append(latin, i, n);
                made.noRule++;
            }
        }
        return made;
    }


    // The one character that c composed with base (one character) is, when
    // it can be written; "" otherwise. Each pair is composed once.
    const std::string &composed(std::string_view base, long c)
    {
        uint64_t key = (uint64_t)c << 35 | (uint64_t)base.size() << 32;
        for (size_t k = 0; k < base.size() && k < 4; k++)
            key |= (uint64_t)(unsigned char)base[k] << (8 * k);
        auto it = compositions.find(key);
        if (it == compositions.end())
            it = compositions.emplace(key, compose(base, c)).first;
        return it->second;
    }

    std::string compose(std::string_view base, long c)
    {
        if (!nfc || base.empty())
            return {};
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(base.data(), (int32_t)base.size()));
        s.append((UChar32)c);
        icu::UnicodeString n = nfc->normalize(s, status);
        if (U_FAILURE(status) || n.countChar32() != 1)
            return {};
        std::string out;
        n.toUTF8String(out);
        return all_writable(out) ? out : std::string();
    }
};

// Whether form, from Rules::form_of, is one.
bool has_form(const std::string &form) { return !(form.size() == 1 && form[0] == '\xFF'); }

Rules &rules()
{
    static Rules instance;
    return instance;
}

#endif

} // namespace

extern "C" int translit_available(void)
{
#ifdef YRDIC_HAVE_ICU
    // ß is one of the letters Latin-ASCII changes, when the build's ICU had it.
    return translit_form(kLatinAscii, 0xDF) != nullptr;
#else
    return 0;
#endif
}

namespace {

// Where the run of the length bytes at in around at ends (the first
// character that ends a run, or length), and whether the run holds a
// character of the IPA blocks. When it holds one at or before at, the end
// given is the next ASCII character that ends a run, and *checked is false:
// an ill-formed byte before it, which ends the run sooner, is left to the
// caller to meet (first_ill_formed).
size_t run_end(const unsigned char *in, size_t length, size_t at, bool *ipaRun, bool *checked)
{
    // Back to the run's start; the characters passed, when each is
    // well-formed and ends where the one after it begins, are those that
    // the scan forward would meet, and it starts at at.
    const unsigned char *kind = kByteKinds.of;
    size_t start = at, m;
    bool clean = true, ipa = false;
    while (start > 0) {
        if (kind[in[start - 1]] == 0) {
            start--;
            continue;
        }
        if (kind[in[start - 1]] == 1)
            break;
        size_t back = start - 1;
        while (back > 0 && (in[back] & 0xC0) == 0x80)
            back--;
        const long x = next_scalar(in + back, length - back, &m);
        if (ends_run(x))
            break;
        clean = clean && back + m == start;
        ipa = ipa || in_ipa_blocks(x);
        start = back;
    }
    *checked = true;
    if (clean && (ipa || in_ipa_blocks(next_scalar(in + at, length - at, &m)))) {
        size_t k = at;
        while (k < length && kind[in[k]] != 1)
            k++;
        *ipaRun = true;
        *checked = false;
        return k;
    }
    size_t k = clean ? at : start;
    ipa = clean && ipa;
    while (k < length) {
        if (kind[in[k]] == 0) {
            k++;
            continue;
        }
        if (kind[in[k]] == 1)
            break;
        const long x = next_scalar(in + k, length - k, &m);
        if (x < 0)
            break;
        ipa = ipa || in_ipa_blocks(x);
        k += m;
    }
    *ipaRun = ipa;
    return k;
}

#ifdef YRDIC_HAVE_ICU
// The offset of the first ill-formed sequence of in (length bytes) from
// from, a character's start, to to; to when there is none.
size_t first_ill_formed(const unsigned char *in, size_t length, size_t from, size_t to)
{
    for (size_t m; from < to; from += m) {
        m = 1;
        if (in[from] >= 0x80 && next_scalar(in + from, length - from, &m) < 0)
            return from;
    }
    return to;
}
#endif

// Writes text, transliterated, to out (Utf8Out or Cp932Out); c receives
// the counts and unwritable, when not null, the characters that code page
// 932 cannot write.
template <class Out>
void transliterate(std::string_view text, Out &out, TranslitCounts &c, std::vector<char32_t> *unwritable)
{
    if (unwritable)
        unwritable->clear();
    c = {0, 0};
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text.data());
    size_t n;
    size_t i = out.copy_writable(in, text.size(), 0, &n);
    if (i == text.size())
        return;
#ifdef YRDIC_HAVE_ICU
    Rules &r = rules();
    std::lock_guard<std::mutex> hold(r.lock);
#endif
    // Whether the run around i holds a character of the IPA blocks: found
    // once per run, at its first character that needs a rule (one never ends
    // a run: those are ASCII).
    size_t runEnd = 0, written = 0;
    bool ipaRun = false, runChecked = true;
#ifdef YRDIC_HAVE_ICU
    if (unwritable)
        r.start_call();
#endif
    if (unwritable)
        unwritable->reserve(16);
    // A character that code page 932 cannot write, into unwritable once.
    auto hand_back = [&](long x) {
#ifdef YRDIC_HAVE_ICU
        r.hand_back(x, *unwritable);
#else
        if (std::find(unwritable->begin(), unwritable->end(), (char32_t)x) == unwritable->end())
            unwritable->push_back((char32_t)x);
#endif
    };
#ifdef YRDIC_HAVE_ICU
    // The characters of in from from to to that code page 932 cannot write,
    // into unwritable (the romanized runs, which only ICU's builds have).
    auto note_unwritable = [&](size_t from, size_t to) {
        for (size_t k = from, m; unwritable && k < to; k += m) {
            const long x = next_scalar(in + k, text.size() - k, &m);
            if (x >= 0 && !writable(x))
                hand_back(x);
        }
    };
#endif
    for (; i < text.size(); i = out.copy_writable(in, text.size(), written, &n)) {
        const size_t at = i, length = n;
        const long ch = next_scalar(in + at, text.size() - at, &n);
        if (at >= runEnd)
            runEnd = run_end(in, text.size(), at, &ipaRun, &runChecked);
        written = at + length;
        if (unwritable)
            hand_back(ch);
#ifdef YRDIC_HAVE_ICU
        if (r.plan_of(ch, ipaRun)) {
            // This character and the rest of the run at once while its
            // characters are written as they are or by a plan (a
            // pronunciation's letters and signs).
            // (A run cut short by an ill-formed byte before it may end
            // before the character.)
            const size_t end = std::max(runEnd, at + length);
            char *o = out.reserve((end - at) * (kPlanBytes / 2));
            const unsigned char *lastAt = nullptr;
            size_t lastLength = 0;
            const Plan *lastPlan = nullptr;
            for (written = at; written < end; written += n) {
                // ASCII is the same in both outputs.
                if (in[written] < 0x80) {
                    for (; written < end && in[written] < 0x80; written++)
                        *o++ = (char)in[written];
                    lastAt = in + written - 1;
                    lastLength = 1;
                    n = 0;
                    continue;
                }
                const long x = next_scalar(in + written, text.size() - written, &n);
                if (x < 0) {
                    runEnd = written;
                    break;
                }
                if (const unsigned code = x <= 0xFFFF ? cp932_encode[cp932_encode_page[x >> 8]][x & 0xFF] : 0) {
                    o = Out::write(o, in + written, n, code);
                    lastAt = in + written;
                    lastLength = n;
                    continue;
                }
                const Plan *plan = r.plan_of(x, ipaRun);
                if (!plan)
                    break;
                if (unwritable)
                    hand_back(x);
                o = Out::write(o, *plan);
                if (plan->lastLength) {
                    lastAt = nullptr;
                    lastPlan = plan;
                }
                c.transliterated++;
            }
            out.commit(o, lastAt, lastLength, lastPlan);
            if (!runChecked)
                runEnd = first_ill_formed(in, text.size(), written, runEnd);
            runChecked = true;
            continue;
        }
        if (!runChecked)
            runEnd = first_ill_formed(in, text.size(), at, runEnd);
        runChecked = true;
        if (const UScriptCode script = r.romanized_script_of(ch); script != USCRIPT_INVALID_CODE) {
            written = Rules::run_end(in, text.size(), written, script);
            note_unwritable(at + length, written);
            const Rules::Romanized &run = r.romanized_run(text.substr(at, written - at));
            out.put(run.text);
            c.transliterated += run.transliterated;
            c.noRule += run.noRule;
            continue;
        }
        if (r.is_mark(ch)) {
            const std::string &one = r.composed(out.last_char(), ch);
            if (!one.empty()) {
                out.replace_last(one);
                c.transliterated++;
                continue;
            }
            if (ipaRun) {
                const std::string &form = r.form_of(ch, true);
                if (has_form(form))
                    out.put(form);
            }
            c.transliterated++;
            continue;
        }
        const std::string &form = r.form_of(ch, ipaRun || in_ipa_blocks(ch));
        if (has_form(form)) {
            out.put(form);
            c.transliterated++;
            continue;
        }
        // Han characters are left to the rules above: a reading in Latin
        // letters would not be the one a Japanese reader types.
        if (u_getIntPropertyValue((UChar32)ch, UCHAR_SCRIPT) != USCRIPT_HAN) {
            size_t end = at + length, count = 1, m;
            for (long x; end < text.size(); end += m, count++) {
                x = next_scalar(in + end, text.size() - end, &m);
                if (x < 0 || writable(x) || u_getIntPropertyValue((UChar32)x, UCHAR_SCRIPT) == USCRIPT_HAN ||
                    (u_charType((UChar32)x) != U_NON_SPACING_MARK && u_charType((UChar32)x) != U_COMBINING_SPACING_MARK &&
                     has_form(r.form_of(x, ipaRun || in_ipa_blocks(x)))))
                    break;
            }
            std::string latin = r.in_latin(text.substr(at, end - at));
            if (!latin.empty()) {
                out.put(latin);
                c.transliterated += count;
                note_unwritable(at + length, end);
                written = end;
                continue;
            }
        }
#endif
        out.put(text.substr(at, length));
        c.noRule++;
    }
}

} // namespace

std::string transliterated_for_cp932(std::string_view text, TranslitCounts *counts, std::vector<char32_t> *unwritable)
{
    TranslitCounts c;
    Utf8Out out;
    out.text.reserve(text.size() + 16);
    transliterate(text, out, c, unwritable);
    if (counts)
        *counts = c;
    return std::move(out.text);
}

void transliterated_to_cp932(std::string_view text, Cp932Text &result)
{
    result.text.clear();
    result.unmappable = 0;
    result.unmapped.clear();
    Cp932Out out(result.text, result.unmappable, result.unmapped, text.size());
    transliterate(text, out, result.counts, &result.unwritable);
    out.finish();
}

extern "C" size_t translit_writable_span(const char *in, size_t length)
{
    size_t n;
    return next_unwritable(reinterpret_cast<const unsigned char *>(in), length, 0, &n);
}

extern "C" size_t translit_for_cp932(const char *in, size_t length, char *out, size_t size, TranslitCounts *counts)
{
    std::string result = transliterated_for_cp932(std::string_view(in, length), counts);
    if (size) {
        size_t keep = result.size() < size ? result.size() : size - 1;
        // Whole characters only.
        while (keep > 0 && keep < result.size() && ((unsigned char)result[keep] & 0xC0) == 0x80)
            keep--;
        memcpy(out, result.data(), keep);
        out[keep] = 0;
    }
    return result.size();
}
