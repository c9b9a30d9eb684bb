#include "board/predicates/figures/FreePieces.h"

#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/movegen/RayTests.h"

namespace {

void Add(TSquareList64& list, int square)
{
    if (list.m_nCount < 64 && !list.Holds(square))
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(square);
}

// The first `count` squares holding the code, in square order.
template <class F>
void ForEachOf(const TChessboard& node, TPieceCode code, int count, F&& visit)
{
    for (int s = 0; s < 64 && count > 0; ++s)
        if (node.m_squares[s] == code) {
            --count;
            visit(s);
        }
}

// White's men of a kind: the tracked squares when they are trusted, else a
// board scan.
template <class F>
void ForEachWhite(const TChessboard& node, TPieceCode code, int count, const uint8_t* tracked, F&& visit)
{
    if (node.m_bWhitePieceSquaresValid && tracked) {
        for (int i = 0; i < count && i < 2; ++i)
            if (tracked[i] < 64 && node.m_squares[tracked[i]] == code)
                visit(tracked[i]);
        return;
    }
    ForEachOf(node, code, count, visit);
}

} // namespace

void CollectFreeBlackPieces(TChessboard& node, TSquareList64& out)
{
    out.m_nCount = 0;
    ForEachOf(node, BLACK_QUEEN, node.m_nBlackQueens, [&](int s) {
        if (!IsGuardedQueenConfined(node, s))
            Add(out, s);
    });
    if (out.m_nCount)
        return;
    ForEachOf(node, BLACK_ROOK, node.m_nBlackRooks, [&](int s) {
        if (!IsGuardedRookConfined(node, s))
            Add(out, s);
    });
    if (out.m_nCount)
        return;
    ForEachOf(node, BLACK_BISHOP, node.m_nBlackBishops, [&](int s) {
        if (!IsGuardedBishopConfined(node, s))
            Add(out, s);
    });
    ForEachOf(node, BLACK_KNIGHT, node.m_nBlackKnights, [&](int s) {
        if (!AreKnightSquaresAllBlack(node, s & 7, s >> 3, 0))
            Add(out, s);
    });
}

void CollectFreeWhitePieces(TChessboard& node, TSquareList64& out)
{
    out.m_nCount = 0;
    const uint8_t queen[2] = {node.m_whiteQueenSquare, 255};
    ForEachWhite(node, WHITE_QUEEN, node.m_nWhiteQueens, node.m_nWhiteQueens == 1 ? queen : nullptr, [&](int s) {
        if (!TestLinesThroughNeighbours(node, s))
            Add(out, s);
    });
    if (out.m_nCount)
        return;
    ForEachWhite(node, WHITE_ROOK, node.m_nWhiteRooks, node.m_whiteRookSquares, [&](int s) {
        if (!IsWhiteRookShutIn(node, s))
            Add(out, s);
    });
    if (out.m_nCount)
        return;
    ForEachWhite(node, WHITE_BISHOP, node.m_nWhiteBishops, node.m_whiteBishopSquares, [&](int s) {
        if (!TestLinesThroughNeighboursDeep(node, s))
            Add(out, s);
    });
    ForEachWhite(node, WHITE_KNIGHT, node.m_nWhiteKnights, node.m_whiteKnightSquares, [&](int s) {
        if (!IsWhiteKnightTrapped(node, s))
            Add(out, s);
    });
}

bool IsBlackKnightWithoutSafeMove(TChessboard& node, int file, int rank)
{
    static constexpr int8_t df[8] = {-1, 1, -2, 2, -2, 2, -1, 1}, dr[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    const int from = file + 8 * rank;
    for (int i = 0; i < 8; ++i) {
        const int f = file + df[i], r = rank + dr[i];
        if (!OnBoard(f, r))
            continue;
        const int t = f + 8 * r;
        const TPieceCode code = node.m_squares[t];
        if (code == BLACK_KING)
            return false;
        if ((code == EMPTY || IsWhitePiece(code)) && IsBlackMoveTargetSafe(node, from, t))
            return false;
    }
    return true;
}
