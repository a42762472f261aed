// The library's entry callback. Loading does nothing beyond the run-time start-up, which has
// constructed the two clocks by the time this runs; every reason is answered with success.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
