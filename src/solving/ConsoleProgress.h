#pragma once
#include <cstdint>
#include <string>

class TChessboard;

// The status line of a search that reports progress at `node`: the pass, the
// heuristics in force with the temporary register's counts, the moves from
// the root to the node's parent (numbered by remaining plies), the problem's
// progress percentage and its node counter.  Never throws: on a failure the
// text made so far is returned.
std::string PrintPassProgressLine(const TChessboard& node);

// The progress callback of a console run: the line on standard error at
// every report, ended by a carriage return so that it overwrites itself.
void ConsoleProgressCallback(TChessboard* pNode, uint64_t threadKey);
// Ends the line in progress so that the next output starts on a fresh line.
void FinishConsoleProgressLine();
