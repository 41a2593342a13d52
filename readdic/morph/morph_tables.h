/*
 * The data of the base-form modules, written at build time by
 * scripts/gen-morph-tables: WordNet 3.0's exception lists and lemma index,
 * and the Japanese conjugation rules.
 */
#ifndef YRDIC_MORPH_TABLES_H
#define YRDIC_MORPH_TABLES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* WordNet's parts of speech, in the order the tables hold them. */
typedef enum DicPartOfSpeech {
    DIC_NOUN = 0,
    DIC_VERB = 1,
    DIC_ADJ = 2,
    DIC_ADV = 3,
    DIC_PARTS_OF_SPEECH = 4
} DicPartOfSpeech;

/* One line of an exception list: an inflected form and its base forms,
 * at offsets into dic_wordnet_text: the word ended by a NUL, each base by
 * a NUL and the list by an empty one; lower-case ASCII, a space where
 * WordNet writes '_'. Sorted by (word under strcmp, part). */
typedef struct DicWordNetException {
    uint32_t word;
    uint32_t bases;
    uint8_t part; /* DicPartOfSpeech */
} DicWordNetException;

extern const char dic_wordnet_text[];
extern const DicWordNetException dic_wordnet_exceptions[];
extern const int dic_wordnet_exception_count;

/* A part of speech's single-word lemmas as sorted 32-bit FNV-1a hashes,
 * the lowest bit replaced by 1 when WordNet's semantic concordance tagged a
 * sense of the lemma (in that part of speech), else 0. */
typedef struct DicLemmaSet {
    const uint32_t *hashes;
    size_t count;
} DicLemmaSet;

extern const DicLemmaSet dic_wordnet_lemmas[DIC_PARTS_OF_SPEECH];

/* One conjugation rule: text ending in from (Shift-JIS) whose class is one
 * of inputs becomes, with from replaced by to, a form of class output. */
typedef struct DicConjugationRule {
    const char *from;
    const char *to;
    int fromLength;
    int toLength;
    unsigned inputs;
    unsigned output;
    const char *name; /* the conjugation undone, Shift-JIS ("ます", "ない") */
} DicConjugationRule;

extern const DicConjugationRule dic_conjugation_rules[];
extern const int dic_conjugation_rule_count;

#ifdef __cplusplus
}
#endif

#endif
