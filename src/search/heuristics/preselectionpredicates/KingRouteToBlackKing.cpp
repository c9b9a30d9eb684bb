// The white king's walk to the black king that preselection measures.

#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/pawns/PawnRelease.h"
#include "board/movegen/AttackTests.h"

namespace {

// Squares Black holds, or whose black pawns make them unsafe, and White's own
// men are closed; the black king's square stays open as the goal.
void BuildSafeSquareMap(TChessboard& b, uint8_t map[64])
{
    const int K = b.BlackKingSquare(), W = b.WhiteKingSquare();
    for (int s = 0; s < 64; ++s)
        map[s] = !(IsWhitePiece(b.m_squares[s]) && s != W);
    {
        board_scratch::TLiftedMan king(b, W);
        for (int s = 0; s < 64; ++s) {
            if (!map[s] || s == K)
                continue;
            if (IsSquareAttackedByBlackExceptKing(b, SquareFile(s), SquareRank(s)))
                map[s] = 0;
        }
    }
    // The pawn test moves the white king itself, from where it stands.
    for (int s = 0; s < 64; ++s)
        if (map[s] && SquareDistance(s, K) > 1 && DoesKingMoveReleaseBlackPawn(b, s))
            map[s] = 0;
}

// A white king on the square lets the black king out: a bishop holding the
// edge needs the king elsewhere.
bool DoesKingOnSquareFreeBlackKing(TChessboard& b, int square)
{
    const int W = b.WhiteKingSquare();
    const int8_t file = b.m_whiteKingFile, rank = b.m_whiteKingRank;
    board_scratch::TSquareOverride away(b, W, EMPTY);
    board_scratch::TSquareOverride there(b, square, WHITE_KING);
    b.m_whiteKingFile = static_cast<int8_t>(SquareFile(square));
    b.m_whiteKingRank = static_cast<int8_t>(SquareRank(square));
    const bool bFlight = HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank);
    b.m_whiteKingFile = file;
    b.m_whiteKingRank = rank;
    return bFlight;
}

// One-colour play: the king keeps to the pass colour, and off the diagonals
// of the first bishop of that colour that keeps the black king on the edge
// where standing would free the black king.
void CloseOtherColour(TChessboard& b, uint8_t map[64])
{
    const int pass = b.OneColorPlayMode();
    if (pass != 1 && pass != 2)
        return;
    const int closedParity = pass == 1 ? 0 : 1;
    for (int s = 0; s < 64; ++s)
        if (((SquareFile(s) + SquareRank(s)) & 1) == closedParity)
            map[s] = 0;
    const bool bEdgeStrict = b.m_pContext && b.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict;
    if (b.m_nWhiteBishops == 0 || !(b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) || !bEdgeStrict)
        return;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != WHITE_BISHOP || ((SquareFile(s) + SquareRank(s)) & 1) == closedParity ||
            !IsBishopSquareForEdge(b, SquareFile(s), SquareRank(s)))
            continue;
        for (const int df : {-1, 1})
            for (const int dr : {-1, 1})
                for (int f = SquareFile(s) + df, r = SquareRank(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                     f += df, r += dr) {
                    const int t = MakeSquare(f, r);
                    if (b.m_squares[t] != EMPTY)
                        break;
                    if (map[t] && DoesKingOnSquareFreeBlackKing(b, t))
                        map[t] = 0;
                }
        return;
    }
}

} // namespace

void FindWhiteKingRouteToBlackKing(TChessboard& b, uint8_t out[2])
{
    uint8_t map[64];
    BuildSafeSquareMap(b, map);
    if (b.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE)
        CloseOtherColour(b, map);
    uint8_t route[64];
    const int8_t length = FindKingPath(b, b.WhiteKingSquare(), b.BlackKingSquare(), map, route);
    if (length < 1) {
        out[0] = out[1] = 0xFF;
        return;
    }
    out[0] = route[1];
    out[1] = static_cast<uint8_t>(length - 1);
}

uint8_t GetWhiteKingRouteLength(TChessboard& b)
{
    uint8_t route[2];
    FindWhiteKingRouteToBlackKing(b, route);
    return static_cast<int8_t>(route[1]) <= 0 ? uint8_t{255} : route[1];
}
