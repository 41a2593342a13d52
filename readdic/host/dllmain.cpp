// The library's start: the loader hands over the module instance handle.
#include <windows.h>

#include "engine.h"
#include "readdic.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        dic_process_attach(instance);
    return TRUE;
}
