#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// What the multithreaded solve weighs before it proposes another number of
// worker threads for a long problem.
struct TThreadProposalInput {
    int nThreads = 1;        // the threads the solve would run with
    int nRootMoves = 0;      // first moves left for the workers
    int nCores = 1;          // physical cores
    int nWeightedMoves = 0;  // flagged moves plus two thirds of the other forcing ones
    bool bOfficersOrAdvancingPawns = false; // an officer on the board, or two white pawns that can advance
    bool bLoneHeavyDefender = false; // Black's only mobile man is a rook or queen and its king has no flight
};

// The proposed thread count as a negative number, or 0 for none.
int ProposeThreadCount(const TThreadProposalInput& in);

// Gathers the input at the root from its first moves (count of them at moves).
TThreadProposalInput GatherThreadProposalInput(TChessboard& root, int nThreads, const TMove* moves, uint8_t count);
