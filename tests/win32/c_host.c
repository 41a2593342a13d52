/* A host written in C: it includes yrdic.h and links yrdic.dll through its
 * import library, so the calls go through the declared WINAPI prototypes.
 * Prints the version text; the exit status is 0 when every result is right. */
#include <stdio.h>
#include <string.h>

#include "yrdic.h"

int main(void)
{
    char version[YRDIC_VERSION_MAX];
    int failures = 0;

    int result = DicVersion(version);
    printf("yrdic.dll: %s\n", version);
    if (result != 100 || strcmp(version, "Dic Version 1.0") != 0) {
        fprintf(stderr, "DicVersion: %d \"%s\", expected 100 \"Dic Version 1.0\"\n", result,
                version);
        failures++;
    }
    int first = EndDictionary(), second = EndDictionary();
    if (first != 1 || second != 1) {
        fprintf(stderr, "EndDictionary twice: %d %d, expected 1 1\n", first, second);
        failures++;
    }
    return failures ? 1 : 0;
}
