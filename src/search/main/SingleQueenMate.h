#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// The single-queen mate search (SH_SINGLEQUEENMATE): White's only queen
// mates a black king whose pawns cannot move.  Up to four candidate mating
// squares are chosen (the solving state's m_SingleQueenTrials, index
// m_iSingleQueenMateTarget; m_bNoFurtherSingleQueenTrial set while none is
// chosen) and a small search runs per candidate: at White's nodes only the
// queen moves.  A mate it finds is a mate; a failure proves nothing about the
// position, so nothing it finds against White is stored.
//
// Results: 1 mate, 0 no mate, -1 doubtful.

// The top node: White's moves are split over the workers of a multithreaded
// solve (move i belongs to worker i mod m_nSolveThreads); the proved first
// moves go to the solving state's m_vFoundMoves.
int8_t FindSingleQueenMateRoot(TChessboard& node, bool bOnCandidateLine);
// Every deeper White node.
int8_t FindSingleQueenMate(TChessboard& node, bool bOnCandidateLine);
// Black's nodes: every legal reply must lose to the queen; 0 when one holds
// or leaves the king-and-pawns pattern, -1 when the king stands too far
// from the candidate square to be driven there in time.
int8_t FindSingleQueenMateForAllReplies(TChessboard& node, bool bOnCandidateLine);

// Every black pawn stands blocked, and no white pawn attacks one.
bool AreBlackPawnsBlockedAndUnattacked(const TChessboard& node);

// One trial of the root solve: candidate nTrial searched at the root; true
// when it proved first moves (left in the solving state's m_vFoundMoves).
bool SearchSingleQueenMateTrial(TChessboard& root, int nTrial);
