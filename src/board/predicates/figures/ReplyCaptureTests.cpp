#include "board/predicates/figures/ReplyCaptureTests.h"

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/predicates/reach/CapturePredicates.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;

int CaptureClassOfKind(int kind)
{
    switch (kind) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT: return 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    case KIND_KING: return 5;
    default: return 0;
    }
}

namespace {

// Black can take back on d after a capture there: the black king beside it
// where White does not cover d, or (unless Black must answer a check from
// elsewhere) another black man reaching d.
bool CanBlackRetake(TChessboard& node, int d)
{
    return !node.IsSquareSafeFromBlack(d);
}

// A white line piece of the direction's kind takes the man on d legally:
// the first man met from d along a direction of that kind.
bool CanWhiteSliderTake(const TChessboard& node, int d, bool bDiagonal)
{
    for (int dir = bDiagonal ? DIR_FIRST_DIAGONAL : 0; dir < (bDiagonal ? DIR_COUNT : DIR_FIRST_DIAGONAL); ++dir) {
        const int s = FirstPieceOnRay(node.m_squares, d, dir);
        if (s >= 0 && IsWhitePiece(node.m_squares[s]) && (node.m_squares[s] & SliderBit(dir)) &&
            !IsPinnedFor<true>(node, s, d))
            return true;
    }
    return false;
}

} // namespace

bool CanLastMovedPieceBeWon(TChessboard& node)
{
    // White to move: Black's man just moved; Black to move: White's.
    return node.IsWhiteToMove() ? node.CompareCaptureValue() : node.IsLastMovedPieceEnPrise();
}

uint8_t RateWhiteCapturesInList(const TChessboard& node, const TMove* moves, int count, bool bKeepMinorClass)
{
    const bool bNoHeavy = node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks == 0;
    const int king = node.WhiteKingSquare();
    int best = 0;
    for (int i = 0; i < count; ++i) {
        const int from = moves[i].m_from, to = moves[i].m_to;
        const TPieceCode victim = node.m_squares[to];
        if (!IsBlackPiece(victim))
            continue;
        if (from == king) {
            if (const_cast<TChessboard&>(node).IsSquareAttackedByBlackWithout(to & 7, to >> 3, king))
                continue;
        } else if (IsPinnedFor<true>(node, from, to)) {
            continue;
        }
        int c = CaptureClassOfKind(PieceKind(victim));
        if (c == 2 && bNoHeavy && !bKeepMinorClass)
            c = 3;
        if (c > best)
            best = c;
    }
    return static_cast<uint8_t>(best);
}

uint8_t TestKnightForkSquares(TChessboard& node, int square)
{
    uint8_t listed[16];
    int n = 0;
    const int bk = node.BlackKingSquare(), wk = node.WhiteKingSquare();
    const bool bWhiteFree = node.m_whiteKingChecker == NO_CHECK;

    // Black officers a knight's jump from the square that a white knight
    // takes for good.
    const TKnightTargets& jumps = g_KnightTargets[square];
    for (int i = 0; i < jumps.m_nTargets; ++i) {
        const int d = jumps.m_targets[i];
        if (!IsBlackOfficer(node.m_squares[d]))
            continue;
        if (!CanWhiteKnightCaptureOn(node, d & 7, d >> 3))
            continue;
        if (!bWhiteFree && node.m_whiteKingChecker != d)
            continue;
        if (!CanBlackRetake(node, d))
            listed[n++] = static_cast<uint8_t>(d);
    }
    // The first man on each line from the square, when black: taken by a
    // white slider of the line's kind, or by the white king beside both.
    for (int dir = 0; dir < DIR_COUNT; ++dir) {
        const int d = FirstPieceOnRay(node.m_squares, square, dir);
        if (d < 0 || !IsBlackPiece(node.m_squares[d]) || d == bk)
            continue;
        bool bTaken = CanWhiteSliderTake(node, d, IsDiagonal(dir));
        if (!bTaken && IsAdjacent(d, square) && IsAdjacent(d, wk) && !node.IsSquareAttackedByBlack(square & 7, square >> 3))
            bTaken = !node.IsSquareAttackedByBlackWithout(d & 7, d >> 3, wk);
        if (bTaken && !CanBlackRetake(node, d))
            listed[n++] = static_cast<uint8_t>(d);
    }
    if (n == 0)
        return 0;
    const int blackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    uint8_t result = 1;
    for (int i = 0; i < n; ++i) {
        const TPieceCode code = node.m_squares[listed[i]];
        if (!IsBlackOfficer(code))
            continue;
        const bool bHeavy = PieceKind(code) == KIND_ROOK || PieceKind(code) == KIND_QUEEN;
        if (blackOfficers == 1 || (bHeavy && node.m_nBlackRooks + node.m_nBlackQueens == 1))
            return 3;
        result = 2;
    }
    return result;
}

uint8_t FindSinglePieceSquare(const TChessboard& node)
{
    const bool bTracked = node.m_bWhitePieceSquaresValid != 0;
    auto find = [&](TPieceCode code, int tracked) -> uint8_t {
        if (bTracked)
            return static_cast<uint8_t>(tracked);
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == code)
                return static_cast<uint8_t>(s);
        return 255;
    };
    if (node.m_nWhiteQueens)
        return node.m_nWhiteQueens == 1 ? find(WHITE_QUEEN, node.m_whiteQueenSquare) : 255;
    if (node.m_nWhiteRooks)
        return node.m_nWhiteRooks == 1 ? find(WHITE_ROOK, node.m_whiteRookSquares[0]) : 255;
    if (node.m_nWhiteBishops + node.m_nWhiteKnights != 1)
        return 255;
    return node.m_nWhiteBishops ? find(WHITE_BISHOP, node.m_whiteBishopSquares[0])
                                : find(WHITE_KNIGHT, node.m_whiteKnightSquares[0]);
}

bool TestWhiteMovesRecursively(TChessboard& node)
{
    return node.CanWhiteGiveSafeCheck(0);
}
