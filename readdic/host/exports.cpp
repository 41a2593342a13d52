// The default engine, the library's start and the two small exports.
#include <stdlib.h>

#include "engine.h"
#include "readdic.h"

// The one engine of the exports. It lies zero-filled in the image's
// uninitialised data and is started on its first use, so that its buffers
// cost the loaded module nothing.
static yrdic_engine defaultEngine;

const char dic_magic[DIC_MAGIC_SIZE] = {'Y', 'R', ' ', 'D', 'i', 'c', 'I', 'n',
                                        'd', 'e', 'x', ' ', ' ', ' ', ' ', 0x1A};

void dic_engine_start(yrdic_engine *engine)
{
    engine->lookup.engine = engine;
    engine->build.lastPercent = -1;
    engine->started = 1;
}

yrdic_engine *dic_default_engine(void)
{
    if (!defaultEngine.started) {
        dic_engine_start(&defaultEngine);
        defaultEngine.windowed = 1;
    }
    return &defaultEngine;
}

void dic_process_attach(DicInstance instance) { dic_default_engine()->instance = instance; }

extern "C" int DICAPI DicVersion(char *buffer)
{
    plat_format(buffer, "Dic Version %d.%d", 1, 0);
    return 100;
}

extern "C" int DICAPI EndDictionary(void)
{
    for (DicIndexImage *&image : dic_default_engine()->image) {
        free(image);
        image = nullptr;
    }
    return 1;
}
