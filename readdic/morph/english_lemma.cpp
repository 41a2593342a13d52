// English base forms by WordNet's exception lists and detachment rules.
#include <string.h>

#include "english_lemma.h"
#include "morph_tables.h"

namespace {

/* A detachment rule: a word of the part of speech that ends in suffix (and
 * is longer than it) may be its stem with ending put on; doubled: the stem
 * ends in a doubled consonant that the suffix brought (stopped, bigger). */
struct Detachment {
    int part;
    const char *suffix;
    const char *ending;
    int doubled;
    const char *name;
};

/* WordNet's rules, the verbs' first (does: do before doe; the nouns' stems
 * are mostly the verbs' too), then the doubled consonants its exception
 * lists spell out for the words it knows (for the words a dictionary has
 * beyond them). */
const Detachment detachments[] = {
    {DIC_VERB, "s", "", 0, "-s"},        {DIC_VERB, "ies", "y", 0, "-ies+y"},
    {DIC_VERB, "es", "e", 0, "-es+e"},   {DIC_VERB, "es", "", 0, "-es"},
    {DIC_VERB, "ed", "e", 0, "-ed+e"},   {DIC_VERB, "ed", "", 0, "-ed"},
    {DIC_VERB, "ing", "e", 0, "-ing+e"}, {DIC_VERB, "ing", "", 0, "-ing"},
    {DIC_NOUN, "s", "", 0, "-s"},        {DIC_NOUN, "ses", "s", 0, "-ses+s"},
    {DIC_NOUN, "xes", "x", 0, "-xes+x"}, {DIC_NOUN, "zes", "z", 0, "-zes+z"},
    {DIC_NOUN, "ches", "ch", 0, "-ches+ch"}, {DIC_NOUN, "shes", "sh", 0, "-shes+sh"},
    {DIC_NOUN, "men", "man", 0, "-men+man"}, {DIC_NOUN, "ies", "y", 0, "-ies+y"},
    {DIC_ADJ, "er", "", 0, "-er"},       {DIC_ADJ, "est", "", 0, "-est"},
    {DIC_ADJ, "er", "e", 0, "-er+e"},    {DIC_ADJ, "est", "e", 0, "-est+e"},
    {DIC_VERB, "ed", "", 1, "-ed (doubled)"}, {DIC_VERB, "ing", "", 1, "-ing (doubled)"},
    {DIC_ADJ, "er", "", 1, "-er (doubled)"},  {DIC_ADJ, "est", "", 1, "-est (doubled)"},
};

const char *const exception_rule[DIC_PARTS_OF_SPEECH] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};

uint32_t fnv1a(const char *text)
{
    uint32_t hash = 0x811C9DC5u;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        hash = (hash ^ *p) * 0x01000193u;
    return hash;
}

int is_vowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

const char *exception_word(int i)
{
    return dic_wordnet_text + dic_wordnet_exceptions[i].word;
}

