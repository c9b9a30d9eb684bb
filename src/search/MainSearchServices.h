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
uint8_t GenerateZugzwangTriangleMoves(TChessboard& node, TMove* out);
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
// The best-defence analysis accepts a register answer for the node.
bool ConfirmRegisterAnswer(TSearchProblem& problem, TChessboard& node);
// No castling right, no en-passant capture and no pass mode at the node.
bool HasNoCastlingOrEnPassantRights(const TChessboard& node);
// Bound choice of the quick tests of the final pass.
bool CanWhitePieceGiveCheck(TChessboard& node);
bool IsMateInTwoByCheckOrThreat(TChessboard& node);
// The other kinds a promoted black piece on its square could have been
// (codes without colour); their number.
uint8_t BuildPromotionKindList(TPieceCode promoted, uint8_t* kinds);

// After a Black pass White mates in one, or in two with more than three plies left.
bool CopyToNextPly(TChessboard& node);
// Black to move: every reply is proven mated within `depth` plies by the
// registers; positive when so.
int8_t CheckMateInTwoByRegisters(TChessboard& node, uint16_t depth);
