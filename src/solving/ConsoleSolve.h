#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// A headless run over a problem file.
struct TConsoleRunOptions {
    std::string m_sFile;
    int64_t m_nProblem = -1; // -1: every problem
    uint32_t m_nThreads = 0; // 0: every core
    bool m_bRegression = false;
    bool m_bMainLine = false; // after each key (or best defence), its main line to the mate
    // Analysis of one position instead of a file: its FEN and the moves White
    // has to mate in.
    std::string m_sAnalyseFen;
    uint32_t m_nAnalyseMoves = 0;
};

// Exit statuses of a run.
enum : int {
    EXIT_ALL_SOLVED = 0,
    EXIT_NOT_SOLVED = 1,
    EXIT_BAD_INPUT = 2,
};

// Solves the problems of the file as a console run: the progress line on
// standard error, each problem's result line and solution text on standard
// output.  Bad input is one line on standard error and EXIT_BAD_INPUT; no
// file is written.  Returns EXIT_ALL_SOLVED when every problem was solved as
// its stipulation and answer say.
int RunConsoleSolve(const TConsoleRunOptions& options);

// Analyses the position of options.m_sAnalyseFen.  White to move: the moves
// that mate within m_nAnalyseMoves moves, each with its length, or the proof
// that none does.  Black to move: the reply that holds out longest against a
// mate within that many moves; with m_bMainLine each key, or the defence, is
// followed to the mate.  Exit 0 for a settled answer, 1 for one the
// search could not settle (an interrupt), 2 for a position it cannot take.
int RunConsoleAnalysis(const TConsoleRunOptions& options);

// Set (from a signal handler too) to stop the run: the solve in progress is
// stopped through its solving control and no further problem is started.
extern std::atomic<bool> g_bConsoleRunInterrupted;
