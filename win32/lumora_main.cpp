// Entry point of Lumora.scr (placeholder until the start-up module is wired in).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
