// The module-wide state, the library's start and the two small exports.
#include <stdlib.h>

#include "readdic.h"

DicStateRecord DicState = {{}, nullptr, {}, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, -1};

const char dic_caption[] = "ルクシオ";
const char dic_magic[DIC_MAGIC_SIZE] = {'Y', 'R', ' ', 'D', 'i', 'c', 'I', 'n',
                                        'd', 'e', 'x', ' ', ' ', ' ', ' ', 0x1A};
const char dic_separator_format[] = "　〓〓〓 %d 〓〓〓\n";

void dic_process_attach(DicInstance instance) { DicState.instance = instance; }

extern "C" int DICAPI DicVersion(char *buffer)
{
    plat_format(buffer, "Dic Version %d.%d", 1, 0);
    return 100;
}

extern "C" int DICAPI EndDictionary(void)
{
    for (DicIndexImage *&image : DicState.image) {
        free(image);
        image = nullptr;
    }
    return 1;
}
