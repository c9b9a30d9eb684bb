#pragma once

class TChessboard;

// What a node's problem says about how it is solved: for all solutions (more
// nodes may load an endgame table), or in precalculation mode (a position
// other than the problem's start is analysed, or tables are made: a line may
// hang above the search's root, and a single-queen-mate node is of its
// custom table type), and whether its solve is stopped for every thread (a
// table wait gives up).  The problem lies above the board and the tables:
// the search installs the query; without one none holds.
struct TNodeProblemFacts {
    bool m_bAllSolutions = false;
    bool m_bPrecalcMode = false;
    bool m_bStoppedForAll = false;
};
using TNodeProblemFactsQuery = TNodeProblemFacts (*)(const TChessboard& node);
// Installs the query; the answer is the one it replaces.
TNodeProblemFactsQuery InstallNodeProblemFacts(TNodeProblemFactsQuery query);
TNodeProblemFacts NodeProblemFacts(const TChessboard& node);
