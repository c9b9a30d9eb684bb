#include "board/predicates/reach/LineCapturesThroughSquare.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/AttackTests.h"

using board_scratch::PieceValueOf;

namespace {

// The white line piece on p is held by a pin against its king for captures
// through s.
bool IsHeldByPin(const TChessboard& b, int p, int s)
{
    const int king = b.WhiteKingSquare();
    if (geometry::g_Direction[king][p] == geometry::DIR_NONE)
        return false;
    auto onEdge = [](int q) { return SquareFile(q) == 0 || SquareFile(q) == 7 || SquareRank(q) == 0 || SquareRank(q) == 7; };
    if (onEdge(p)) {
        // A man on the edge is pinned only along it, with the king there too.
        const bool bSharedEdgeFile = SquareFile(p) == SquareFile(king) && (SquareFile(p) == 0 || SquareFile(p) == 7);
        const bool bSharedEdgeRank = SquareRank(p) == SquareRank(king) && (SquareRank(p) == 0 || SquareRank(p) == 7);
        if (!onEdge(king) || (!bSharedEdgeFile && !bSharedEdgeRank))
            return false;
    }
    if (attacker_scan::OnLineThrough(king, p, s))
        return false;
    return IsPinnedToWhiteKing(b, SquareFile(p), SquareRank(p));
}

// Records (x, a) when the white man on a wins the black officer on x.
bool Evaluate(TChessboard& b, int x, int a, uint8_t* targets, uint8_t* attackers, int& n)
{
    const TPieceCode target = b.m_squares[x];
    if (!IsBlackPiece(target) || (target & KIND_MASK) == KIND_PAWN || (target & KIND_MASK) == KIND_KING || target == MARKED_EMPTY)
        return false;
    if ((b.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && b.m_squares[a] != WHITE_ROOK)
        return false;
    if (PieceValueOf(b.m_squares[a]) < PieceValueOf(target)) {
        targets[n] = static_cast<uint8_t>(x), attackers[n] = static_cast<uint8_t>(a), ++n;
        return true;
    }
    uint8_t defender;
    bool bDefended;
    {
        board_scratch::TSquareOverride emptied(b, a, EMPTY);
        bDefended = b.FindBlackPieceReachingSquare(SquareFile(x), SquareRank(x), &defender);
    }
    if (bDefended || SquareDistance(b.BlackKingSquare(), x) <= 1)
        return false;
    targets[n] = static_cast<uint8_t>(x), attackers[n] = static_cast<uint8_t>(a), ++n;
    return true;
}

// With the white line pieces known: each queen, rook and bishop on a line
// through s looks along it towards s and on; the first man it meets is the
// target, also when it stands between the piece and s (the piece's own
// capture is as good a defence to try first).  Straight lines first, then
// diagonals; a piece held by a pin is left out.
void ScanFromTrackedPieces(TChessboard& b, int s, uint8_t* targets, uint8_t* attackers, int& n)
{
    int straight[3], diagonal[3];
    int nStraight = 0, nDiagonal = 0;
    auto add = [&](int p, bool bStraightKind) {
        if (p == s || p >= 64)
            return;
        const int d = geometry::g_Direction[p][s];
        if (d == geometry::DIR_NONE || geometry::IsDiagonal(d) == bStraightKind || IsHeldByPin(b, p, s))
            return;
        int* list = bStraightKind ? straight : diagonal;
        int& count = bStraightKind ? nStraight : nDiagonal;
        for (int i = 0; i < count; ++i)
            if (list[i] == p)
                return;
        list[count++] = p;
    };
    if (b.m_nWhiteQueens) {
        add(b.m_whiteQueenSquare, true);
        add(b.m_whiteQueenSquare, false);
    }
    for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
        add(b.m_whiteRookSquares[i], true);
    for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
        add(b.m_whiteBishopSquares[i], false);
    auto look = [&](int p) {
        const int df = Sign(SquareFile(s) - SquareFile(p)), dr = Sign(SquareRank(s) - SquareRank(p));
        const int x = geometry::FirstPieceByStep(b.m_squares, SquareFile(p), SquareRank(p), df, dr);
        if (x >= 0)
            Evaluate(b, x, p, targets, attackers, n);
    };
    for (int i = 0; i < nStraight; ++i)
        look(straight[i]);
    for (int i = 0; i < nDiagonal; ++i)
        look(diagonal[i]);
}

// Without them: every direction from s, a white line piece of that
// direction's kind first on one side, a black officer first on the other.
void ScanFromSquare(TChessboard& b, int s, uint8_t* targets, uint8_t* attackers, int& n)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const int p = geometry::FirstPieceByStep(b.m_squares, SquareFile(s), SquareRank(s), df, dr);
            if (p < 0)
                continue;
            const int d = geometry::g_Direction[s][p];
            if (!board_scratch::IsSliderFor(b.m_squares[p], COLOR_WHITE, d) || IsHeldByPin(b, p, s))
                continue;
            const int x = geometry::FirstPieceByStep(b.m_squares, SquareFile(s), SquareRank(s), -df, -dr);
            if (x >= 0)
                Evaluate(b, x, p, targets, attackers, n);
        }
}

} // namespace

uint8_t FindWinningLineCapturesThroughSquare(TChessboard& b, int s, uint8_t* targets, uint8_t* attackers)
{
    if (s < 0 || s >= 64 || b.m_squares[s] != EMPTY || b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops == 0)
        return 0;
    int n = 0;
    if (b.m_bWhitePieceSquaresValid)
        ScanFromTrackedPieces(b, s, targets, attackers, n);
    else
        ScanFromSquare(b, s, targets, attackers, n);
    return static_cast<uint8_t>(n);
}
