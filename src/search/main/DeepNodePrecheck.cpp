#include "search/main/QuickerMates.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "search/main/KeySquareReach.h"
#include "search/main/ZugzwangTriangleSearch.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/movegen/SquareOccupation.h"
#include "board/makers/HeurParams.h"

namespace {

// The white queen on a diagonal of the black king with only black rooks, one
// at least, between them, the nearest next to the king.
bool IsQueenBehindBlackRooks(const TChessboard& node, int queen)
{
    const int bk = node.BlackKingSquare();
    const int df = (bk & 7) - (queen & 7), dr = (bk >> 3) - (queen >> 3);
    if (df == 0 || std::abs(df) != std::abs(dr))
        return false;
    const int step = (df > 0 ? 1 : -1) + 8 * (dr > 0 ? 1 : -1);
    int rooks = 0, last = -1;
    for (int s = queen + step; s != bk; s += step) {
        if (node.m_squares[s] == EMPTY)
            continue;
        if (node.m_squares[s] != BLACK_ROOK)
            return false;
        ++rooks;
        last = s;
    }
    return rooks > 0 && last == bk - step;
}

// The position of `from` as a node of its own with `plies` plies left: the
// root plies move by the same amount, and a node that becomes its own root
// loses its parent.
void Reroot(TChessboard& copy, uint16_t plies)
{
    copy.m_shPliesAtRoot = static_cast<uint16_t>(copy.m_shPliesAtRoot + plies - copy.m_shPliesLeft);
    copy.m_shPliesLeft = plies;
    if (copy.m_shPliesAtRoot == plies)
        copy.m_pParent = nullptr;
}

// White passes on a copy of `node` in `slot`.
TChessboard& MakeWhitePassInSlot(TChessboard& node, TChessboard& slot)
{
    slot = node;
    slot.m_pParent = &node;
    const uint8_t king = static_cast<uint8_t>(node.WhiteKingSquare());
    slot.m_lastMove = PackMove(king, king);
    --slot.m_shPliesLeft;
    SolveStateOf(node).m_NeededDepth[slot.m_shPliesLeft] = 0;
    return slot;
}

// Runs a search of the node under SH_USEBLOCKBLACKPAWNSLEVEL, Black's pawns
// barred at `barredPly` (the plies of the Black node whose replies are
// barred); false when a jump or stop for this worker ends the precheck.
template <class F>
bool SearchWithBlockedPawns(TChessboard& searched, TSolveState& st, uint16_t barredPly, F&& search)
{
    st.m_nBlockPawnsPly = barredPly;
    searched.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    searched.m_heurParams = ComputeHeurParams(searched);
    search();
    const TSearchProblem* pProblem = searched.m_pProblem;
    if (pProblem && pProblem->m_nCommand.load() >= CMD_JUMP) {
        const int16_t selector = pProblem->m_shSelector.load();
        if (selector == ALL_WORKERS || selector == st.m_nWorkerId) {
            st.m_nBlockPawnsPly = 0xFFFF;
            return false;
        }
    }
    st.m_nBlockPawnsPly = 0xFFFF;
    searched.m_specialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
    return true;
}

// The searches of the precheck, on a node whose mask the caller restores:
// the threat and direct-mate searches of the search kind K, and the
// special search by its mate-recording member.
template <class K>
bool RunPrecheck(TChessboard& node, TSolveState& st, TMove* pFound)
{
    TNodeStack& stack = *node.m_pContext;
    const int queen = node.m_whiteQueenSquare;
    const int b = (node.m_shPliesLeft / 3) | 1;
    const int limit = b < 3 ? 4 : std::min(b + 1, 14);

    // The shortest mate White threatens after passing.
    int threat = 0;
    for (int i = 2; i <= limit && !threat; i += 2) {
        TChessboard& passed = MakeWhitePassInSlot(node, stack.Slot(node.m_shPliesLeft));
        TChessboard& rerooted = stack.Slot(passed.m_shPliesLeft);
        rerooted = passed;
        rerooted.m_pParent = &passed;
        Reroot(rerooted, static_cast<uint16_t>(i));
        TSearchResult result = SR_NO_MATE;
        const bool bGoOn = SearchWithBlockedPawns(rerooted, st, static_cast<uint16_t>(i), [&] {
            ++rerooted.m_shPliesLeft;
            TChessboard& black = MakeWhitePassInSlot(rerooted, stack.Slot(static_cast<unsigned>(i + 1)));
            result = FindMateForAllReplies<K>(black);
        });
        if (!bGoOn)
            return false;
        if (result == SR_MATE)
            threat = i;
    }
    if (!threat)
        return false;

    // A mate one move beyond the threat needs nothing of the pattern.  The
    // barred ply is the White node's own, so no Black reply of this search
    // is barred: the mate it finds is a plain one.
    TChessboard& confirming = stack.Slot(static_cast<unsigned>(threat + 4));
    confirming = node;
    confirming.m_pParent = &node;
    Reroot(confirming, static_cast<uint16_t>(threat + 3));
    TSearchResult confirmed = SR_NO_MATE;
    if (!SearchWithBlockedPawns(confirming, st, static_cast<uint16_t>(threat + 3),
                                [&] { confirmed = FindMateNode<K>(confirming, 1); }))
        return false;
    if (confirmed > 0)
        return false;

    TZugzwangTriangleRecord record;
    FindRookPinAgainstBlackKing(node, static_cast<uint8_t>(queen), record);
    st.m_zugzwangTriangle = record;
    st.m_bTriangleFinalSearch = 0;
    st.m_bTriangleSet = 0;
    auto keepKeySquare = [&](uint8_t square) {
        node.m_nodeFlags |= NF_NO_SEASNAKE;
        st.m_queenTargetSquare = static_cast<int8_t>(square);
        st.m_shSelectionKeyPlies = node.m_shPliesLeft;
    };
    const bool bFourth = record.m_whiteQueenSquares[3] != 255;
    if (bFourth)
        keepKeySquare(record.m_whiteQueenSquares[3]);
    if (record.m_whiteQueenSquares[0] == 255) {
        if (!bFourth)
            keepKeySquare(static_cast<uint8_t>(queen));
        return false;
    }
    st.m_zugzwangTriangle.m_byExtra = static_cast<uint8_t>(threat + 1);
    st.m_bTriangleFinalSearch = 1;
    st.m_bTriangleSet = 1;
    std::memcpy(st.m_zugzwangTriangle.m_referenceSquares, confirming.m_squares, 64);
    node.m_specialHeuristics |= SH_ZUGZWANGTRIANGLES;
    node.m_nodeFlags |= NF_NO_SEASNAKE;
    node.m_heurParams = ComputeHeurParams(node);
    // The mate-recording member names the move that decides the node, or
    // none when the register knew the mate.
    const TSearchResult result = FindMateNode<TRecordingSearch<K::LevelKind>>(node, 1);
    st.m_bTriangleFinalSearch = 0;
    if (result > 0) {
        if (pFound)
            *pFound = st.m_movePrecheck;
        return true;
    }
    st.m_bTriangleSet = 0;
    return false;
}

template <class K>
bool RunDeepNodePrecheck(TChessboard& node, TMove* pFound)
{
    if (!node.m_bWhitePieceSquaresValid || !node.m_nWhiteQueens || node.m_passState == PASS_FINAL || node.m_whiteKingChecker != NO_CHECK ||
        node.m_shPliesLeft <= 20)
        return false;
    // After a black promotion White must be able to deal with the new man:
    // the main search's precheck asks that White can take it where Black
    // cannot simply take back, the level search's check only that White can
    // take it at once.
    if (node.m_pParent && (node.m_lastMove.m_flags & MOVE_PROMOTION_MASK)) {
        const int to = node.m_lastMove.m_to;
        const bool bHeld = std::is_same_v<K, TPlainSearch> ? CanWhiteOccupySquareSafely(node, to & 7, to >> 3)
                                                           : TestWhiteKingNeighbourhoodForSquare(node, to);
        if (!bHeld)
            return false;
    }
    TSolveState& st = SolveStateOf(node);
    if (!IsQueenBehindBlackRooks(node, node.m_whiteQueenSquare) || st.m_bTriangleFinalSearch || st.m_nBlockPawnsPly != 0xFFFF ||
        HasBlackPawnCapture(node) || CanBlackPieceReachKeySquares(node))
        return false;

    const uint32_t mask = node.m_specialHeuristics;
    node.m_specialHeuristics &= ~SH_REDUCTIONTOGLOBREGPOS;
    node.m_heurParams = ComputeHeurParams(node);
    node.m_blackKingChecker = NO_CHECK;
    const bool bMate = RunPrecheck<K>(node, st, pFound);
    node.m_specialHeuristics = mask;
    node.m_heurParams = ComputeHeurParams(node);
    return bMate;
}

} // namespace

bool PrecheckDeepNode(TChessboard& node, TMove* pFound)
{
    return RunDeepNodePrecheck<TPlainSearch>(node, pFound);
}

template <int kLevelKind>
bool RunLevelSearchCheck(TChessboard& node)
{
    using K = std::conditional_t<kLevelKind == 1, TDefenceRootSearch, TDefenceSearch>;
    return RunDeepNodePrecheck<K>(node, nullptr);
}

template bool RunLevelSearchCheck<1>(TChessboard&);
template bool RunLevelSearchCheck<2>(TChessboard&);