/* The first exception line of word (any part), or -1. */
int first_exception(const char *word)
{
    int low = 0, high = dic_wordnet_exception_count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (strcmp(exception_word(middle), word) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low < dic_wordnet_exception_count && strcmp(exception_word(low), word) == 0 ? low : -1;
}

/* The forms gathered so far; a form already there, or the word itself, is not added again. */
struct Gathered {
    const char *word;
    DicBaseForm *forms;
    int max;
    int count;
};

void add_form(Gathered &g, const char *form, size_t length, const char *rule, int listed)
{
    if (g.count >= g.max || length == 0 || length > YRDIC_WORD_MAX)
        return;
    if (strlen(g.word) == length && memcmp(g.word, form, length) == 0)
        return;
    for (int i = 0; i < g.count; i++)
        if (strlen(g.forms[i].form) == length && memcmp(g.forms[i].form, form, length) == 0)
            return;
    DicBaseForm &out = g.forms[g.count++];
    memcpy(out.form, form, length);
    out.form[length] = '\0';
    out.rule = rule;
    out.listed = listed;
}

/* The stem that rule gives for word into stem; 0 when it does not apply. */
int detach(const Detachment &rule, const char *word, size_t length, char *stem)
{
    size_t suffix = strlen(rule.suffix);
    if (length <= suffix || strcmp(word + length - suffix, rule.suffix) != 0)
        return 0;
    size_t kept = length - suffix;
    if (rule.doubled) {
        // "stopped", "bigger": a consonant doubled after a vowel; "ll", "ss" and
        // the like are left, since "called" and "passing" keep theirs.
        if (kept < 3 || word[kept - 1] != word[kept - 2] || is_vowel(word[kept - 1]) ||
            !is_vowel(word[kept - 3]) || strchr("lsfz", word[kept - 1]))
            return 0;
        kept--;
    }
    size_t ending = strlen(rule.ending);
    if (kept + ending > YRDIC_WORD_MAX)
        return 0;
    memcpy(stem, word, kept);
    memcpy(stem + kept, rule.ending, ending + 1);
    return 1;
}

/* The first place of the sorted set whose hash is not below hash. */
size_t lower_bound(const DicLemmaSet &set, uint32_t hash)
{
    size_t low = 0, high = set.count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (set.hashes[middle] < hash)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

extern "C" int wordnet_has_lemma(const char *lemma, int part)
{
    if (part < 0 || part >= DIC_PARTS_OF_SPEECH)
        return 0;
    // The untagged hash and the tagged one stand side by side: one bisection finds both.
    const uint32_t hash = fnv1a(lemma) & ~1u;
    const DicLemmaSet &set = dic_wordnet_lemmas[part];
    int found = 0;
    for (size_t i = lower_bound(set, hash); i < set.count && set.hashes[i] <= (hash | 1u); i++) {
        if (set.hashes[i] == (hash | 1u))
            return DIC_LEMMA_TAGGED;
        found = DIC_LEMMA_LISTED;
    }
    return found;
}

extern "C" int english_base_forms(const char *word, DicBaseForm *forms, int max)
{
    char lowered[YRDIC_WORD_MAX + 1];
    size_t length = strlen(word);
    if (length == 0 || length > YRDIC_WORD_MAX || max <= 0)
        return 0;
    int letters = 0;
    for (size_t i = 0; i <= length; i++) {
        unsigned char c = (unsigned char)word[i];
        if (c >= 0x80)
            return 0;
        letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        lowered[i] = (char)(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
    if (!letters)
        return 0;

    Gathered g = {lowered, forms, max, 0};
    int hasException[DIC_PARTS_OF_SPEECH] = {0, 0, 0, 0};
    int first = first_exception(lowered);
    for (int part = 0; first >= 0 && part < DIC_PARTS_OF_SPEECH; part++) {
        for (int i = first; i < dic_wordnet_exception_count && strcmp(exception_word(i), lowered) == 0; i++) {
            const DicWordNetException &e = dic_wordnet_exceptions[i];
            if (e.part != part)
                continue;
            hasException[part] = 1;
            for (const char *base = dic_wordnet_text + e.bases; *base; base += strlen(base) + 1)
                add_form(g, base, strlen(base), exception_rule[part], DIC_LEMMA_TAGGED);
        }
    }

    // WordNet leaves nouns in "ss" and of two letters or fewer to its lists.
    const int nounRules = length > 2 && !(lowered[length - 1] == 's' && lowered[length - 2] == 's');
    // Each rule's stem is looked up once; the stems come best known first.
    enum { RULES = sizeof detachments / sizeof detachments[0], NO_STEM = -1 };
    int known[RULES];
    char stem[YRDIC_WORD_MAX + 1];
    for (int r = 0; r < RULES; r++) {
        const Detachment &rule = detachments[r];
        known[r] = NO_STEM;
        if (!hasException[rule.part] && !(rule.part == DIC_NOUN && !nounRules) && detach(rule, lowered, length, stem))
            known[r] = wordnet_has_lemma(stem, rule.part);
    }
    for (int listed = DIC_LEMMA_TAGGED; listed >= 0; listed--)
        for (int r = 0; r < RULES; r++)
            if (known[r] == listed && detach(detachments[r], lowered, length, stem))
                add_form(g, stem, strlen(stem), detachments[r].name, listed);
    return g.count;
}
