// Late blocks of the position test about black men on the move: the
// SH_CAPTUREKNIGHT block (a black knight that has wandered off must stay
// within White's reach), the SH_ONECOLORPLAYPOSSIBLE block (a promoted black
// piece leaving its promotion square), the SH_SEASNAKE block (the black
// queen breaking free) and the SH_SWEEPINGWHITEROOK block (a black bishop
// leaving the diagonals it guarded at the top of the line).

#include "search/heuristics/positiontest/PositionTest.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/LineFromRoot.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

namespace {

// Distance of a file or rank index to the nearer edge: 0, 1, 2, 3, 3, 2, 1, 0.
int EdgeDistance(int line)
{
    return line < 4 ? line : 7 - line;
}

} // namespace

bool CanWhiteTakeManOn(TChessboard& node, int s)
{
    const bool bKingTakes = CanWhiteKingTakeOn(node, s);
    if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != s)
        return bKingTakes;
    // Beside a guarded man the king takes nothing, and a pinned man takes
    // only along its pin: the other takers are the pin-aware list's.
    uint8_t reach[64];
    return bKingTakes || ListWhitePiecesReachingSquareExt(node, s & 7, s >> 3, reach) != 0;
}

namespace {

bool IsGuardedFigureSquare(const TChessboard& node, int s)
{
    for (const uint8_t g : node.m_dontLetFigureUnblockSquares)
        if (g == s)
            return true;
    return false;
}

bool OnDiagonalOf(int a, int b)
{
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == dr || df == -dr;
}

} // namespace

int8_t TestCaptureKnightBlock(TChessboard& node, TMove*, bool&)
{
    if (SolveStateOf(node).m_bCaptureKnightOption) {
        // Every black knight that crossed to the other half of the board
        // since the top of the line must be within White's reach.
        for (int s = 0; s < 64 && node.m_nBlackKnights; ++s) {
            if (node.m_squares[s] != BLACK_KNIGHT || IsGuardedFigureSquare(node, s))
                continue;
            const int origin = node.TraceSquareBackToRoot(s);
            if (FindRootNode(node).m_squares[origin] != BLACK_KNIGHT || ((origin & 7) >= 4) == ((s & 7) >= 4))
                continue;
            if (!CanWhiteTakeManOn(node, s))
                return PT_REJECTED;
        }
        return PT_CONTINUE;
    }
    if (node.m_nBlackPawns || endgame_material::IsCorner(node.BlackKingSquare()))
        return PT_CONTINUE;
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    if (node.BlackKingEdgeDistance() == 0 && SquareDistance(wk, bk) == 2 && ((wk & 7) == (bk & 7) || (wk >> 3) == (bk >> 3)))
        return PT_CONTINUE;
    if (!node.m_nBlackKnights || endgame_material::WhiteOfficers(node) > 1)
        return PT_CONTINUE;
    int n = 0;
    while (n < 64 && node.m_squares[n] != BLACK_KNIGHT)
        ++n;
    if (n == 64)
        return PT_CONTINUE;
    if (node.m_nWhiteRooks) {
        // White has a single officer here, so without the tracked squares
        // the first rook on the board is the tracked one.
        int rook = node.m_bWhitePieceSquaresValid ? node.m_whiteRookSquares[0] : -1;
        for (int s = 0; rook < 0 && s < 64; ++s)
            rook = node.m_squares[s] == WHITE_ROOK ? s : -1;
        if (rook >= 0 && ((rook & 7) == (n & 7) || (rook >> 3) == (n >> 3)))
            return PT_CONTINUE;
    }
    const int df = (n & 7) - (bk & 7), dr = (n >> 3) - (bk >> 3);
    const int nearer = std::min(df < 0 ? -df : df, dr < 0 ? -dr : dr);
    if (nearer > 2 && EdgeDistance(n & 7) >= 2 && EdgeDistance(n >> 3) >= 2 && SquareDistance(n, wk) > 2)
        return PT_REJECTED;
    return PT_CONTINUE;
}

int8_t TestOneColorPlayBlock(TChessboard& node, TMove*, bool&)
{
    if (!node.OneColorPlayMode())
        return PT_CONTINUE;
    return IsLastMoveByPromotedBlackPiece(node) && !FindMateInOne(node) ? PT_REJECTED : PT_CONTINUE;
}

int8_t TestSeaSnakeBlock(TChessboard& node, TMove*, bool&)
{
    const TSolveState& st = SolveStateOf(node);
    // A quicker-mate search looks for its own mates: the switch stands aside.
    if (st.m_nDepthRangeNesting || st.m_bQuickerMateMode)
        return PT_PASSES;
    const int m = node.m_lastMove.m_to;
    if (node.m_squares[m] != BLACK_QUEEN || IsSquareAttackedByWhite(node, m & 7, m >> 3))
        return PT_CONTINUE;
    // The black queen broke free: only a mate at once (or in two, when the
    // switch asks for it) keeps the line.
    if (FindMateInOne(node))
        return PT_PASSES;
    return st.m_chSeaSnakeCount > 0 && FindMateInTwoCapped(node) ? PT_PASSES : PT_REJECTED;
}

int8_t TestSweepingRookBlock(TChessboard& node, TMove*, bool&)
{
    const int b = node.m_lastMove.m_to;
    if (node.m_squares[b] != BLACK_BISHOP || SquareColor(b) == SquareColor(node.BlackKingSquare()) || b == node.m_lastMove.m_from)
        return PT_CONTINUE;
    const TChessboard* pTop = &FindRootNode(node);
    const int s0 = node.TraceSquareBackToRoot(b);
    // A bishop that was a pawn at the top of the line guards nothing there:
    // only a short mate keeps the line.
    if (IsBlackPawnCode(pTop->m_squares[s0]))
        return FindMateInTwoCapped(node) ? PT_PASSES : PT_REJECTED;
    // The bishop may stay on the diagonals it held at the top, and on those
    // of the square beside the king that it covered from next to the king.
    int s1 = -1;
    const int topKing = pTop->BlackKingSquare();
    const int df = (s0 & 7) - (topKing & 7), dr = (s0 >> 3) - (topKing >> 3);
    if ((df < 0 ? -df : df) + (dr < 0 ? -dr : dr) == 1) {
        const uint8_t s = FindDiagonalNeighbourNextToBlackKing(*pTop, s0);
        s1 = s < 64 ? s : -1;
    }
    if (b == s0 || OnDiagonalOf(b, s0) || (s1 >= 0 && (b == s1 || OnDiagonalOf(b, s1))))
        return PT_CONTINUE;
    if (TestWhiteKingNeighbourhoodForSquare(node, b))
        return PT_CONTINUE;
    return FindMateInTwoCapped(node) ? PT_PASSES : PT_REJECTED;
}
