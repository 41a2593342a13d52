// Engines that a program opens and closes, beside the default one of the
// exports.
#include <stdlib.h>

#include "engine.h"
#include "readdic.h"

extern "C" yrdic_engine *yrdic_open(unsigned flags)
{
    // calloc: the large buffers stay untouched (and on most systems unmapped)
    // until a look-up or a build needs them.
    yrdic_engine *engine = (yrdic_engine *)calloc(1, sizeof *engine);
    if (!engine)
        return nullptr;
    dic_engine_start(engine);
    return engine;
}

extern "C" void yrdic_close(yrdic_engine *engine)
{
    if (!engine)
        return;
    for (DicIndexImage *image : engine->image)
        free(image);
    free(engine);
}
