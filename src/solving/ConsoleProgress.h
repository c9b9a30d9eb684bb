#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class TChessboard;

// The size of the buffer a progress line is written into, its end included.
constexpr size_t PROGRESS_LINE_SIZE = 2048;

// Writes the status line of a search that reports progress at `node` into
// out (size characters, the terminating one included): the pass, the
// heuristics in force with the temporary register's counts, the moves from
// the root to the node's parent (numbered by remaining plies), the problem's
// progress percentage and its node counter.  Moves that would not leave room
// for the end of the line are left out.  Allocates nothing on the heap apart
// from what the register's count queries may need, and never throws:
// on a failure out holds the text written so far.
void PrintPassProgressLine(const TChessboard& node, char* out, size_t size);

// The progress callback of a console run: the line on standard output at
// every report, ended by a carriage return so that it overwrites itself.
void ConsoleProgressCallback(TChessboard* pNode, uint64_t threadKey);
// Ends the line in progress so that the next output starts on a fresh line.
void FinishConsoleProgressLine();
// Writes text (whole lines, each ended by its newline) on standard output as
// a problem's output: after the line in progress is ended, and flushed.
// Every line a solve writes for its problem goes through here, so that the
// result line, the solution and the notes each start on a line of their own
// after a progress line.  It takes no lock: it is called once the solve's
// workers, which write the progress line, have ended.
void WriteProblemOutput(const std::string& text);
