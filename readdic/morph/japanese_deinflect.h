/*
 * Japanese conjugations undone: the dictionary forms that a conjugated verb
 * or adjective may come from (食べられなかった -> 食べる, 行きました -> 行く,
 * 高かった -> 高い), by the rule table of japanese_rules.txt. Each form is
 * only a guess until a dictionary has it as a headword.
 */
#ifndef YRDIC_JAPANESE_DEINFLECT_H
#define YRDIC_JAPANESE_DEINFLECT_H

#include "yrdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The word classes of the rules (the bits of japanese_rules.txt's names). */
enum {
    DIC_CLASS_V1 = 1,     /* ichidan verb */
    DIC_CLASS_V5 = 2,     /* godan verb */
    DIC_CLASS_VK = 4,     /* 来る */
    DIC_CLASS_VS = 8,     /* する */
    DIC_CLASS_ADJ = 16,   /* い-adjective (and the ない and たい forms) */
    DIC_CLASS_MASU = 32,  /* a ます form */
    DIC_CLASS_TE = 64,    /* a て form */
    DIC_CLASS_TA = 128,   /* a past form */
    DIC_CLASS_VSN = 256,  /* a noun that takes する */
    DIC_CLASS_PLAIN = 1024,
    /* The classes whose forms a dictionary lists. */
    DIC_CLASS_DICTIONARY = DIC_CLASS_V1 | DIC_CLASS_V5 | DIC_CLASS_VK | DIC_CLASS_VS |
                           DIC_CLASS_ADJ | DIC_CLASS_VSN
};

enum { DIC_DICTIONARY_FORMS_MAX = 32, DIC_RULE_CHAIN = 64 };

/* One dictionary form that text may come from. */
typedef struct DicDictionaryForm {
    char form[YRDIC_WORD_MAX + 1];   /* Shift-JIS */
    char rules[DIC_RULE_CHAIN];      /* the conjugations undone, the innermost first,
                                        joined by "+": "られる+ない+かった" */
    unsigned wordClass;              /* one DIC_CLASS_* bit of DIC_CLASS_DICTIONARY */
} DicDictionaryForm;

/* The dictionary forms that text (Shift-JIS, at most YRDIC_WORD_MAX bytes)
 * may come from, into forms (at most max): the rules of the table undone
 * one after another, in the table's order, breadth first (a form of fewer
 * rules comes first), each form once, the text itself left out. A rule
 * applies where text ends in its from on a character boundary, and the
 * text's class (every class for the text as given) is one of its inputs.
 * Returns the count. */
int japanese_dictionary_forms(const char *text, DicDictionaryForm *forms, int max);

#ifdef __cplusplus
}
#endif

#endif
