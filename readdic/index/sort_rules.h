/*
 * The order the index builder checks a dictionary's lines against, and how
 * it finds the headword of a line: what a dictionary must satisfy to be
 * indexed without sort errors, for the builder and for programs that sort or
 * check dictionaries.
 */
#ifndef YRDIC_SORT_RULES_H
#define YRDIC_SORT_RULES_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the sort form headword may follow the sort form previous in a
 * dictionary of type dictType, 0 when the builder logs a sort error.
 * E and S compare ignoring ASCII case (at most 255 bytes), F and P byte by
 * byte; E and F accept any headword that holds a digit; T accepts either
 * order's agreement. An unknown type accepts everything. */
int check_sort_order(int dictType, const char *headword, const char *previous);

/* 1 when the six-byte block key key may follow previousKey (as the index
 * keys of type dictType are ordered), 0 when the builder logs a key error. */
int check_key_order(int dictType, const char *previousKey, const char *key);

/* What the builder makes of one line. */
typedef enum DicLineKind {
    DIC_LINE_ENTRY = 0,  /* a line with a headword */
    DIC_LINE_MARKED = 1, /* E and F: a comment line ("■-", "■" and a digit, "*"): no
                            headword, no sort check, it can begin no block */
    DIC_LINE_BAD = 2     /* E and F: a line without its "■", logged as a bad line; its
                            headword is found and checked all the same */
} DicLineKind;

/* Finds the headword of line (NUL-terminated, without its line end; type P:
 * the first line of a pair) as the builder does: the bytes the block key is
 * made from go to headword (at least strlen(line) + 1 bytes) and the length
 * of their beginning that the sort check compares, the sort form, to
 * *sortLength (0: the line is not checked). For DIC_LINE_MARKED headword is
 * "" and *sortLength 0. An unknown type reads every line as type S does. */
DicLineKind line_headword(int dictType, const char *line, char *headword, int *sortLength);

/* An order of sort forms under which check_sort_order accepts every line
 * that follows its neighbour, and the keys of the blocks rise as
 * check_key_order wants: negative, 0 or positive as a sorts before, with or
 * after b. E, S and T ignore ASCII case, F and P compare byte by byte. */
int compare_sort_forms(int dictType, const char *a, const char *b);

#ifdef __cplusplus
}
#endif

#endif
