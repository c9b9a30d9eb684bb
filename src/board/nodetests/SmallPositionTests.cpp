#include "board/nodetests/SmallPositionTests.h"

#include <algorithm>


#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SquareList.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using board_scratch::IsSliderFor;
using board_scratch::PieceValueOf;
using board_scratch::TSquareOverride;

bool IsPinnedOnLineToBlackKing(const TChessboard& node, int file, int rank)
{
    int s = file + 8 * rank, king = node.BlackKingSquare();
    int d = g_Direction[king][s];
    if (d == DIR_NONE)
        return false;
    TPieceCode code = node.m_squares[s];
    if (IsDiagonal(d)) {
        if (code & KIND_BISHOP)
            return false;
    } else {
        if (code & KIND_ROOK)
            return false;
        if (d == DIR_UP || d == DIR_DOWN) {
            if (code == BLACK_PAWN && rank > 0 && node.m_squares[s - 8] == EMPTY)
                return false;
        }
    }
    if (!IsLineClear(node.m_squares, king, s))
        return false;
    int p = FirstPieceOnRay(node.m_squares, s, d);
    return p >= 0 && IsSliderFor(node.m_squares[p], COLOR_WHITE, d);
}

void CollectPinnedWhitePieces(const TChessboard& node, TSquareList& list)
{
    auto add = [&](int s) {
        if (!IsPinnedOnLineToWhiteKing(node, s & 7, s >> 3) || list.Holds(static_cast<uint8_t>(s)))
            return;
        if (list.m_nCount < TSquareList::CAPACITY)
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
    };
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            add(node.m_whiteRookSquares[i]);
        for (int i = 0; i < node.m_nWhiteBishops && i < 2; ++i)
            add(node.m_whiteBishopSquares[i]);
        for (int i = 0; i < node.m_nWhiteKnights && i < 2; ++i)
            add(node.m_whiteKnightSquares[i]);
        return;
    }
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = node.m_squares[s];
        if ((code & 0x5C) >= 0x44 && code != WHITE_QUEEN)
            add(s);
    }
}

uint8_t FindWhitePieceLeftHanging(TChessboard& node)
{
    if (!node.m_pParent)
        return NO_SQUARE;
    int t = node.m_lastMove.m_to;
    if (node.m_squares[t] == BLACK_PAWN && ((node.m_lastMove.m_from ^ t) & 7) && node.m_pParent->m_squares[t] == EMPTY)
        t += 8;
    return FindUnderDefendedCoveredPiece(*node.m_pParent, t);
}

uint8_t FindUnderDefendedCoveredPiece(TChessboard& node, int square)
{
    uint8_t covered[64];
    int n = ListWhitePiecesAttackedFromSquare(node, square, covered);
    int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        int s = covered[i] & 63;
        uint8_t list[40];
        int k = node.ListBlackPiecesAttackingSquareDeep(s & 7, s >> 3, list);
        int j = 0;
        for (int e = 0; e < k; ++e)
            j += list[e] < 64;
        if (j == 0 && SquareDistance(s, bk) != 1)
            continue;
        k = node.ListWhitePiecesAttackingSquareDeep(s & 7, s >> 3, list);
        int w = 0;
        for (int e = 0; e < k; ++e)
            w += j == 0 || list[e] < 64;
        if (w + (SquareDistance(s, wk) == 1 ? 1 : 0) == 1)
            return static_cast<uint8_t>(s);
    }
    return NO_SQUARE;
}

bool CanWhiteCaptureChecker(TChessboard& node)
{
    int c = node.m_whiteKingChecker;
    if (c < 0 || c == DOUBLE_CHECK || !node.m_pParent || c != node.m_lastMove.m_to)
        return false;
    int wk = node.WhiteKingSquare();
    if (SquareDistance(wk, c) == 1) {
        TSquareOverride lifted(node, wk, EMPTY);
        if (!IsSquareAttackedByBlack(node, c & 7, c >> 3))
            return true;
    }
    uint8_t list[32];
    return node.ListWhitePiecesAttackingSquareDirect(c & 7, c >> 3, list) > 0;
}

