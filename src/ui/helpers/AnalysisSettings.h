#pragma once
#include <string>

class TChessProblem;

namespace ui {

// The main settings the running search of the problem uses, one "* " line
// each (English only): the solution mode, safe or quick mode, the short-mate
// depth, threads, levels, the scheduler and the initial heuristics.
std::string AnalysisSettingsText(const TChessProblem& problem);

} // namespace ui
