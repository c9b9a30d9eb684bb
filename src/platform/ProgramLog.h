#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The program's life log, zadodERO.log in the program directory.  Every line
// is "<local time>, <process id>: <message>" and is appended on its own; lines
// of concurrent writers never mix.  A line that cannot be written is lost
// without a trace: the log never stops the program.
namespace platform {

std::filesystem::path GetProgramLogPath();

// Writes the message as it stands (a '%' is written unchanged).
bool WriteProgramLog(std::string_view message);
// Writes the format with the argument in place of its "%s" ("%%" gives '%').
bool WriteProgramLog(std::string_view format, std::string_view argument);

// The message of an engine line: placement, " #", plies / 2 + 1, the mode's
// text, ": " and the format with the argument in place of its "%s".  Mode 1 is
// " (AllSolutions) ", 2 " (BruteForce) ", 3 " (HybridBruteForce) ".
std::string FormatEngineLogMessage(std::string_view placement, unsigned nPliesLeft, std::string_view format,
                                   std::string_view argument, int mode);
// Writes that line.  The caller passes the board's FEN piece placement and its
// remaining plies.
bool LogEngineCompleted(std::string_view placement, unsigned nPliesLeft, std::string_view format,
                        std::string_view argument, int mode);

// The clock of the time stamps; the default (an empty function) is the system clock.
using TProgramLogClock = std::function<std::chrono::system_clock::time_point()>;
void SetProgramLogClock(TProgramLogClock clock);

} // namespace platform
