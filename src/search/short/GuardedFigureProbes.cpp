// The probes the relaxed guarded-figure block asks after a shut-in black
// figure moved: a White move that mates against every reply proves the line
// alive; one that fails only to quiet replies which leave the figure where
// it cannot help Black leaves it undecided.

#include "search/short/GuardedFigureProbes.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

enum class TUnblockShape : uint8_t { AnyMove, ForcingCheck, MateInThree };
enum class TReplyVerdict : uint8_t { Mated, Tolerated, Fails, Stalemate };

constexpr uint8_t NO_FIGURE = 255;

uint8_t ListReplies(TChessboard& node, TMove* out)
{
    return node.m_blackKingChecker != NO_CHECK ? node.GenerateBlackMovesOutOfCheck(out) : GenerateBlackMovesBySquare(node, out);
}

// The last move took nothing (a pass takes nothing).
bool WasLastMoveQuiet(const TChessboard& node)
{
    const TMove& last = node.m_lastMove;
    return last.m_from == last.m_to || !node.m_pParent || node.m_pParent->m_squares[last.m_to] == EMPTY;
}

int GuardedCount(const TChessboard& node)
{
    return std::min<int>(SolveStateOf(node).m_guardedFigures.m_nCount, 8);
}

template <bool bOrEqual>
bool IsValuableFigureFreed(TChessboard& node, int i)
{
    const int count = GuardedCount(node);
    if (count <= 1 || i >= count)
        return false;
    const TSolveState& st = SolveStateOf(node);
    // e: where the figure stood when it was listed.  A figure that was taken
    // is valued by the man on e in the root board: for a list set at the
    // root, the figure itself.
    const int s = node.m_dontLetFigureUnblockSquares[i], e = st.m_guardedFigures.m_currentSquares[i];
    int value = 0;
    if (s < 64)
        value = board_scratch::PieceValueOf(node.m_squares[s]);
    else if (e < 64 && st.m_pRootBoard)
        value = board_scratch::PieceValueOf(st.m_pRootBoard->m_squares[e]);
    for (int j = 0; j < count; ++j) {
        const int d = node.m_dontLetFigureUnblockSquares[j];
        if (j == i || d >= 64)
            continue;
        const int other = board_scratch::PieceValueOf(node.m_squares[d]);
        if (bOrEqual ? other < value : other <= value)
            continue;
        const bool bNear = (s < 64 && SquareDistance(d, s) <= 2) || (e < 64 && SquareDistance(d, e) <= 2);
        if (bNear && CanGuardedFigureMoveToward(node, j, i))
            return true;
    }
    return false;
}

// The replies at `child` (Black to move) after a White move: mated, mated but
// for tolerated quiet replies, or the White move fails.
template <TUnblockShape shape>
TReplyVerdict JudgeReplies(TChessboard& child, const TMove* replies, uint8_t n, int index)
{
    bool bTolerated = false;
    TLegalBlackReplies walk(child, replies, n);
    while (walk.Next()) {
        TChessboard& after = walk.Child();
        if (FindMateInOne(after))
            continue;
        if constexpr (shape == TUnblockShape::MateInThree)
            if (after.m_shPliesLeft > 1 && HasForcingContinuation(after))
                continue;
        if (!WasLastMoveQuiet(after) || TestGuardedFigureAfterReply(after, index))
            return TReplyVerdict::Fails;
        bTolerated = true;
    }
    if (walk.Refuted())
        return TReplyVerdict::Fails;
    if (bTolerated)
        return TReplyVerdict::Tolerated;
    return walk.AnyMade() || child.m_blackKingChecker != NO_CHECK ? TReplyVerdict::Mated : TReplyVerdict::Stalemate;
}

uint8_t ListWhiteMoves(TChessboard& node, TUnblockShape shape, TMove* out)
{
    if (shape == TUnblockShape::ForcingCheck)
        return GenerateWhiteCheckingMoves(node, out);
    return GenerateWhiteMovesBySquare(node, out);
}

template <TUnblockShape shape>
uint8_t TestAfterUnblocking(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node) ? 1 : 0;
    constexpr uint16_t cap = shape == TUnblockShape::MateInThree ? 5 : 3;
    const uint16_t lookUp = std::min<uint16_t>(node.m_shPliesLeft, cap);
    // Only a known mate answers; a known failure lets the search run, since
    // it may still find the undecided answer.
    if (short_solvers::LookUpResult(node, lookUp, 0xFFFF) == 1)
        return 1;
    const int index = SolveStateOf(node).m_nGuardedEntry;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListWhiteMoves(node, shape, moves);
    // Every White move tried and none mating against every reply: White has
    // no mate in two, also when White has no move at all.  The forcing-check
    // form tries checks only, which proves nothing.  One-colour play set up
    // at the root refuses White moves the rules allow and puts no mark on
    // the squares the register is keyed by: its failure would tell a later
    // search of the same squares that a mate in two is none.  The other
    // one-colour modes are marked, and every node of the same key plays by
    // the same restriction.
    const bool bFailureProved = shape != TUnblockShape::ForcingCheck && node.OneColorPlayMode() != 3;
    bool bTolerated = false;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        uint8_t k = ListReplies(child, replies);
        if constexpr (shape == TUnblockShape::ForcingCheck) {
            k = FilterLegalBlackMoves(child, replies, k);
            if (k == 0) {
                if (child.m_blackKingChecker != NO_CHECK)
                    return 1; // the check mates
                continue;
            }
            const TMove& only = replies[0];
            if (k > 1 || child.m_squares[only.m_to] != EMPTY ||
                (only.m_from == child.BlackKingSquare() && !endgame_material::IsCorner(only.m_to)))
                continue;
        }
        switch (JudgeReplies<shape>(child, replies, k, index)) {
        case TReplyVerdict::Mated: return 1;
        case TReplyVerdict::Tolerated: bTolerated = true; break;
        default: break;
        }
    }
    if (bTolerated)
        return 2;
    if (bFailureProved)
        short_solvers::StoreResult(node, 3, false);
    return 0;
}

} // namespace

uint8_t TestMateInTwoAfterUnblocking(TChessboard& node) { return TestAfterUnblocking<TUnblockShape::AnyMove>(node); }
uint8_t TestForcingCheckAfterUnblocking(TChessboard& node) { return TestAfterUnblocking<TUnblockShape::ForcingCheck>(node); }
uint8_t TestMateInThreeAfterUnblocking(TChessboard& node) { return TestAfterUnblocking<TUnblockShape::MateInThree>(node); }

bool IsStrongerGuardedFigureFreed(TChessboard& node, int index) { return IsValuableFigureFreed<false>(node, index); }
bool IsNoWeakerGuardedFigureFreed(TChessboard& node, int index) { return IsValuableFigureFreed<true>(node, index); }

bool TestGuardedFigureAfterReply(TChessboard& node, int i)
{
    if (i < 0 || i >= GuardedCount(node))
        return true;
    const int s = node.m_dontLetFigureUnblockSquares[i];
    if (s >= 64)
        return IsStrongerGuardedFigureFreed(node, i);
    // A figure still beside the square where it was listed does no harm yet.
    const int e = SolveStateOf(node).m_guardedFigures.m_currentSquares[i];
    if (e < 64 && SquareDistance(s, e) <= 1 && WasLastMoveQuiet(node) &&
        (node.m_whiteKingChecker == NO_CHECK || !IsNoWeakerGuardedFigureFreed(node, i)))
        return false;
    if (!TestWhiteKingNeighbourhoodForSquare(node, s))
        return true;
    return IsNoWeakerGuardedFigureFreed(node, i);
}
