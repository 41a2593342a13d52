/*
 * English base forms by WordNet's morphology: its exception lists
 * (children -> child, went -> go) and its detachment rules per part of
 * speech (dogs -> dog, tried -> try), a rule's stem checked against its
 * lemma index. The data is compiled in (morph_tables.h).
 */
#ifndef YRDIC_ENGLISH_LEMMA_H
#define YRDIC_ENGLISH_LEMMA_H

#include "yrdic.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { DIC_BASE_FORMS_MAX = 16 };

/* How well WordNet knows a base form (DicBaseForm.listed). */
enum {
    DIC_LEMMA_LISTED = 1, /* a lemma of the rule's part of speech that its semantic
                             concordance never tagged (has: ha, species: specie) */
    DIC_LEMMA_TAGGED = 2  /* from an exception list, or a lemma with tagged senses */
};

/* One base form of a word. */
typedef struct DicBaseForm {
    char form[YRDIC_WORD_MAX + 1]; /* lower-case ASCII */
    const char *rule;              /* what gave it: "noun.exc", "-ies+y", "-ed (doubled)" */
    int listed;                    /* DIC_LEMMA_TAGGED, DIC_LEMMA_LISTED, or 0: a stem that
                                      WordNet does not list, which only a dictionary may have */
} DicBaseForm;

/* The base forms of word (ASCII, at most YRDIC_WORD_MAX bytes; any other
 * word has none), ASCII case ignored, into forms (at most max), in this
 * order: the exception lists' bases (noun, verb, adjective, adverb, in each
 * list's order); the stems of the detachment rules (verb, noun, adjective)
 * that WordNet lists with tagged senses in the rule's part of speech; those
 * it lists untagged; then the other stems. A
 * part of speech whose exception list has the word applies no rules, as
 * WordNet's morphy does (noun.exc maps "is" to itself so that no "i" comes
 * of it). The word itself and repeats are left out. Returns the count. */
int english_base_forms(const char *word, DicBaseForm *forms, int max);

/* DIC_LEMMA_TAGGED when lemma (lower-case ASCII, one word) is in WordNet's
 * index of part (DicPartOfSpeech) with a sense tagged in its semantic
 * concordance, DIC_LEMMA_LISTED when it is there untagged, else 0. A hash
 * collision may report a word that is not there. */
int wordnet_has_lemma(const char *lemma, int part);

#ifdef __cplusplus
}
#endif

#endif
