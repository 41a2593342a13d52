// The backend over the engine object: for each database an engine of its own
// (opened in UTF-8), made again whenever the database's generation changes.
#ifndef YRDIC_SERVER_ENGINE_BACKEND_H
#define YRDIC_SERVER_ENGINE_BACKEND_H

#include "backend.h"

namespace yrserve {

// A factory of engine backends, one for each worker (and for the rebuild).
// Their engines check a dictionary's freshness at most once in check_ms
// milliseconds (0: at every look-up).
BackendFactory engine_backends(int check_ms = 0);

} // namespace yrserve

#endif