bool TestRecaptureOfPinnedPiece(const TChessboard& node)
{
    // The strict form of the promoted-piece rules takes every capture as
    // secure.
    if (node.m_pContext && node.m_pContext->Fields().m_bDontLetPromotedStrict)
        return true;
    if (!node.m_pParent)
        return true;
    int t = node.m_lastMove.m_to;
    TPieceCode before = node.m_pParent->m_squares[t];
    if (!(before & COLOR_WHITE) || !IsPinnedOnLineToWhiteKing(*node.m_pParent, t & 7, t >> 3))
        return true;
    uint8_t list[40];
    int n = GetWhitePiecesReachingSquare(node, t & 7, t >> 3, list);
    int movers = 0, last = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) {
            ++movers;
            last = list[i];
        }
    if (movers == 0)
        return true;
    if (movers == 1 && last == node.WhiteKingSquare() && IsSquareAttackedByBlack(node, t & 7, t >> 3))
        return true;
    return false;
}

bool ContainsPieceCheaperThan(const TChessboard& node, uint8_t count, const uint8_t* squares, int threshold)
{
    for (int i = 0; i < count; ++i)
        if (squares[i] < 64 && PieceValueOf(node.m_squares[squares[i]]) < threshold)
            return true;
    return false;
}

bool HasBlackQueenAtMostTwoMoves(const TChessboard& node, int square)
{
    if (node.m_squares[square] != BLACK_QUEEN)
        return false;
    int moves = 0;
    for (int d = 0; d < DIR_COUNT; ++d) {
        int s = square;
        for (int k = g_RayLength[square][d]; k > 0; --k) {
            s += kDirStep[d];
            if (node.m_squares[s] == EMPTY) {
                ++moves;
                continue;
            }
            if (node.m_squares[s] & COLOR_WHITE)
                ++moves;
            break;
        }
    }
    return moves <= 2;
}

uint8_t FindLoneUnprotectedBlackPawnAttacker(const TChessboard& node, int square)
{
    uint8_t list[40];
    if (node.ListBlackPiecesAttackingSquare(square & 7, square >> 3, list) != 1)
        return 0;
    int p = list[0];
    if (p >= 64 || node.m_squares[p] != BLACK_PAWN || IsSquareAttackedByBlack(node, p & 7, p >> 3))
        return 0;
    return static_cast<uint8_t>(p);
}

bool IsWhitePawnNextToBlackKingProtected(const TChessboard& node)
{
    int bk = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != WHITE_PAWN || SquareDistance(s, bk) != 1 || (s >> 3) < 2)
            continue;
        int f = s & 7;
        if ((f > 0 && node.m_squares[s - 9] == WHITE_PAWN) || (f < 7 && node.m_squares[s - 7] == WHITE_PAWN))
            return true;
    }
    return false;
}

bool HasWhitePawnNextToBlackKing(const TChessboard& node)
{
    int bk = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_PAWN && SquareDistance(s, bk) == 1)
            return true;
    return false;
}

bool HasBlackPieceNearBlackKing(const TChessboard& node, int radius)
{
    // Only the squares of the king's box of that size can answer.
    const int bk = node.BlackKingSquare(), reach = radius + 1;
    if (reach < 0)
        return false;
    const int kf = bk & 7, kr = bk >> 3;
    return geometry::AnySquareInBox(kf - reach, kf + reach, kr - reach, kr + reach, [&](int s) {
        const TPieceCode code = node.m_squares[s];
        return (code & COLOR_BLACK) && (code & KIND_MASK) && s != bk;
    });
}

uint8_t FindFirstBlackPieceOnLongDiagonal(const TPieceCode* squares, int square)
{
    bool main = (square & 7) == (square >> 3);
    for (int i = 0; i < 8; ++i) {
        int s = main ? 9 * i : 7 + 7 * i;
        TPieceCode code = squares[s];
        if ((code & COLOR_BLACK) && (code & KIND_MASK))
            return static_cast<uint8_t>(s);
    }
    return NO_SQUARE;
}

int ClampToInnerRange(int coordinate)
{
    static constexpr int kInner[8] = {1, 1, 2, 3, 4, 5, 6, 6};
    return kInner[coordinate & 7];
}

bool IsKingConfinementHeuristicActive(const TChessboard& node, bool bWithAssert)
{
    return (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) ||
           (bWithAssert && (node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED));
}

bool IsOnLongDiagonal(int square)
{
    constexpr uint64_t kLongDiagonals = 0x8142241818244281ULL;
    return (kLongDiagonals >> square) & 1;
}

