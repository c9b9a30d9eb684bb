#include "app/CommandLine.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
