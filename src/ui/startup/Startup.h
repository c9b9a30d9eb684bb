#pragma once
#include "settings/ProcessorCounts.h"
#include <memory>
#include <string>
#include <thread>

class TProblemCollection;

namespace platform {
class TSingleInstanceLock;
}

namespace ui {

class TMainWindow;

// What start-up learned before the window exists.
struct TStartupState {
    bool bSecondInstance = false;
    bool bResumeAutoSave = false;
    std::string sModulePath;
    std::shared_ptr<platform::TSingleInstanceLock> pInstanceLock;
};

// Start-up before the window: the single-instance lock (a second instance
// is told so when the settings ask for it), options.ini, two thread levels
// on large machines, and the log line "Program opened (...)".  The program
// itself also starts the register pools' fillers, as soon as it knows
// whether it is the first instance (tests leave the pools alone).
TStartupState StartProgram(const std::string& sModulePath, bool bStartPoolFillers = false);

// The autosave left by an analysis that ended without closing: offers to
// resume it (true when the user wants that and the autosaved problem file
// exists), or says where its data lie.  Nothing is shown when there is no
// autosave, when it names no process, or when the process that wrote it
// still runs the same program.
bool CheckAutoSave();

// The resume of an interrupted analysis, on the start-up thread before the
// collection is shown: the autosave's description goes to the first problem,
// its memory ratios are restored, the autosave is marked as this process's,
// the saved register is loaded into the first problem (quietly: the report
// is returned for showing when the file held errors), and the next solve is
// told to keep the autosave and take the engine's thread count.  Solving
// keeps its register at the start from now on.
struct TRegisterLoadReport;
TRegisterLoadReport ResumeAutoSave(TProblemCollection& collection);

// Creates the main window (shown) and the start-up thread that opens the
// file: the one given, else the autosaved problem file when bResumeAutoSave,
// else myChessProblems.cp of the program directory (created when missing).  The thread is joined by the caller.
std::unique_ptr<TMainWindow> CreateMainWindow(const TStartupState& state, const std::string& sFile,
                                              std::thread& startupThread);

// The log line "Program close (...)".
void EndProgram(const TStartupState& state);

// The whole window program: start-up, the event loop until the window
// closes, the exit steps.  Returns the exit code.
int RunWindowProgram(int argc, char** argv, const std::string& sFile);

} // namespace ui
