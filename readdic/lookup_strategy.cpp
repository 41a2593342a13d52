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

/* The word with its first byte upper-cased, looked up for its matching entries. */
static int look_up_capitalised(yrdic_engine *engine, const DicIndexImage *image, const char *word, const char *following)
{
    char candidate[YRDIC_WORD_MAX + 1];
    strcpy(candidate, word);
    candidate[0] = (char)ascii_upper((unsigned char)candidate[0]);
    return lookup_candidate(engine, image, candidate, following, DIC_MODE_MATCH) == DIC_FOUND_ENTRIES;
}

/* The inflections of the (non-empty) word lower-cased from its second byte on. */
static int inflect_capitalised(yrdic_engine *engine, const DicIndexImage *image, const char *word, const char *following)
{
    char candidate[YRDIC_WORD_MAX + 1];
    strcpy(candidate, word);
    sjis_strlwr(candidate + 1);
    return lookup_inflections(engine, image, candidate, following);
}

/* The word that a past-tense entry refers to; its entries are recorded as
 * reached through the redirect. */
static int look_up_redirect(yrdic_engine *engine, const DicIndexImage *image, const char *redirectWord,
                            const char *following)
{
    engine->recordKind = YRDIC_REDIRECTED;
    int found = lookup_candidate(engine, image, redirectWord, following, DIC_MODE_MATCH);
    engine->recordKind = YRDIC_ENTRY;
    return found;
}

/* A word of more than YRDIC_WORD_MAX bytes is looked up as its longest
 * beginning of whole characters that fits in YRDIC_WORD_MAX bytes. */
void lookup_word(yrdic_engine *engine, const DicIndexImage *image, int inflect, const char *word, const char *following,
                 int prefixFallback)
{
    char passWord[YRDIC_WORD_MAX + 1];
    char working[YRDIC_WORD_MAX + 1];
    char redirectWord[YRDIC_WORD_MAX + 1];
    copy_word(passWord, word);

    for (;;) {
        engine->redirect = 0;
        engine->entryCount = 0;
        if (!image || !engine->resultText)
            return;

        strcpy(working, passWord);
        int found = 0;
        int caseVariants = image->header.dictType == 'F' || image->header.dictType == 'P';
        if (has_japanese(passWord) || !is_ascii_letter((unsigned char)passWord[0]))
            caseVariants = inflect = 0;
        const char *passStart = engine->resultText + strlen(engine->resultText);

        if (caseVariants && strcmp(sjis_strlwr(working), passWord) != 0) {
            if (lookup_candidate(engine, image, working, following, DIC_MODE_MATCH) == DIC_FOUND_ENTRIES) {
                found = 1;
                if (inflect && extract_redirect(passStart, redirectWord))
                    engine->redirect = 1;
            }
            if (inflect && !engine->redirect && lookup_inflections(engine, image, working, following))
                found = 1;
        }

        strcpy(working, passWord);
        size_t length = strlen(passWord);
        if (lookup_candidate(engine, image, working, following, DIC_MODE_MATCH) == DIC_FOUND_ENTRIES) {
            if (inflect && !engine->redirect && extract_redirect(passStart, redirectWord))
                engine->redirect = 1;
            if (inflect && !engine->redirect)
                lookup_inflections(engine, image, passWord, following);
            if (caseVariants) {
                if (!lowering_changes(passWord) && length >= 2)
                    look_up_capitalised(engine, image, passWord, following);
                if (inflect && !engine->redirect && !raising_changes(passWord) && length >= 2)
                    inflect_capitalised(engine, image, passWord, following);
            }
            if (engine->redirect)
                look_up_redirect(engine, image, redirectWord, following);
            return;
        }

        if (ends_with(passWord, ".")) {
            cut_end(passWord, 1);
            continue;
        }
        if (inflect && !engine->redirect && lookup_inflections(engine, image, passWord, following))
            return;
        if (caseVariants) {
            if (!lowering_changes(passWord) && look_up_capitalised(engine, image, passWord, following))
                found = 1;
            if (inflect && !raising_changes(passWord) &&
                inflect_capitalised(engine, image, passWord, following))
                found = 1;
        }
        if (engine->redirect &&
            look_up_redirect(engine, image, redirectWord, following) == DIC_FOUND_ENTRIES)
            found = 1;

        char *apostrophe = strchr(passWord, '\'');
        if (!found && apostrophe) {
            *apostrophe = '\0';
            continue;
        }
        if (!found && prefixFallback) {
            if (engine->maxEntries > FALLBACK_MAX_ENTRIES)
                engine->maxEntries = FALLBACK_MAX_ENTRIES;
            if (lookup_candidate(engine, image, passWord, following, DIC_MODE_PREFIX) != DIC_FOUND_ENTRIES && caseVariants) {
                strcpy(working, passWord);
                if (strcmp(sjis_strlwr(working), passWord) != 0)
                    lookup_candidate(engine, image, working, following, DIC_MODE_PREFIX);
            }
        }
        return;
    }
}
