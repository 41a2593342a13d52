// Which forms of a word are looked up in one dictionary, and in which order.
#include <string.h>

#include "engine.h"
#include "inflection.h"
#include "lookup_hook.h"
#include "lookup_strategy.h"
#include "readdic.h"
#include "wstr.h"

enum { FALLBACK_MAX_ENTRIES = 50 };

/* Copies word into a buffer of YRDIC_WORD_MAX + 1 bytes. A longer word is
 * cut to its longest beginning of whole characters that fits: a lead byte
 * whose trail byte would fall past the limit is dropped with it. */
static void copy_word(char *dest, const char *word)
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

/* Lower-casing the word would change it: it holds an upper-case ASCII letter. */
static int lowering_changes(const char *word)
{
    char lowered[YRDIC_WORD_MAX + 1];
    strcpy(lowered, word);
    return strcmp(sjis_strlwr(lowered), word) != 0;
}

/* Upper-casing the word would change it: it holds a lower-case ASCII letter. */
static int raising_changes(const char *word)
{
    char raised[YRDIC_WORD_MAX + 1];
    strcpy(raised, word);
    return strcmp(sjis_strupr(raised), word) != 0;
}

/* One look-up whose records are reached as reach (yrdic_reach). */
static int look_up_as(DicLookupCall *call, const DicIndexImage *image, const char *word,
                      const char *following, int mode, int reach)
{
    int outer = call->engine->recordReach;
    call->engine->recordReach = reach;
    int found = lookup_candidate(call, image, word, following, mode);
    call->engine->recordReach = outer;
    return found;
}

/* The base forms of the word; their records are reached through them. */
static int look_up_inflections(DicLookupCall *call, const DicIndexImage *image, const char *word,
                               const char *following)
{
    int outer = call->engine->recordReach;
    call->engine->recordReach = YRDIC_BY_BASE_FORM;
    int found = lookup_inflections(call, image, word, following);
    call->engine->recordReach = outer;
    return found;
}

/* The word with its first byte upper-cased, looked up for its matching entries. */
static int look_up_capitalised(DicLookupCall *call, const DicIndexImage *image, const char *word, const char *following)
{
    char candidate[YRDIC_WORD_MAX + 1];
    strcpy(candidate, word);
    candidate[0] = (char)ascii_upper((unsigned char)candidate[0]);
    return look_up_as(call, image, candidate, following, DIC_MODE_MATCH, YRDIC_BY_CASE) == DIC_FOUND_ENTRIES;
}

/* The inflections of the (non-empty) word lower-cased from its second byte on. */
static int inflect_capitalised(DicLookupCall *call, const DicIndexImage *image, const char *word, const char *following)
{
    char candidate[YRDIC_WORD_MAX + 1];
    strcpy(candidate, word);
    sjis_strlwr(candidate + 1);
    return look_up_inflections(call, image, candidate, following);
}

/* The word that a past-tense entry refers to; its entries are recorded as
 * reached through the redirect. */
static int look_up_redirect(DicLookupCall *call, const DicIndexImage *image, const char *redirectWord,
                            const char *following)
{
    call->engine->recordKind = YRDIC_REDIRECTED;
    int found = look_up_as(call, image, redirectWord, following, DIC_MODE_MATCH, YRDIC_BY_REDIRECT);
    call->engine->recordKind = YRDIC_ENTRY;
    return found;
}

/* The past-tense reference among what the pass found: in DicStart's text
 * from passStart on, or, for whole entries, which have no text while they
 * are gathered, in the definitions of the records from passRecord on. */
static int pass_redirect(const yrdic_engine *engine, const char *passStart, int passRecord,
                         char *redirectWord)
{
    if (engine->mode == YRDIC_CLASSIC)
        return extract_redirect(passStart, redirectWord);
    for (int i = passRecord; i < engine->recordCount; i++)
        if (extract_redirect(engine->records[i].definition, redirectWord))
            return 1;
    return 0;
}

