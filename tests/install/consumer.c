/* A program built against an installed yrdic: indexes the dictionary given
 * (type E), looks "went" up in it and prints what it finds. */
#include <stdio.h>
#include <string.h>

#include <yrdic.h>
#include <yrdic_engine.h>

static char result[YRDIC_RESULT_MAX];

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: consumer DICT INDEX\n");
        return 2;
    }
    yrdic_engine *engine = yrdic_open(0);
    if (!engine)
        return 1;
    yrdic_close(engine);

    DicHost quiet;
    memset(&quiet, 0, sizeof quiet);
    DicSetHost(&quiet);
    if (DicMakeIndex(NULL, argv[1], argv[2], 'E') != 1)
        return 1;
    DicSettings settings;
    memset(&settings, 0, sizeof settings);
    settings.dictPath[0] = argv[1];
    settings.inflect[0] = 1;
    settings.enabled[0] = 1;
    if (!DicStart("went", "", 0, 0, 0, 100, result, &settings))
        return 1;
    fputs(result, stdout);
    EndDictionary();
    return strstr(result, "went") ? 0 : 1;
}
