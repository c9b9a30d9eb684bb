#include "board/predicates/scans/GuardedFigureList.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/makers/HeurParams.h"

namespace {

using namespace geometry;

// A slider, or a knight, with two free ways out is not hemmed in: a line
// whose two next squares are empty, a knight square without a black man.
bool HasTwoWaysOut(const TChessboard& node, int square, TPieceCode piece)
{
    const int f = square & 7, r = square >> 3;
    int free = 0;
    if (PieceKind(piece) == KIND_KNIGHT) {
        static constexpr int8_t df[8] = {-1, 1, -2, 2, -2, 2, -1, 1}, dr[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
        for (int i = 0; i < 8; ++i)
            if (OnBoard(f + df[i], r + dr[i]) && !IsBlackPiece(node.m_squares[f + df[i] + 8 * (r + dr[i])]))
                ++free;
        return free >= 2;
    }
    for (int d = 0; d < DIR_COUNT; ++d) {
        if (!(piece & SliderBit(d)))
            continue;
        const int f1 = f + kDirFile[d], r1 = r + kDirRank[d], f2 = f1 + kDirFile[d], r2 = r1 + kDirRank[d];
        if (OnBoard(f2, r2) && !node.m_squares[f1 + 8 * r1] && !node.m_squares[f2 + 8 * r2])
            ++free;
    }
    return free >= 2;
}

// The figure on `from` moves along the line to `to` over empty squares.
bool SlidesAlong(const TChessboard& node, TPieceCode piece, int from, int to)
{
    return SlidesTo(node.m_squares, from, to, static_cast<uint8_t>(piece & 0x0C));
}

} // namespace

uint8_t AddDontLetFigureUnblockSquareB(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || !node.m_pContext)
        return 255;
    const uint8_t index = AddDontLetFigureUnblockSquare(node, static_cast<uint8_t>(square));
    if (index != 255)
        node.m_heurParams = ComputeHeurParams(node);
    return index;
}

void RemoveFarthestKnightFromFigureList(TChessboard& node, uint8_t* list, uint8_t* pCount)
{
    const int king = node.BlackKingSquare();
    int farthest = -1, distance = -1;
    for (int i = 0; i < *pCount; ++i) {
        const int s = list[i];
        if (s < 64 && node.m_squares[s] == BLACK_KNIGHT && SquareDistance(s, king) > distance) {
            farthest = i;
            distance = SquareDistance(s, king);
        }
    }
    if (farthest < 0)
        return;
    if (node.m_pContext && list == node.m_pContext->Fields().m_guardedFigures.m_currentSquares) {
        RemoveDontLetFigureUnblockSquare(node, static_cast<uint8_t>(farthest), pCount);
        return;
    }
    for (int i = farthest + 1; i < *pCount; ++i)
        list[i - 1] = list[i];
    --*pCount;
}

TFigureUnblocking TestBlockingFigures(const TChessboard& node, int a, int b)
{
    if (!node.m_pContext || a < 0 || a > 63 || b < 0 || b > 63)
        return FIGURE_STAYS_BLOCKED;
    const TGuardedFigureList& figures = node.m_pContext->Fields().m_guardedFigures;
    const bool bNodeSquares = figures.m_bZoneMode != 0;
    const int af = a & 7, ar = a >> 3;
    for (int i = 0; i < figures.m_nCount && i < 8; ++i) {
        const int h = figures.m_currentSquares[i];
        const int entry = node.m_dontLetFigureUnblockSquares[i];
        if (entry >= 64 || h >= 64)
            continue;
        const int o = bNodeSquares ? entry : h;
        if (o == a)
            continue;
        const TPieceCode piece = node.m_squares[o];
        const int kind = PieceKind(piece);
        const bool bOfficer = IsBlackPiece(piece) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN ||
                                                      kind == KIND_KNIGHT);
        if (bOfficer && HasTwoWaysOut(node, o, piece))
            continue;
        if (kind == KIND_KNIGHT) {
            if (IsKnightJump(a, h))
                return FIGURE_UNBLOCKED;
            continue;
        }
        const int hf = h & 7, hr = h >> 3;
        if (bNodeSquares && o != h) {
            if (SquareDistance(a, h) > 2)
                continue;
            if (IsBlackPiece(piece) && SlidesAlong(node, piece, o, a)) {
                const int of = o & 7, orr = o >> 3;
                if (std::abs((b & 7) - of) > std::abs(af - of) || std::abs((b >> 3) - orr) > std::abs(ar - orr))
                    return FIGURE_UNBLOCKED;
            }
            continue;
        }
        if (SquareDistance(a, h) == 1) {
            const bool bDiagonal = af != hf && ar != hr;
            const bool bLooks = kind == KIND_QUEEN || (kind == KIND_ROOK && !bDiagonal) || (kind == KIND_BISHOP && bDiagonal);
            if (bLooks) {
                const int bf = 2 * af - hf, br = 2 * ar - hr;
                return !OnBoard(bf, br) || IsBlackPiece(node.m_squares[bf + 8 * br]) ? FIGURE_FREED_TOWARD_BLOCKED
                                                                                       : FIGURE_UNBLOCKED;
            }
        }
        if (bNodeSquares && SquareDistance(a, h) == 2) {
            const int d = g_Direction[h][a];
            if (d != DIR_NONE && (piece & SliderBit(d))) {
                const int half = (h + a) / 2;
                if (!node.m_squares[half] && b != half)
                    return FIGURE_UNBLOCKED;
            }
        }
    }
    return FIGURE_STAYS_BLOCKED;
}
