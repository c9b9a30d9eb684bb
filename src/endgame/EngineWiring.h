#pragma once

// The one wiring point of the engine.  Where a lower folder calls a service
// of a higher one, it declares a record of functions and an Install call for
// it (board/TableProbeHooks.h); this function installs every such record with the
// implementation the program runs.  The program, every benchmark and the
// tests above the board call it first, so that all of them run the same
// engine.  It also reads the machine's memory status.  Calling it again
// changes nothing.
//
// The services of the program's front end (the solving host, the progress
// callback, the found-move callbacks of a problem, the message boxes) are not
// part of it: the window or the console sets them while it runs.
void WireEngine();
