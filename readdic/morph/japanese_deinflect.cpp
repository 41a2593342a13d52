// Japanese conjugations undone by the rule table.
#include <string.h>

#include "japanese_deinflect.h"
#include "morph_tables.h"
#include "wstr.h"

namespace {

/* The forms met on the way, dictionary forms or not; a chain of rules is
 * at most a few long, so the breadth-first walk is bounded by this. */
enum { WALK_MAX = 96, DEPTH_MAX = 7 };

struct Step {
    char form[YRDIC_WORD_MAX + 1];
    char rules[DIC_RULE_CHAIN];
    unsigned wordClass;
    int depth;
};

int ends_on_boundary(const char *text, size_t length, const DicConjugationRule &rule)
{
    size_t from = (size_t)rule.fromLength;
    return length >= from && memcmp(text + length - from, rule.from, from) == 0 &&
           sjis_byte_part(text, (int)(length - from)) == 1;
}

/* No verb or adjective ends in a small っ and one more kana (行っる, なかっる:
 * the past rules of other verb classes applied to a godan's った); a て
 * form on the way may (持って). */
int impossible_form(const char *form, size_t length)
{
    return length >= 4 && memcmp(form + length - 4, "\x82\xC1", 2) == 0 && sjis_byte_part(form, (int)(length - 4)) == 1 &&
           is_sjis_lead((unsigned char)form[length - 2]);
}

/* rules = name, then "+" and the chain so far (the innermost rule comes first). */
int chain(char *out, const char *name, const char *rest)
{
    size_t a = strlen(name), b = strlen(rest);
    if (a + (b ? b + 1 : 0) >= DIC_RULE_CHAIN)
        return 0;
    memcpy(out, name, a);
    if (b) {
        out[a] = '+';
        memcpy(out + a + 1, rest, b + 1);
    } else {
        out[a] = '\0';
    }
    return 1;
}

} // namespace

extern "C" int japanese_dictionary_forms(const char *text, DicDictionaryForm *forms, int max)
{
    static_assert(sizeof(Step) < 512, "the walk lives on the stack");
    Step walk[WALK_MAX];
    size_t length = strlen(text);
    if (length == 0 || length > YRDIC_WORD_MAX || max <= 0)
        return 0;
    memcpy(walk[0].form, text, length + 1);
    walk[0].rules[0] = '\0';
    walk[0].wordClass = 0xFFFFu;
    walk[0].depth = 0;
    int steps = 1, count = 0;
    for (int at = 0; at < steps && count < max; at++) {
        const Step current = walk[at];
        if (current.depth >= DEPTH_MAX)
            continue;
        size_t currentLength = strlen(current.form);
        for (int r = 0; r < dic_conjugation_rule_count && steps < WALK_MAX; r++) {
            const DicConjugationRule &rule = dic_conjugation_rules[r];
            if (!(rule.inputs & current.wordClass) || !ends_on_boundary(current.form, currentLength, rule))
                continue;
            size_t kept = currentLength - (size_t)rule.fromLength;
            if (kept + (size_t)rule.toLength == 0 || kept + (size_t)rule.toLength > YRDIC_WORD_MAX)
                continue;
            Step &next = walk[steps];
            memcpy(next.form, current.form, kept);
            memcpy(next.form + kept, rule.to, (size_t)rule.toLength + 1);
            if ((rule.output & DIC_CLASS_DICTIONARY) && impossible_form(next.form, kept + (size_t)rule.toLength))
                continue;
            next.wordClass = rule.output;
            next.depth = current.depth + 1;
            if (!chain(next.rules, rule.name, current.rules))
                continue;
            int seen = strcmp(next.form, text) == 0;
            for (int i = 1; i < steps && !seen; i++)
                seen = walk[i].wordClass == next.wordClass && strcmp(walk[i].form, next.form) == 0;
            if (seen)
                continue;
            steps++;
            if (!(next.wordClass & DIC_CLASS_DICTIONARY))
                continue;
            int listed = 0;
            for (int i = 0; i < count && !listed; i++)
                listed = strcmp(forms[i].form, next.form) == 0;
            if (listed || count >= max)
                continue;
            DicDictionaryForm &out = forms[count++];
            memcpy(out.form, next.form, strlen(next.form) + 1);
            memcpy(out.rules, next.rules, strlen(next.rules) + 1);
            out.wordClass = next.wordClass;
        }
    }
    return count;
}
