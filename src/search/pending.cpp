// Neutral stand-ins for search operations not built yet.  Each keeps every
// result correct: nothing is pruned, reordered, proved or stored that an
// exact search would not give.

#include <string>

#include "board/Chessboard.h"
#include "search/ExhaustiveMateSearch.h"
#include "search/MateSearch.h"
#include "search/MovesLogger.h"
#include "search/NodeTests.h"
#include "search/QuickerMates.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/ShortSolvers.h"
#include "search/AdditionalMovesSearch.h"
#include "search/BlackDefenceTests.h"
#include "search/QueenAgainstRook.h"

uint8_t CountMoveSequences(TChessboard&, TMove*) { return 0; }
bool TryEnableSingleQueenMate(TChessboard&) { return false; }
int OrderMovesQuick(TChessboard&, uint8_t count, TMove*) { return count; }

int8_t FindMate(TChessboard& node, char)
{
    CountSearchedNode(node);
    return MatesWithinPlies(node, node.m_shPliesLeft) ? 1 : 0;
}

uint8_t FindMateToDepth(TChessboard& node, uint16_t depth)
{
    if (node.m_pContext)
        SolveStateOf(node).m_nBoundedSearchDepth = depth;
    return MatesWithinPlies(node, depth) ? 1 : 0;
}

bool PrecheckDeepNode(TChessboard&, uint8_t) { return false; }
bool MatchesIndicationEntry(const TChessboard&) { return false; }
bool TestLinesThroughNeighbours(TChessboard&, int) { return false; }
bool TestLinesThroughNeighboursDeep(TChessboard&, int) { return false; }
bool IsKingNeighbourhoodTrapped(TChessboard&, int) { return false; }
bool AreKingNeighboursTestedTrue(TChessboard&, int) { return false; }
uint8_t AddSafeQueenPromotion(TChessboard&, TMove*, int) { return 0; }
uint8_t ProbeNextPly(TChessboard&, uint8_t) { return 0; }
uint8_t FindBlackPawnInWhiteHalf(const TChessboard&) { return 255; }
uint8_t ComputeMoveScoreLimit(TChessboard&) { return 0; }
uint8_t ScoreMoveForLimit(TChessboard&, int, int) { return 255; }
// A move whose mate threat failed is kept whenever the cheap conditions of
// the rule hold.
uint8_t GenerateWhiteMoves4(TChessboard&, int) { return 1; }
uint8_t ScanWhiteQueenLines(TChessboard&) { return 255; }
uint8_t HasBlackNoSafeMoveB(TChessboard& node) { return node.CountBlackKingFlightSquares() != 0 ? 1 : 0; }
bool AreBlackSecondRankPawnsBlocked(TChessboard&) { return false; }
bool TestFFMNode(TChessboard&) { return false; }

// Every legal move of the man is taken to hold, so no zugzwang is claimed
// while the man can move at all.
bool HasSafeBlackMoveFromSquare(TChessboard& node, int square, uint8_t)
{
    TMove moves[64];
    return node.FilterLegalBlackMoves(moves, node.GenerateBlackMovesFromSquare(square, moves)) > 0;
}

// The mask as a number until the switches have their descriptions.
std::string GetHeuristicsDescription(const TChessboard& node, int) { return node.m_specialHeuristics ? std::to_string(node.m_specialHeuristics) : "none"; }

// The register probe answers by the exact short search until the register
// probes of the position test are built.
uint8_t ProbeNodeWithRegisterB(TChessboard& node) { return FindMateInThree(node) ? 1 : 0; }

// The mate search with additional moves keeps every White move and reply,
// prunes no position, treats no moved man as hanging, and proves mates in
// three by the exact search.
uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, TMove*, uint8_t count) { return count; }
bool TestPositionByHeuristics(TChessboard&) { return false; }
bool DoesLastMovedPieceHang(TChessboard&) { return false; }
bool FindMateInThreeWithRegister(TChessboard& node) { return FindMateInThree(node); }

// White's moves keep their generation order against the rook defence.
uint8_t ScoreWhiteMovesAgainstRookDefence(TChessboard&, TMove*, uint8_t count) { return count; }
