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

// The deep pre-check and the probes that steer the quicker-mate bound and
// its special searches.  Neutral stand-ins (in pending.cpp) until they are
// built: nothing is proved, no candidate proposed.
bool PrecheckDeepNode(TChessboard& node, uint8_t mode);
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
uint8_t SelectQuickerMateCandidates(TChessboard& node, uint8_t mode, TMove* out);
uint8_t AddCapturesOnSquare(TChessboard& node, int square, uint8_t count, TMove* out);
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