/* A word of more than YRDIC_WORD_MAX bytes is looked up as its longest
 * beginning of whole characters that fits in YRDIC_WORD_MAX bytes. */
void lookup_word(DicLookupCall *call, const DicIndexImage *image, int inflect, const char *word, const char *following,
                 int prefixFallback)
{
    char passWord[YRDIC_WORD_MAX + 1];
    char working[YRDIC_WORD_MAX + 1];
    char redirectWord[YRDIC_WORD_MAX + 1];
    copy_word(passWord, word);
    // The word as given, and after a period or apostrophe pass what is left of it.
    int given = YRDIC_BY_WORD;

    for (;;) {
        call->redirect = 0;
        call->entryCount = 0;
        if (!image || !call->resultText)
            return;

        strcpy(working, passWord);
        int found = 0;
        int caseVariants = image->header.dictType == 'F' || image->header.dictType == 'P';
        if (has_japanese(passWord) || !is_ascii_letter((unsigned char)passWord[0]))
            caseVariants = inflect = 0;
        const char *passStart = call->resultText + strlen(call->resultText);
        const int passRecord = call->engine->recordCount;

        if (caseVariants && strcmp(sjis_strlwr(working), passWord) != 0) {
            if (look_up_as(call, image, working, following, DIC_MODE_MATCH, YRDIC_BY_CASE) == DIC_FOUND_ENTRIES) {
                found = 1;
                if (inflect && pass_redirect(call->engine, passStart, passRecord, redirectWord))
                    call->redirect = 1;
            }
            if (inflect && !call->redirect && look_up_inflections(call, image, working, following))
                found = 1;
        }

        strcpy(working, passWord);
        size_t length = strlen(passWord);
        if (look_up_as(call, image, working, following, DIC_MODE_MATCH, given) == DIC_FOUND_ENTRIES) {
            if (inflect && !call->redirect && pass_redirect(call->engine, passStart, passRecord, redirectWord))
                call->redirect = 1;
            if (inflect && !call->redirect)
                look_up_inflections(call, image, passWord, following);
            if (caseVariants) {
                if (!lowering_changes(passWord) && length >= 2)
                    look_up_capitalised(call, image, passWord, following);
                if (inflect && !call->redirect && !raising_changes(passWord) && length >= 2)
                    inflect_capitalised(call, image, passWord, following);
            }
            if (call->redirect)
                look_up_redirect(call, image, redirectWord, following);
            return;
        }

        if (ends_with(passWord, ".")) {
            cut_end(passWord, 1);
            given = YRDIC_BY_TRIM;
            continue;
        }
        if (inflect && !call->redirect && look_up_inflections(call, image, passWord, following))
            return;
        if (caseVariants) {
            if (!lowering_changes(passWord) && look_up_capitalised(call, image, passWord, following))
                found = 1;
            if (inflect && !raising_changes(passWord) &&
                inflect_capitalised(call, image, passWord, following))
                found = 1;
        }
        if (call->redirect &&
            look_up_redirect(call, image, redirectWord, following) == DIC_FOUND_ENTRIES)
            found = 1;

        char *apostrophe = strchr(passWord, '\'');
        if (!found && apostrophe) {
            *apostrophe = '\0';
            given = YRDIC_BY_TRIM;
            continue;
        }
        if (!found && prefixFallback) {
            if (call->maxEntries > FALLBACK_MAX_ENTRIES)
                call->maxEntries = FALLBACK_MAX_ENTRIES;
            if (look_up_as(call, image, passWord, following, DIC_MODE_PREFIX, given) != DIC_FOUND_ENTRIES && caseVariants) {
                strcpy(working, passWord);
                if (strcmp(sjis_strlwr(working), passWord) != 0)
                    look_up_as(call, image, working, following, DIC_MODE_PREFIX, YRDIC_BY_CASE);
            }
        }
        return;
    }
}
