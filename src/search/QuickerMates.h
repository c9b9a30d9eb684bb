#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// Quicker-mate tests at White nodes: 1 when a mate shorter than the plies
// left is proven.  Counters and nesting levels are put back on return.
uint8_t QuickMateTest(TChessboard& node);
uint8_t TryQuickerMate(TChessboard& node);
uint8_t FindMateWithinDepthRange(TChessboard& node, uint16_t fromDepth, uint16_t toDepth, uint8_t bMateInOneFirst);
bool UsesDeepForcedMateKind(const TChessboard& node);

// At nodes with more than 20 plies, a white queen on a diagonal of the
// black king behind black rooks: when White threatens mate after passing and
// the node is not mated one move beyond that threat, the node is searched
// under the triangle record of the pin.  True when that search mates; the
// move found then goes to *pFound.  The node's mask is as before on return.
bool PrecheckDeepNode(TChessboard& node, TMove* pFound = nullptr);

// The probes that steer the quicker-mate bound and
// its special searches.  Neutral stand-ins (in pending.cpp) until they are
// built: nothing is proved, no candidate proposed.
bool MatchesIndicationEntry(const TChessboard& node);
bool TestLinesThroughNeighbours(TChessboard& node, int square);
bool TestLinesThroughNeighboursDeep(TChessboard& node, int square);
bool IsKingNeighbourhoodTrapped(TChessboard& node, int square);
bool AreKingNeighboursTestedTrue(TChessboard& node, int square);
uint8_t AddSafeQueenPromotion(TChessboard& node, TMove* out, int pawnSquare);
uint8_t ProbeNextPly(TChessboard& node, uint8_t mode);
uint8_t FindBlackPawnInWhiteHalf(const TChessboard& node);
uint8_t ComputeMoveScoreLimit(TChessboard& node);
uint8_t ScoreMoveForLimit(TChessboard& node, int from, int to);
bool AreBlackSecondRankPawnsBlocked(TChessboard& node);

// After White's move, every Black reply is met by a quicker mate within 13
// plies (a move that mates at once counts; one that stalemates does not).
bool TryWhiteMoveForQuickerMate(TChessboard& node, const TMove& move);
// A white king move off the first rank that passes that test (the sea-snake
// switch off meanwhile).
bool TryKingMovesForQuickerMate(TChessboard& node);
// A white king move that takes the opposition (two files or two ranks from
// the black king on its line) and passes that test; kings more than three
// squares apart never do.
bool TryOppositionKingMoves(TChessboard& node);

// The White moves the quick mate test tries at deep nodes, in generation
// order: checks, and moves after which a Black pass is mated (in two when
// the moved man is safe, else in one), or that leave Black nearly without
// moves against more White material.
uint8_t ListWhiteMovesForQuickMateTest(TChessboard& node, uint8_t ignored, TMove* out);
// Appends White's captures on the square (a new queen for a pawn on the last
// rank) that Black cannot retake and after which a Black pass is mated in
// two; a move already among the first `count` is not added.  Returns the new
// count (unchanged for a square off the board).
uint8_t AddSafeWhiteCapturesThreateningMate(TChessboard& node, int square, uint8_t count, TMove* out);
// Tests of the rule that keeps a move whose threat failed (stand-ins until
// the preselection tests are built: each lets the move be kept).
uint8_t GenerateWhiteMoves4(TChessboard& node, int square);
uint8_t ScanWhiteQueenLines(TChessboard& node);
uint8_t HasBlackNoSafeMoveB(TChessboard& node);
