// Whether a black pawn's straight advance is under White's control: White
// takes it where no black pawn takes back, its path is blocked, the white
// king catches it, or White forces matters from a side file.

#include "search/heuristics/positiontest/PositionTest.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/heuristics/positiontest/WhiteChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

// The black pawn on p can take on t: not pinned to its king off the line
// through p and t.
bool CanBlackPawnTake(const TChessboard& node, int p, int t)
{
    const int bk = node.BlackKingSquare();
    const int d = geometry::g_Direction[p][t];
    const bool bStaysOnLine = d != geometry::DIR_NONE && (geometry::g_Direction[p][bk] == d || geometry::g_Direction[p][bk] == geometry::Opposite(d));
    return bStaysOnLine || !IsPinnedToBlackKing(node, p & 7, p >> 3);
}

// A black pawn diagonally above (f, k) takes back there: the one on the
// file to the left first, then the one to the right.
bool CanBlackPawnRetake(const TChessboard& node, int f, int k)
{
    if (k >= 7)
        return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7 || node.m_squares[MakeSquare(pf, k + 1)] != BLACK_PAWN)
            continue;
        if (CanBlackPawnTake(node, MakeSquare(pf, k + 1), MakeSquare(f, k)))
            return true;
    }
    return false;
}

bool IsWhitePawnOn(const TChessboard& node, int f, int r)
{
    return f >= 0 && f < 8 && r >= 0 && node.m_squares[MakeSquare(f, r)] == WHITE_PAWN;
}

enum class TPawnWalk : uint8_t { Harmless, SideFiles, Runs };

// Down the pawn's file from its square: a white pawn that takes it with no
// retake, or a man blocking its way.
TPawnWalk WalkPawnFile(const TChessboard& node, int f, int r)
{
    for (int k = r; k >= 0; --k) {
        if (k > 0 && (IsWhitePawnOn(node, f - 1, k - 1) || IsWhitePawnOn(node, f + 1, k - 1)))
            return CanBlackPawnRetake(node, f, k) ? TPawnWalk::SideFiles : TPawnWalk::Harmless;
        if (k < r) {
            const TPieceCode code = node.m_squares[MakeSquare(f, k)];
            if (code == BLACK_PAWN)
                return TPawnWalk::Harmless;
            if (IsWhitePiece(code) && !CanBlackPawnRetake(node, f, k))
                return TPawnWalk::Harmless;
        }
    }
    return TPawnWalk::Runs;
}

// The white king's steps to `target` over the squares it may walk on (free
// of white men and of black attack, the black king's square included); 99
// when it cannot get there.
int CountKingPathSteps(const TChessboard& node, int target)
{
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    uint64_t allowed = 0;
    for (int s = 0; s < 64; ++s)
        if (s == wk || s == bk || (!IsWhitePiece(node.m_squares[s]) && !IsSquareAttackedByBlackExceptKing(node, s & 7, s >> 3)))
            allowed |= uint64_t{1} << s;
    uint64_t reached = uint64_t{1} << wk;
    for (int steps = 0; steps < 64; ++steps) {
        if (reached & (uint64_t{1} << target))
            return steps;
        uint64_t next = reached;
        for (int s = 0; s < 64; ++s)
            if (reached & (uint64_t{1} << s)) {
                const geometry::TKingTargets& around = geometry::g_KingTargets[s];
                for (int i = 0; i < around.m_nTargets; ++i)
                    next |= uint64_t{1} << around.m_targets[i];
            }
        next &= allowed;
        if (next == reached)
            break;
        reached = next;
    }
    return 99;
}

// White forces matters when the pawn has a side file: a mate in one, or a
// check after which the forced continuation holds, against a king with at
// most one flight square.
bool ForcesFromSideFile(TChessboard& node, int f, int r)
{
    const bool bSide = (f > 0 && TestSideFileForPawn(node, f - 1, r)) || (f < 7 && TestSideFileForPawn(node, f + 1, r));
    if (!bSide)
        return false;
    if (FindMateInOne(node))
        return true;
    if (node.m_shPliesLeft <= 1 || position_test::CountFlightsKingLifted(node) >= 2)
        return false;
    return AnyWhiteCheck(node, [](TChessboard& child, const TMove&) { return AreAllBlackRepliesMated(child); });
}

} // namespace

bool IsBlackPawnAdvanceHarmless(TChessboard& node)
{
    const TMove& last = node.m_lastMove;
    const int f = last.m_to & 7, r = last.m_to >> 3;
    if (node.m_squares[last.m_to] != BLACK_PAWN || last.m_from == last.m_to || (last.m_from & 7) != f)
        return false;
    const TPawnWalk walk = WalkPawnFile(node, f, r);
    if (walk == TPawnWalk::Harmless)
        return true;
    if (walk == TPawnWalk::Runs) {
        const int wkf = node.m_whiteKingFile, wkr = node.m_whiteKingRank;
        if (std::max(std::abs(wkf - f), wkr) <= r + 1 && CountKingPathSteps(node, MakeSquare(f, 1)) <= r + 1)
            return true;
    }
    return ForcesFromSideFile(node, f, r);
}
