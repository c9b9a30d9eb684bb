#pragma once
#include <string>
#include <vector>

#include "solving/ConsoleSolve.h"

// What the command line asks for.
struct TCommandLine {
    enum class TMode { Window, Solve, Regression, Precalculate, Verify, Analyse };
    TMode m_mode = TMode::Window;
    TConsoleRunOptions m_run;
    std::string m_sTypes;   // the types to precalculate or verify, "Q,R,Qr"
    bool m_bFix = false;    // --verify-tables: replace wrong values
    std::string m_sDataDir; // the program's data folder, when given
    std::string m_sTablebase; // the online tablebase's address, when given
    std::string m_sWindowFile; // the file the window opens, when given
};

// Reads the arguments after the program name.  Returns an empty text and
// fills `out`, or the one-line reason the command line is refused.
std::string ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out);

// The usage text.
const char* UsageText();

// Runs what the command line asks for and returns the exit status.
int RunProgram(int argc, char** argv);
