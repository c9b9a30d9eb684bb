#include "board/predicates/scans/BlackKingFlightSquares.h"

#include <bit>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/LegalReplies.h"
#include "board/nodetests/FlightSquares.h"

using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;
using king_neighbours::AnyNeighbour;
using king_neighbours::BlackKingFreeNeighbours;
using king_neighbours::ListNeighboursIn;
using king_neighbours::CountNeighbours;
using king_neighbours::IsFreeForBlackKing;

uint8_t CountBlackKingFlightSquares(const TChessboard& node)
{
    return static_cast<uint8_t>(geometry::CountBits(BlackKingFreeNeighbours(node, node.m_blackKingFile, node.m_blackKingRank)));
}

uint8_t CollectBlackKingFlightSquares(const TChessboard& node)
{
    const uint64_t free = BlackKingFreeNeighbours(node, node.m_blackKingFile, node.m_blackKingRank);
    if (node.m_pContext)
        return static_cast<uint8_t>(ListNeighboursIn(free, node.m_blackKingFile, node.m_blackKingRank, node.m_pContext->Fields().m_blackKingFlightSquares));
    return static_cast<uint8_t>(geometry::CountBits(free));
}

uint8_t CountFlightSquaresWithSquareEmptied(TChessboard& node, int file, int rank, int square)
{
    TLiftedMan lifted(node, square);
    return CountBlackKingFlightSquaresAround(node, file, rank);
}

bool CanBlackKingReachSecondRing(TChessboard& node)
{
    int king = node.BlackKingSquare();
    TSquareOverride lifted(node, king, EMPTY);
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int ff, int fr) {
        return IsFreeForBlackKing(node, ff, fr) && AnyNeighbour(ff, fr, [&](int f, int r) {
                   return SquareDistance(f + 8 * r, king) > 1 && IsFreeForBlackKing(node, f, r);
               });
    });
}

// A rejected move leaves the child half made; the count of the node itself
// (king lifted) stands in for it.
uint8_t TryMoveAndCountFlightSquares(TChessboard& node, const TMove& move)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove m = move;
    TBlackMoveResult made = node.IsWhiteToMove() ? (child.MakeWhiteMove(m) ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED) : child.MakeBlackMove(m, false);
    if (made == BLACK_MOVE_REFUTES)
        return 8;
    TChessboard& counted = made ? child : node;
    return CountBlackKingFlightSquaresAround(counted, counted.m_blackKingFile, counted.m_blackKingRank);
}

uint8_t GetMaxBlackKingFlightsAfterReply(TChessboard& node)
{
    // Black's legal replies, the pass last when Black may pass.
    TMove moves[MOVE_LIST_SIZE];
    int n = node.GenerateBlackMoves(moves);
    int best = 0;
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        int count = CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank);
        if (count > best)
            best = count;
    }
    if (walk.Refuted())
        return 9;
    return static_cast<uint8_t>(best);
}

bool HasWhiteMoveConfiningBlackKingToEdge(TChessboard& node)
{
    auto confines = [](TChessboard& child) {
        return !AnyNeighbour(child.m_blackKingFile, child.m_blackKingRank, [&](int f, int r) {
            return f >= 1 && f <= 6 && r >= 1 && r <= 6 && IsFreeForBlackKing(child, f, r);
        });
    };
    TMove moves[MOVE_LIST_SIZE];
    if (node.m_whiteKingChecker >= 0) {
        int n = node.GenerateWhiteMovesOutOfCheck(moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();)
            if (confines(walk.Child()))
                return true;
        return false;
    }
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_squares[s] & COLOR_WHITE))
            continue;
        int n = node.GenerateWhiteMovesFromSquare(s, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();)
            if (confines(walk.Child()))
                return true;
    }
    return false;
}

uint8_t FindDiagonalNeighbourNextToBlackKing(const TChessboard& node, int square)
{
    static constexpr int8_t kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    int king = node.BlackKingSquare();
    for (const auto& step : kSteps) {
        int f = (square & 7) + step[0], r = (square >> 3) + step[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && SquareDistance(f + 8 * r, king) == 1)
            return static_cast<uint8_t>(f + 8 * r);
    }
    return NO_SQUARE;
}
