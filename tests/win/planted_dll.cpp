// A DLL that a test plants beside an executable, to see whether the process loads it.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedMarker() { return 42; }
