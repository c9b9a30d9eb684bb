#pragma once
#include <string>

// Runs the program with its window on the file (empty: the default
// collection) and returns the exit status.
int RunWindowMode(int argc, char** argv, const std::string& file);
