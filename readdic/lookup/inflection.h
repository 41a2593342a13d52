/*
 * English inflection rules, the past-tense redirect and their small string
 * helpers.
 */
#ifndef YRDIC_INFLECTION_H
#define YRDIC_INFLECTION_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Looks up the base forms of word (at most YRDIC_WORD_MAX bytes, else
 * nothing): for -ed, -er, -est, -s and -ing the stems the rules give, in
 * their order. 1 when one of them found entries. */
int lookup_inflections(DicLookupCall *call, const DicIndexImage *image, const char *word,
                       const char *following);

/* Finds "の過去" (past tense of) in text and copies the ASCII word right
 * before it (spaces between them left out) to redirectWord (at least
 * YRDIC_WORD_MAX + 1 bytes). 1 when there is such a word of fewer than 100
 * bytes, else 0. */
int extract_redirect(const char *text, char *redirectWord);

/* 1 when text is longer than suffix and ends with it, ASCII case ignored. */
int ends_with(const char *text, const char *suffix);

/* Cuts the last n bytes off text when n is from 0 to below its length. */
void cut_end(char *text, int n);

#ifdef __cplusplus
}
#endif

#endif
