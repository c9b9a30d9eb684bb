// Forced win lines of the queen against the black rook: a plain depth-first
// search over every White move and every Black reply, bounded by the number
// of White moves, with the technique's own goal tests at every White move.

#include "search/heuristics/preselectionpredicates/ForcedWinLines.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/MoveScoring.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/QueenAgainstRook.h"
#include "search/short/QueenMateDefences.h"

namespace {

enum class TWinLineSearch : uint8_t { Plain, Scored, Extended };

// Any command for this worker, a pause too, gives the line up: the line is
// only advice to the move order, and a held search should not go on
// spending its nodes on it (the queen-against-rook search does the same).
bool IsCommandPending(const TChessboard& node)
{
    return node.m_pProblem && node.m_pProblem->CommandAppliesTo(SolveStateOf(node).m_nWorkerId);
}

template <TWinLineSearch K, bool bRoot>
bool SearchWinLine(TChessboard& node, uint16_t a);

// After White's move, Black to move: every reply leaves a line of `next`
// White moves.  Deeper than two moves the replies are first scored and
// sorted by the defence test, whose plain refutation ends the step; at two
// or fewer each reply is asked the test on its own.  No reply: a mate wins, a stalemate
// does not.
template <TWinLineSearch K>
bool DoAllRepliesKeepLine(TChessboard& child, uint16_t a, uint16_t next)
{
    constexpr bool bScored = K == TWinLineSearch::Scored;
    TMove replies[MOVE_LIST_SIZE];
    uint8_t n = GenerateBlackMovesBySquare(child, replies);
    if (a > 2) {
        n = bScored ? ScoreAndCountBlackDefences(child, n, replies) : ScoreAndSortBlackDefences(child, n, replies);
        if (n == 255)
            return false;
    }
    if (n == 0)
        return child.m_blackKingChecker != NO_CHECK;
    TLegalBlackReplies walk(child, replies, n);
    while (walk.Next()) {
        TChessboard& after = walk.Child();
        if (a <= 2 && (bScored ? IsStrongBlackDefence(after) : IsGoodBlackDefence(after)))
            return false;
        if (!(bScored ? IsForcedWinLineScored(after, next) : IsForcedWinLine(after, next)))
            return false;
    }
    if (walk.Refuted())
        return false;
    return walk.AnyMade() || child.m_blackKingChecker != NO_CHECK;
}

template <TWinLineSearch K, bool bRoot>
bool SearchWinLine(TChessboard& node, uint16_t a)
{
    if (!node.m_pContext)
        return false;
    TBoardSolveFields& fields = node.m_pContext->Fields();
    const int target = fields.m_queenTargetSquare;
    if (target < 0 || IsCommandPending(node))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = GenerateWhiteMovesBySquare(node, moves);
    if (a > 3)
        count = ScoreWhiteMovesAgainstRookDefence(node, moves, count);
    bool bFound = false;
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        bool bProgress = false;
        if constexpr (K == TWinLineSearch::Extended)
            bProgress = IsQueenTargetPositionWon(child, target);
        bool bWins = IsQueenWinningAgainstRook(child) || AreRepliesAnsweredAtQueenTarget(child, target);
        if (!bWins && a >= 2) {
            const uint16_t next = bProgress ? static_cast<uint16_t>(a + 2) : static_cast<uint16_t>(a - 1);
            bWins = DoAllRepliesKeepLine<K>(child, a, next);
        }
        if (!bWins)
            continue;
        if constexpr (bRoot)
            fields.m_moveWinLineFirst = moves[i];
        // The extended search prefers a later progress move's line; the
        // others take the first line found.
        if (!bProgress)
            return true;
        bFound = true;
    }
    return bFound;
}

template <bool (*Find)(TChessboard&, uint16_t)>
uint16_t Deepen(TChessboard& node, TMove* pFirst, uint16_t from, uint16_t to)
{
    for (uint16_t a = from; a <= to; ++a)
        if (Find(node, a)) {
            *pFirst = node.m_pContext->Fields().m_moveWinLineFirst;
            return a;
        }
    return 0;
}

bool HasTarget(const TChessboard& node)
{
    return node.m_pContext && node.m_pContext->Fields().m_queenTargetSquare >= 0;
}

} // namespace

bool FindForcedWinLine(TChessboard& node, uint16_t a) { return SearchWinLine<TWinLineSearch::Plain, true>(node, a); }
bool FindForcedWinLineScored(TChessboard& node, uint16_t a)
{
    return SearchWinLine<TWinLineSearch::Scored, true>(node, a);
}
bool FindForcedWinLineExtended(TChessboard& node, uint16_t a)
{
    return SearchWinLine<TWinLineSearch::Extended, true>(node, a);
}
bool IsForcedWinLine(TChessboard& node, uint16_t a) { return SearchWinLine<TWinLineSearch::Plain, false>(node, a); }
bool IsForcedWinLineScored(TChessboard& node, uint16_t a)
{
    return SearchWinLine<TWinLineSearch::Scored, false>(node, a);
}

uint16_t DeepenForcedWinLine(TChessboard& node, TMove* pFirst)
{
    return HasTarget(node) ? Deepen<FindForcedWinLine>(node, pFirst, 1, 7) : 0;
}

uint16_t DeepenForcedWinLineScored(TChessboard& node, TMove* pFirst)
{
    return HasTarget(node) ? Deepen<FindForcedWinLineScored>(node, pFirst, 1, 7) : 0;
}

uint16_t DeepenShortForcedWinLine(TChessboard& node, TMove* pFirst)
{
    if (!HasTarget(node))
        return 0;
    if (const uint16_t a = Deepen<FindForcedWinLine>(node, pFirst, 1, 3))
        return a;
    return Deepen<FindForcedWinLineExtended>(node, pFirst, 4, 4);
}
