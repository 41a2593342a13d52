/* A host's use of yrdic.h, compiled in every language mode a host may use. */
#include "yrdic.h"

static char result[YRDIC_RESULT_MAX];

int look_up(const char *word)
{
    DicSettings settings;
    int (DICAPI *start)(const char *, const char *, int, int, int, int, char *, DicSettings *);
    start = DicStart;
    settings.dictPath[0] = "eiwa.txt";
    settings.enabled[0] = 1;
    settings.inflect[0] = 1;
    return start(word, "", 0, 0, 0, 100, result, &settings);
}
