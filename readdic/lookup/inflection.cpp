// English inflection rules, the past-tense redirect and their small string helpers.
#include <string.h>

#include "engine.h"
#include "index_search.h"
#include "inflection.h"
#include "lookup_hook.h"
#include "readdic.h"
#include "wstr.h"

/* "の過去", past tense of. */
static const char redirect_marker[] = "\x82\xCC\x89\xDF\x8B\x8E";

enum { REDIRECT_LIMIT = 100 };

int lookup_candidate(DicLookupCall *call, const DicIndexImage *image, const char *word,
                     const char *following, int mode)
{
    if (call->engine->lookupHook)
        return call->engine->lookupHook(call, image, word, following, mode);
    int stop = 0;
    return search_index(call, image, word, following, mode, &stop);
}

int ends_with(const char *text, const char *suffix)
{
    size_t textLength = strlen(text);
    size_t suffixLength = strlen(suffix);
    if (textLength <= suffixLength)
        return 0;
    return sjis_stricmp(text + textLength - suffixLength, suffix) == 0;
}

void cut_end(char *text, int n)
{
    size_t length = strlen(text);
    if (n >= 0 && (size_t)n < length)
        text[length - n] = '\0';
}

/* Replaces the last n bytes of stem (n less than its length) by ending. */
static void replace_end(char *stem, int n, const char *ending)
{
    cut_end(stem, n);
    strcat(stem, ending);
}

static int look_up(DicLookupCall *call, const DicIndexImage *image, const char *stem, const char *following)
{
    return lookup_candidate(call, image, stem, following, DIC_MODE_MATCH) == DIC_FOUND_ENTRIES;
}

/* The last two bytes of the stem are one byte doubled (case counts). */
static int doubled_end(const char *stem)
{
    size_t length = strlen(stem);
    return length > 2 && stem[length - 1] == stem[length - 2];
}

int lookup_inflections(DicLookupCall *call, const DicIndexImage *image, const char *word, const char *following)
{
    char stem[YRDIC_WORD_MAX + 1];
    // lookup_word never passes a longer word; refusing one keeps the stem buffer safe.
    if (strlen(word) > YRDIC_WORD_MAX)
        return 0;
    strcpy(stem, word);
    int hit = 0;

    if (ends_with(word, "ed") || ends_with(word, "er") || ends_with(word, "est")) {
        cut_end(stem, ends_with(word, "ed") || ends_with(word, "er") ? 2 : 3);
        if (doubled_end(stem)) {
            size_t length = strlen(stem);
            stem[length - 1] = '\0';
            if (look_up(call, image, stem, following))
                return 1;
            stem[length - 1] = stem[length - 2];
            hit |= look_up(call, image, stem, following);
        } else {
            strcat(stem, "e");
            hit |= look_up(call, image, stem, following);
            cut_end(stem, 1);
            hit |= look_up(call, image, stem, following);
            if (ends_with(stem, "i")) {
                replace_end(stem, 1, "y");
                hit |= look_up(call, image, stem, following);
            }
        }
    } else if (ends_with(word, "s")) {
        cut_end(stem, 1);
        hit |= look_up(call, image, stem, following);
        if (ends_with(stem, "ve")) {
            replace_end(stem, 2, "fe");
            hit |= look_up(call, image, stem, following);
            replace_end(stem, 2, "f");
            hit |= look_up(call, image, stem, following);
        } else if (ends_with(stem, "e")) {
            cut_end(stem, 1);
            hit |= look_up(call, image, stem, following);
            if (ends_with(stem, "i")) {
                replace_end(stem, 1, "y");
                hit |= look_up(call, image, stem, following);
            }
        }
    } else if (ends_with(word, "ing")) {
        cut_end(stem, 3);
        if (doubled_end(stem)) {
            hit |= look_up(call, image, stem, following);
            cut_end(stem, 1);
            hit |= look_up(call, image, stem, following);
        } else {
            strcat(stem, "e");
            hit |= look_up(call, image, stem, following);
            cut_end(stem, 1);
            hit |= look_up(call, image, stem, following);
            if (ends_with(stem, "y")) {
                replace_end(stem, 1, "ie");
                hit |= look_up(call, image, stem, following);
            }
        }
    }
    return hit;
}

int extract_redirect(const char *text, char *redirectWord)
{
    const char *marker = strstr(text, redirect_marker);
    if (!marker)
        return 0;
    const char *letterEnd = marker;
    while (letterEnd > text && letterEnd[-1] == ' ')
        letterEnd--;
    const char *start = letterEnd;
    while (start > text && is_ascii_letter((unsigned char)start[-1]))
        start--;
    if (start < letterEnd && sjis_byte_part(text, (int)(start - text)) == 2)
        start++;
    if (start == marker || marker - start >= REDIRECT_LIMIT)
        return 0;
    // Spaces between the word and the marker are not part of the word.
    if (start == letterEnd)
        return 0;
    memcpy(redirectWord, start, letterEnd - start);
    redirectWord[letterEnd - start] = '\0';
    return 1;
}
