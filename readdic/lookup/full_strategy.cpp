// The programs' strategy for one dictionary: the word, its base forms as
// whole headwords, the past-tense redirect, and the parts of the word.
#include <string.h>

#include "complete_search.h"
#include "engine.h"
#include "english_lemma.h"
#include "full_strategy.h"
#include "inflection.h"
#include "japanese_deinflect.h"
#include "lookup_hook.h"
#include "readdic.h"
#include "wstr.h"

namespace {

enum { FALLBACK_MAX_ENTRIES = 50, TRIED_MAX = 64, PARTS_MAX = 4 };

/* One call: the dictionary, and the forms looked up so far. */
struct Call {
    DicLookupCall *call;
    const DicIndexImage *image;
    const char *following;
    int caseless;    /* types E, S and T compare headwords with ASCII case ignored */
    int firstRecord; /* this dictionary's first record */
    int phrases;     /* matchPhrases: phrase headwords match the following text */
    int tried;
    char triedForms[TRIED_MAX][YRDIC_WORD_MAX + 1];
};

void copy_word(char *dest, const char *word)
{
    size_t length = 0;
    while (length <= YRDIC_WORD_MAX && word[length])
        length++;
    if (length > YRDIC_WORD_MAX) {
        length = YRDIC_WORD_MAX;
        if (sjis_byte_part(word, YRDIC_WORD_MAX) == 2)
            length--;
    }
    memcpy(dest, word, length);
    dest[length] = '\0';
}

int same_form(const Call &c, const char *a, const char *b)
{
    return c.caseless ? sjis_stricmp(a, b) == 0 : strcmp(a, b) == 0;
}

/* Marks the records from number from on as reached by reach. */
void mark_reached(yrdic_engine *engine, int from, int reach)
{
    for (int i = from; i < engine->recordCount; i++)
        engine->records[i].reached = reach;
}

/* Whether form was looked up already in this call; if not, it is noted. */
int tried_before(Call &c, const char *form)
{
    for (int i = 0; i < c.tried; i++)
        if (same_form(c, c.triedForms[i], form))
            return 1;
    if (c.tried < TRIED_MAX)
        copy_word(c.triedForms[c.tried++], form); // a longer form is kept cut, and so tried again
    return 0;
}

/* One look-up through the strategy's scan, which also matches the phrases
 * that begin with form (matchPhrases) and, for Japanese text, the
 * headwords it begins with; its records say reach and rule. */
void scan_form(Call &c, const char *form, int reach, const char *rule)
{
    yrdic_engine *engine = c.call->engine;
    engine->recordReach = reach;
    engine->recordRule = rule;
    lookup_candidate(c.call, c.image, form, c.following, DIC_MODE_MATCH);
    engine->recordReach = YRDIC_BY_WORD;
    engine->recordRule = "";
}

/* The room left for records of this dictionary within maxEntries. */
int room(const DicLookupCall *call, int firstRecord)
{
    int left = call->maxEntries - (call->engine->recordCount - firstRecord);
    return left > 0 ? left : 0;
}

/* The entries whose headword is form as a whole (exact_search), those
 * found already left out, within maxEntries; they say reach and rule. */
void exact_form(Call &c, const char *form, int reach, const char *rule)
{
    yrdic_engine *engine = c.call->engine;
    int from = engine->recordCount;
    engine->recordRule = rule;
    exact_search(c.call, c.image, form, c.firstRecord, room(c.call, c.firstRecord));
    engine->recordRule = "";
    mark_reached(engine, from, reach);
}

/* Looks form up as a whole headword, unless this call has already. With
 * matchPhrases through the scan, for its phrases, and for the word itself
 * (own) then exact_search too, for the entries of its headword that the
 * scan does not compare as such (a field "dog, hound"); else exact_search
 * alone. Its records say reach and rule. 1 when it found entries. */
int try_whole(Call &c, const char *form, int reach, const char *rule, int own)
{
    if (!form[0] || tried_before(c, form))
        return 0;
    yrdic_engine *engine = c.call->engine;
    const int before = engine->recordCount;
    engine->recordKind = reach == YRDIC_BY_REDIRECT ? YRDIC_REDIRECTED : YRDIC_ENTRY;
    if (c.phrases)
        scan_form(c, form, reach, rule);
    if (!c.phrases || own)
        exact_form(c, form, reach, rule);
    engine->recordKind = YRDIC_ENTRY;
    return engine->recordCount > before;
}

int is_english(const char *word)
{
    return !has_japanese(word) && is_ascii_letter((unsigned char)word[0]);
}

/* A base form, in types F and P capitalised first when the word was. */
int try_base(Call &c, const char *word, const DicBaseForm &base)
{
    int found = 0;
    if (!c.caseless && is_ascii_upper((unsigned char)word[0])) {
        char capitalised[YRDIC_WORD_MAX + 1];
        strcpy(capitalised, base.form);
        capitalised[0] = (char)ascii_upper((unsigned char)capitalised[0]);
        found = try_whole(c, capitalised, YRDIC_BY_BASE_FORM, base.rule, 0);
    }
    return try_whole(c, base.form, YRDIC_BY_BASE_FORM, base.rule, 0) | found;
}

/* The past-tense reference ("goの過去") in the definitions of the records
 * from number from on. */
int find_redirect(const yrdic_engine *engine, int from, char *redirectWord)
{
    for (int i = from; i < engine->recordCount; i++)
        if (extract_redirect(engine->records[i].definition, redirectWord))
            return 1;
    return 0;
}

/* Steps 1 and 2 for one word; reach and rule are those of the word itself. */
int look_up_forms(Call &c, const char *word, int inflect, int reach, const char *rule)
{
    const int wordRecords = c.call->engine->recordCount;
    if (has_japanese(word)) {
        tried_before(c, word);
        int found = lookup_japanese_forms(c.call, c.image, word, inflect, reach, rule, c.firstRecord) > 0;
        // Text that is no word and no form of one: the headwords it begins with.
        if (!found) {
            const int before = c.call->engine->recordCount;
            scan_form(c, word, reach, rule);
            found = c.call->engine->recordCount > before;
        }
        return found;
    }

    int found = try_whole(c, word, reach, rule, 1);
    if (!c.caseless && is_ascii_letter((unsigned char)word[0])) {
        char variant[YRDIC_WORD_MAX + 1];
        strcpy(variant, word);
        if (strcmp(sjis_strlwr(variant), word) != 0)
            found |= try_whole(c, variant, YRDIC_BY_CASE, "", 0);
        strcpy(variant, word);
        variant[0] = (char)ascii_upper((unsigned char)variant[0]);
        if (strcmp(variant, word) != 0)
            found |= try_whole(c, variant, YRDIC_BY_CASE, "", 0);
    }
    if (!inflect || !is_english(word))
        return found;

    // The dictionary's own reference names a base form as well as WordNet
    // would; its entries come as reached through it, after the others.
    char redirectWord[YRDIC_WORD_MAX + 1];
    c.call->redirect = find_redirect(c.call->engine, wordRecords, redirectWord);
    DicBaseForm bases[DIC_BASE_FORMS_MAX];
    int count = english_base_forms(word, bases, DIC_BASE_FORMS_MAX);
    int baseFound = 0;
    // The forms WordNet knows best always; the others only while nothing is found.
    for (int pass = DIC_LEMMA_TAGGED; pass >= 0; pass--)
        for (int i = 0; i < count && (pass == DIC_LEMMA_TAGGED || (!found && !baseFound)); i++)
            if (bases[i].listed == pass && !(c.call->redirect && same_form(c, bases[i].form, redirectWord)))
                baseFound |= try_base(c, word, bases[i]);
    found |= baseFound;
    if (c.call->redirect)
        found |= try_whole(c, redirectWord, YRDIC_BY_REDIRECT, "", 0);
    return found;
}

/* The parts of a possessive, a contraction or a hyphenated word, with the
 * rule that made them; 0 when the word has none. */
struct Parts {
    int count;
    char part[PARTS_MAX][YRDIC_WORD_MAX + 1];
    const char *rule;
};

int ends_in(const char *word, size_t length, const char *ending)
{
    size_t n = strlen(ending);
    return length > n && sjis_stricmp(word + length - n, ending) == 0;
}

void add_part(Parts &p, const char *text, size_t length)
{
    if (p.count < PARTS_MAX && length > 0 && length <= YRDIC_WORD_MAX) {
        memcpy(p.part[p.count], text, length);
        p.part[p.count++][length] = '\0';
    }
}

void add_word(Parts &p, const char *text)
{
    add_part(p, text, strlen(text));
}

int is_one_of(const char *word, size_t length, const char *const *words)
{
    for (; *words; words++)
        if (strlen(*words) == length && sjis_strnicmp(word, *words, length) == 0)
            return 1;
    return 0;
}

/* English contractions: the ending, the word it stands for and the rule. */
const struct Contraction {
    const char *ending;
    const char *expanded;
} contractions[] = {
    {"n't", "not"}, {"'re", "are"}, {"'ve", "have"}, {"'ll", "will"}, {"'m", "am"}, {"'d", "would"},
};

Parts parts_of(const char *word)
{
    static const char *const beforeIs[] = {"he", "she", "it", "that", "what", "there", "here", "who",
                                           "where", "how", nullptr};
    static const char *const irregularNot[][2] = {{"wo", "will"}, {"ca", "can"}, {"sha", "shall"},
                                                  {"ai", "be"}};
    Parts p = {};
    size_t length = strlen(word);
    if (!is_english(word))
        return p;
    const char *apostrophe = strchr(word, '\'');
    if (apostrophe) {
        for (const Contraction &k : contractions) {
            if (!ends_in(word, length, k.ending))
                continue;
            size_t stem = length - strlen(k.ending);
            p.rule = k.ending;
            const char *replaced = nullptr;
            for (const auto &n : irregularNot)
                if (strcmp(k.ending, "n't") == 0 && strlen(n[0]) == stem && sjis_strnicmp(word, n[0], stem) == 0)
                    replaced = n[1];
            if (replaced)
                add_word(p, replaced);
            else
                add_part(p, word, stem);
            add_word(p, k.expanded);
            return p;
        }
        if (ends_in(word, length, "'s")) {
            p.rule = "'s";
            add_part(p, word, length - 2);
            if (is_one_of(word, length - 2, beforeIs))
                add_word(p, "is");
            else if (length - 2 == 3 && sjis_strnicmp(word, "let", 3) == 0)
                add_word(p, "us");
            return p;
        }
        if (ends_in(word, length, "s'") && apostrophe == word + length - 1) {
            p.rule = "'";
            add_part(p, word, length - 1);
            return p;
        }
        p.rule = "'";
        add_part(p, word, (size_t)(apostrophe - word));
        return p;
    }
    const char *hyphen = strchr(word, '-');
    if (hyphen && hyphen > word && word[length - 1] != '-') {
        p.rule = "-";
        const char *start = word;
        for (const char *at = word;; at++) {
            if (*at == '-' || !*at) {
                add_part(p, start, (size_t)(at - start));
                if (!*at)
                    break;
                start = at + 1;
            }
        }
    }
    return p;
}

/* An English word typeset with right single quotation marks (don’t,
 * children’s: 0x81 0x66) has them made apostrophes, as dictionaries write
 * it; text with any other double-byte character is left as it is. */
void plain_apostrophes(char *word)
{
    int quotes = 0;
    for (const unsigned char *p = (const unsigned char *)word; *p; p++) {
        if (p[0] == 0x81 && p[1] == 0x66) {
            quotes++;
            p++;
        } else if (*p >= 0x80) {
            return;
        }
    }
    if (!quotes || !is_ascii_letter((unsigned char)word[0]))
        return;
    char *out = word;
    for (const char *p = word; *p; p++) {
        if ((unsigned char)p[0] == 0x81 && (unsigned char)p[1] == 0x66) {
            *out++ = '\'';
            p++;
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
}

} // namespace

extern "C" int lookup_japanese_forms(DicLookupCall *call, const DicIndexImage *image, const char *text, int inflect,
                                     int reach, const char *rule, int known)
{
    yrdic_engine *engine = call->engine;
    const int before = engine->recordCount;
    int from = before;
    engine->recordRule = rule;
    exact_search(call, image, text, known, room(call, known));
    mark_reached(engine, from, reach);
    if (inflect && has_japanese(text)) {
        DicDictionaryForm forms[DIC_DICTIONARY_FORMS_MAX];
        int count = japanese_dictionary_forms(text, forms, DIC_DICTIONARY_FORMS_MAX);
        for (int i = 0; i < count; i++) {
            from = engine->recordCount;
            engine->recordRule = forms[i].rules;
            exact_search(call, image, forms[i].form, known, room(call, known));
            mark_reached(engine, from, YRDIC_BY_BASE_FORM);
        }
    }
    engine->recordRule = "";
    return engine->recordCount - before;
}

extern "C" void lookup_word_full(DicLookupCall *call, const DicIndexImage *image, int inflect, const char *word,
                                 const char *following, int prefixFallback)
{
    yrdic_engine *engine = call->engine;
    call->redirect = 0;
    call->entryCount = 0;
    if (!image || !call->resultText)
        return;
    static_assert(sizeof(Call) < 16384, "the call's forms live on the stack");
    Call c;
    c.call = call;
    c.image = image;
    c.following = following;
    c.caseless = image->header.dictType != 'F' && image->header.dictType != 'P';
    c.firstRecord = engine->recordCount;
    c.phrases = call->activeSettings.matchPhrases;
    c.tried = 0;
    char passWord[YRDIC_WORD_MAX + 1];
    copy_word(passWord, word);
    plain_apostrophes(passWord);

    // A dictionary may write the quotation mark itself (jus d’orange): the
    // headword as typed comes first.
    int found = strcmp(passWord, word) != 0 && try_whole(c, word, YRDIC_BY_WORD, "", 1);
    found |= look_up_forms(c, passWord, inflect, YRDIC_BY_WORD, "");
    if (!found) {
        char trimmed[YRDIC_WORD_MAX + 1];
        strcpy(trimmed, passWord);
        size_t length = strlen(trimmed);
        while (length > 1 && trimmed[length - 1] == '.')
            trimmed[--length] = '\0';
        if (strcmp(trimmed, passWord) != 0)
            found = look_up_forms(c, trimmed, inflect, YRDIC_BY_TRIM, ".");
        Parts parts = parts_of(trimmed);
        for (int i = 0; i < parts.count; i++)
            found |= look_up_forms(c, parts.part[i], inflect, YRDIC_BY_TRIM, parts.rule);
    }
    if (!found && prefixFallback) {
        if (call->maxEntries > FALLBACK_MAX_ENTRIES)
            call->maxEntries = FALLBACK_MAX_ENTRIES;
        if (lookup_candidate(call, image, passWord, following, DIC_MODE_PREFIX) != DIC_FOUND_ENTRIES &&
            !c.caseless) {
            char lowered[YRDIC_WORD_MAX + 1];
            strcpy(lowered, passWord);
            if (strcmp(sjis_strlwr(lowered), passWord) != 0)
                lookup_candidate(call, image, lowered, following, DIC_MODE_PREFIX);
        }
    }
}
