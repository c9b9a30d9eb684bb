#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

class TChessProblem;

// Known solutions of particular positions, looked up by the FEN placement of
// a problem's start: solution lines in the program's notation ("1. Bc1-a3
// Kg1-h2 2. Ba3-d6+"), or lists of White moves to try first (texts with a
// comma), and for one problem the White move of each position of its
// solution.  Built once, constant after.
using TPredefinedSolutionLines = std::map<std::string, std::set<std::string>>;
using TPredefinedPositionMoves = std::map<std::string, std::map<std::string, std::string>>;
const TPredefinedSolutionLines& PredefinedSolutionLines();
const TPredefinedPositionMoves& PredefinedPositionMoves();

// The placement is a key of one of the tables of known positions: these
// two and the search's table of positions with heuristics of their own.
bool IsKnownFenPlacement(std::string_view placement);
// The problem's start position is a known one.
bool IsPredefinedPosition(const TChessProblem& problem);
