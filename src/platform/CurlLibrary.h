#pragma once

// The libcurl functions the program calls, as the library's own header
// declares them.  CurlLibrary.cpp defines each of them: the first call opens
// the library and every call is passed on to the library's function.  The
// program does not link the library, so a function not defined there fails
// the link; a new call is added there first.
#include <curl/curl.h>
