/* A program built against an installed yrdic: adds the dictionary given
 * (type E; its index is built on the way), looks "went" up in it and prints
 * the records. Succeeds when they are the entry of "went" and the one of
 * "go" that its definition leads to. */
#include <stdio.h>
#include <string.h>

#include <yrdic_engine.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: consumer DICT\n");
        return 2;
    }
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8);
    if (!engine)
        return 1;
    if (yrdic_add(engine, argv[1], 'E', YRDIC_INFLECT | YRDIC_BUILD) != YRDIC_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], yrdic_message(engine));
        yrdic_close(engine);
        return 1;
    }
    yrdic_options options;
    memset(&options, 0, sizeof options);
    const yrdic_record *records;
    int count = 0;
    const int found = yrdic_lookup(engine, "went", &options, &records, &count) == YRDIC_OK;
    for (int i = 0; i < count; i++)
        printf("%s: %s\n", records[i].headword, records[i].definition);
    const int expected = found && count == 2 && records[0].kind == YRDIC_ENTRY &&
                         !strcmp(records[0].headword, "went") &&
                         records[1].kind == YRDIC_REDIRECTED && !strcmp(records[1].headword, "go");
    yrdic_close(engine);
    return expected ? 0 : 1;
}
