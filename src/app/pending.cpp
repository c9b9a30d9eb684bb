// Neutral stand-ins for parts of the program not built yet.

#include <cstdio>

#include "app/WindowMode.h"

// The window is not part of this build: say how to solve without it.
int RunWindowMode(int, char**, const std::string&)
{
    std::fputs("torvale: the window is not built here; solve headless with: torvale --solve FILE.cp\n", stderr);
    return 2;
}
