#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"
#include "search/Preselection.h"
#include "search/ReplyOrdering.h"
#include "search/SearchResults.h"

class TSearchProblem;

// What the main mate search asks of the searches and heuristics around it.
// Until their own code lands these are neutral stand-ins (pending.cpp): all
// moves, no cut, no reordering that matters, nothing proved or stored.

uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard& node, uint8_t count, TMove* moves);
// Candidate generators of the special heuristics.
// The triangle queen move keeps the pin of the triangle record.
bool IsTriangleQueenMoveSound(TChessboard& node, const TMove& move);
uint8_t GenerateWhiteMovesWithHeuristics(TChessboard& node, TMove* out, bool& bMate);
uint8_t CollectIndicationMoves(TChessboard& node, TMove* out);
uint8_t GenerateKeyFigureMoves(TChessboard& node, TMove* out);
// The multithreading level of a node: SR_NO_WORKER_THREADS when it started
// no worker, and the node goes on alone.
TSearchResult RunFindMateLevelThreads(TChessboard& node, uint8_t count, TMove* moves, char bTempRegLookup, bool bPoolIds);
// The king-on-edge pre-try of a White node.
bool QualifiesForEdgeRetry(TChessboard& node);
TSearchResult RetryLevelSearch(TChessboard& node);
// Black-pass mode: White mates against a black bishop on every square of one colour.
bool TestExtraBishopSquares(TChessboard& node);
// No castling right, no en-passant capture and no pass mode at the node.
bool HasNoCastlingOrEnPassantRights(const TChessboard& node);
// Bound choice of the quick tests of the final pass.
bool CanWhitePieceGiveCheck(TChessboard& node);
// The other kinds a promoted black piece on its square could have been
// (codes without colour); their number.
uint8_t BuildPromotionKindList(TPieceCode promoted, uint8_t* kinds);

// After a Black pass White mates in one, or in two with more than three plies left.
bool CopyToNextPly(TChessboard& node);
// Predicates of the deep-node precheck.
bool HasBlackPawnCapture(TChessboard& node);
bool CanBlackPieceReachKeySquares(TChessboard& node);
// The squares the white queen (on `queenSquare`) and the black rook may take
// while the pin against the black king holds.
void FindRookPinAgainstBlackKing(TChessboard& node, uint8_t queenSquare, struct TZugzwangTriangleRecord& record);
// Predicates of the per-move heuristic cut-offs.
bool FindBlackPieceBetweenSquareAndBlackKing(TChessboard& node, int square);
bool DoesMoveAttackBlackKing(TChessboard& node, const TMove& move);
bool HasMoreBlackKingFlightSquaresThanEdgeOnce(TChessboard& node, int threshold);
bool HasMoreBlackKingFlightSquaresThan(TChessboard& node, int threshold);
bool IsWhitePawnStepSafe(TChessboard& node);
// The black king's freedom (its flight squares weighed); bOtherSquareTest
// selects the second rating.
int RateBlackKingFreedom(TChessboard& node, int threshold, uint8_t pawnFlag, bool bOtherSquareTest);
bool TestBlackPiecesBesideBlackKing(TChessboard& node);
// The black king's neighbours towards the centre of the board that it may step to.
int CountBlackKingCentralNeighbours(TChessboard& node);
bool TestPawnMoveAfterQueenMove(TChessboard& node, int square);
// Predicates of the opposite-bishop pass.
bool IsKingSquareSafeForBlackKing(TChessboard& node, int square);
bool AreWhiteKnightRoutesToBlackKingBlocked(TChessboard& node);
bool CanBlackPawnsStayOnColor(TChessboard& node, int color);
bool AreWhiteKnightsGuardingBlackKingZone(TChessboard& node);
// SH_SEASNAKE: a threat on the squares the sea snake guards is pending.
bool HasPendingThreatOnGuardSquares(TChessboard& node);
