#pragma once
#include <cstdint>

#include "board/Move.h"
#include "board/predicates/PromotionPatterns.h"
#include "search/short/ShortSolvers.h"

class TChessboard;
struct TMoveTrial;

// Operations the move trial asks of parts not built yet; neutral stand-ins
// in pending.cpp until they are: no threat, no pattern, no extra depth,
// nothing claimed for White or for Black.

// White's rooks, bishops and knights pinned against their king so that they
// cannot move along the pin line: their number, their squares appended to
// the list when one is given.
uint8_t CollectWhiteKingZone(TChessboard& node, struct TSquareList* pList = nullptr);
// The single white queen gives or can give check: 2 or more for a threat.
uint8_t GetSingleQueenCheckSquare(TChessboard& node);
// A non-pawn White move: the queen-check and piece-threat fields of the record.
void AnalyzeWhitePieceMove(TChessboard& node, TMoveTrial& trial, TChessboard& child);
// White's rooks and queens that cut the black king off along a line.
uint8_t CountWhiteCutOffPieces(TChessboard& node);
// The plain variants' first reply test near the root: White mates by a
// check at once or, with more than one ply left, in two (the recording
// mate-in-one scan without its record).
inline bool SearchWhiteMovesVariant(TChessboard& node)
{
    return IsMateInTwoByChecks(node);
}
// The 2-3-ply short solver with its register stores.
bool SolveShortWithRegister(TChessboard& node);
// The black king steps onto a rim square next to it (after White's move).
bool TestBlackKingCaptureOnEdge(TChessboard& node, int file, int rank);
// After White's move and Black's only defence: the guarded blockade holds.
bool IsGuardedBlockadeKept(TChessboard& node);
int ScoreBlackReplyByHeuristics(TChessboard& node, const TMove& move);
// Black can bring a man (not the king) onto the square without being mated
// in one; with White to move, after a White pass (in check: any attacker).
bool CanBlackAnswerOnSquare(TChessboard& node, int file, int rank);
bool TestBlackPieceMobility(TChessboard& node, int square, bool a, bool b);
bool IsWhitePieceTrapped(TChessboard& node, int square);
bool IsBlackMinorPieceAnchored(TChessboard& node);
// The problem's set of positions marked by the root preparation holds the node.
bool IsMarkedPosition(TChessboard& node);
// White to move: a forced mate by checks within min(plies left, depth) plies.
bool TestMateByChecksShallow(TChessboard& node, int depth);
// After a White move: the class of the checking or threatening man (1 pawn
// ... 5 king), 0 when the move falls into none.
uint8_t ClassifyCheckingPiece(TChessboard& node, int flag);
