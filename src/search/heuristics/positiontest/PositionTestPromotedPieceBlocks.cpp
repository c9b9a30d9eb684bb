// The promoted-piece blocks of the position test (SH_DONTLETPROMOTEDQUEENMOVE
// and SH_DONTLETPROMOTEDFIGUREMOVE): once Black has promoted, a free move of
// the new piece cuts the line unless White mates quickly or holds the black
// king tightly.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/pawns/PromotionWins.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/PositionTestPredicates.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BoundedForcingChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

using endgame_material::BlackOfficers;
using endgame_material::IsCorner;
using endgame_material::WhiteOfficers;
using namespace position_test;

namespace {

constexpr uint8_t kMarkFreePiece = 0x80;

bool IsStrictRule(const TSolveState& st)
{
    const TChessboard* owner = st.m_pOwnerBoard;
    return st.m_bDontLetPromotedStrict || (owner && (owner->m_specialHeuristics & SH_SWEEPINGWHITEROOK));
}

// The piece on the last move's target is free of White's attack, or only
// took a heavy piece White cannot win back.
bool IsPieceFree(TChessboard& node)
{
    const int to = node.m_lastMove.m_to;
    if (!IsSquareAttackedByWhite(node, to & 7, to >> 3))
        return true;
    const TChessboard* parent = node.m_pParent;
    const TPieceCode taken = parent ? parent->m_squares[to] : TPieceCode{EMPTY};
    return IsWhitePiece(taken) && (taken & KIND_ROOK) && parent->m_blackKingChecker == NO_CHECK && TestRecaptureOfPinnedPiece(node);
}

// The king holds too much room: two flight squares, or one White cannot
// close by uncovering a line (a king in the corner is left to the probe).
bool HasKingRoom(TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    if (IsCorner(bk))
        return false;
    uint8_t n;
    {
        board_scratch::TSquareOverride lifted(node, bk, EMPTY);
        n = CollectBlackKingFlightSquares(node);
    }
    if (n >= 2)
        return true;
    return n == 1 && node.m_pContext && !HasWhiteDiscoveredAttackOnSquare(node, node.m_pContext->Fields().m_blackKingFlightSquares[0]);
}

bool WasWhiteLastMoveQueenPromotion(const TChessboard& node)
{
    return node.m_pParent && (node.m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN;
}

// The queen rule on the node whose last move was the queen's.
int8_t TestPromotedQueenMove(TChessboard& node, TMove* pReply)
{
    TSolveState& st = SolveStateOf(node);
    const int to = node.m_lastMove.m_to;
    if (SquareDistance(to, node.BlackKingSquare()) <= 1 && WhiteOfficers(node) >= 2)
        return PT_CONTINUE;
    if (IsStrictRule(st)) {
        if (!IsPieceFree(node)) {
            MarkReply(pReply, kMarkFreePiece);
            return PT_CONTINUE;
        }
        if (FindMateInOne(node))
            return PT_CONTINUE;
        if (HasKingRoom(node) && !WasWhiteLastMoveQueenPromotion(node))
            return PT_REJECTED;
        return ProbeSelectedMate(node, true) ? PT_CONTINUE : int8_t{PT_REJECTED};
    }
    if (BlackOfficers(node) <= 1 && st.m_nUnrecordedBlackFigures >= 2)
        return PT_CONTINUE;
    if (!IsPieceFree(node))
        return PT_CONTINUE;
    if (WhiteOfficers(node) < 3 && !st.m_bRootRepliesAllTested && CanWhitePromoteSafely(node) &&
        IsBlackKingConfinedInQueenEnding(node))
        return PT_CONTINUE;
    // From here on the node has no mate in one: the probes below do not
    // look for it again.
    if (FindMateInOne(node))
        return PT_CONTINUE;
    const bool bRoom = HasKingRoom(node) && !WasWhiteLastMoveQueenPromotion(node);
    if (!bRoom && ProbeSelectedMate(node, true))
        return PT_CONTINUE;
    // The exception of a queen White has just made, checking on the edge;
    // its quicker mate is the position test's, of up to eleven plies.
    const bool bFewOfficers = WhiteOfficers(node) <= 3 ||
                              (WhiteOfficers(node) == 4 && node.m_nWhiteQueens == 1 && node.m_nWhiteRooks == 0);
    if (node.m_whiteKingChecker == NO_CHECK && node.BlackKingEdgeDistance() == 0 && WasQueenPromotedRecently(node) &&
        bFewOfficers && node.CanWhiteQueenGiveCheck() && (st.m_nDepthRangeNesting != 0 || LookForQuickerMate<11>(node)))
        return PT_CONTINUE;
    // Last, a mate by checks alone within seven plies, none of them a check
    // whose checker Black can simply take.
    return FindMateByForcingChecks(node) ? PT_CONTINUE : int8_t{PT_REJECTED};
}

bool HasBlackPromoted(const TChessboard& node)
{
    return (node.m_kingFlags & KF_PROMOTED_BLACK_MASK) != 0;
}

} // namespace

int8_t TestPromotedQueenBlock(TChessboard& node, TMove* pReply, bool&)
{
    const TChessboard* parent = node.m_pParent;
    const int to = node.m_lastMove.m_to;
    if (!parent || !HasBlackPromoted(node) || node.m_squares[to] != BLACK_QUEEN ||
        parent->m_squares[node.m_lastMove.m_from] == BLACK_PAWN)
        return PT_CONTINUE;
    const TChessboard* start = SolveStateOf(node).m_pRootBoard;
    if (start && start->m_nBlackQueens && !TestPawnMoveAfterQueenMove(node, to))
        return PT_CONTINUE;
    return TestPromotedQueenMove(node, pReply);
}

int8_t TestPromotedFigureBlock(TChessboard& node, TMove* pReply, bool&)
{
    const TChessboard* parent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    if (!parent || !HasBlackPromoted(node) || last.m_from == last.m_to)
        return PT_CONTINUE;
    const TPieceCode moved = parent->m_squares[last.m_from];
    if (moved == BLACK_KING || PieceKind(moved) == KIND_PAWN || !DoesPieceStemFromBlackPawn(node, last.m_to))
        return PT_CONTINUE;
    if (node.m_squares[last.m_to] == BLACK_QUEEN)
        return TestPromotedQueenMove(node, pReply);
    const TSolveState& st = SolveStateOf(node);
    if (SquareDistance(last.m_to, node.BlackKingSquare()) <= 1 && WhiteOfficers(node) >= 2)
        return PT_CONTINUE;
    const TPieceCode taken = parent->m_squares[last.m_to];
    if (IsSquareAttackedByWhite(node, last.m_to & 7, last.m_to >> 3) && (taken == EMPTY || taken == WHITE_PAWN)) {
        if (IsStrictRule(st))
            MarkReply(pReply, kMarkFreePiece);
        return PT_CONTINUE;
    }
    if (!st.m_bRootRepliesAllTested && CanWhitePromoteSafely(node))
        return PT_CONTINUE;
    return FindMateInOne(node) ? PT_PASSES : PT_REJECTED;
}

