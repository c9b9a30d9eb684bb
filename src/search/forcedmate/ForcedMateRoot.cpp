#include "search/forcedmate/ForcedMateRoot.h"

#include <algorithm>

#include "board/PieceCodes.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/heuristics/ReplyOrdering.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/NodeTests.h"

TFFMVariant ChooseFirstFFMVariant(const TChessboard& root, bool bLog)
{
    const TSolveState& st = SolveStateOf(root);
    const uint8_t kind = st.m_nFFMKind;
    // A quicker-mate depth the user set makes the searches take it from the
    // problem (the unlimited group); the default group carries its own.
    const bool bUnlimited = root.m_pProblem && root.m_pProblem->m_shShortMateDepth >= 0;
    const uint16_t depth = bUnlimited ? 0x7fff : kind <= 6 ? 9 : 11;
    return {kind, st.GetVerifyHeuristics(), bLog, true, false, depth};
}

TFFMVariant ChooseFFMRetryVariant(const TFFMVariant& variant)
{
    TFFMVariant retry = variant;
    retry.m_nKind = 3;
    if (retry.m_wQuickerMateDepth != 0x7fff)
        retry.m_wQuickerMateDepth = 9;
    return retry;
}

namespace {

// The root as a mate in its plies (longer by the extra plies a quicker-mate
// search accepted on the way), under the register's store rules.
int8_t ProvedAtRoot(TChessboard& root)
{
    const TSolveState& st = SolveStateOf(root);
    const uint16_t depth =
        static_cast<uint16_t>(root.m_shPliesLeft + (st.m_bAdditionalPlies ? 2 * st.m_nAdditionalPlies : 0));
    short_solvers::StoreResult(root, depth, true);
    return 1;
}

// One Black reply after the first move, answered by the run's own search,
// then for kinds 0 to 2 (when the root repeats an earlier position) by the
// kind-3 search, then by the second chance.
bool MatesReply(const TChessboard& root, TChessboard& child, TChessboard& next, const TFirstFFMRun& run, bool bRetry)
{
    if (run.m_pfnOwn(next, 0x7ffe) == 1)
        return true;
    if (bRetry) {
        // The kind-3 search reads its kind's heuristic parameters.
        TSolveState& st = SolveStateOf(next);
        const uint8_t kind = st.m_nFFMKind;
        st.m_nFFMKind = 3;
        next.m_heurParams = next.ComputeHeurParams();
        const int8_t again = run.m_pfnRetry(next, 0x7ffe);
        st.m_nFFMKind = kind;
        if (again == 1)
            return true;
    }
    return MatesBySecondChance(root, child, next);
}

// Black's legal replies after the first move, the ones most likely to
// refute it first (the pass stays last); 0 when the move proves nothing:
// Black has no reply to a quiet move, or the ordering already sees a reply
// that escapes.
int CollectRootReplies(const TChessboard& root, TChessboard& child, uint8_t byVerifyHeuristics, TMove* replies)
{
    bool bPass;
    const int count = ffm_detail::CollectLegalReplies(child, replies, bPass);
    const int ordered = bPass ? count - 1 : count;
    if (ordered < 2 || root.m_shPliesLeft < 4)
        return count;
    const uint8_t n = static_cast<uint8_t>(ordered);
    const int kept = byVerifyHeuristics == 1 ? OrderMovesByHeuristics(child, n, replies) : OrderMovesQuick(child, n, replies);
    // Every reply is legal, so the ordering keeps them all unless it found
    // one after which White cannot force mate.
    return kept == ordered ? count : 0;
}

template <bool kLog>
int8_t ProveFirstMove(TChessboard& root, const TMove& move, const TFirstFFMRun& run)
{
    using namespace ffm_detail;
    const bool bRetry = run.m_pfnRetry && root.IsPositionRepeated(8);
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return 0;
    const bool bCheck = child.m_blackKingChecker != NO_CHECK;
    if (run.m_nKind == 0 && !bCheck)
        return 0;
    if constexpr (kLog)
        LogMoveTried(child, made, true);
    if (RepeatsEarlierPosition(child))
        return 0;
    if (bCheck && !child.CanBlackEscapeCheck())
        return ProvedAtRoot(root);

    TMove replies[FFM_LIST_ROOM];
    const int count = CollectRootReplies(root, child, run.m_byVerifyHeuristics, replies);
    if (count == 0)
        return 0;
    TSolveState& st = SolveStateOf(root);
    for (int i = 0; i < count; ++i) {
        if (LeavesAtCommand(child, replies, count, i, true))
            return 0;
        TChessboard& next = CopyToChildSlot(child);
        TMove reply = replies[i];
        // A reply the maker refuses is an escape: it was not searched.
        if (next.MakeBlackMove(reply, true) != BLACK_MOVE_MADE)
            return 0;
        if constexpr (kLog)
            LogMoveTried(next, reply, true);
        main_search::PublishPlyIndex(st, child.m_shPliesLeft, i);
        if (RepeatsEarlierPosition(next))
            return 0;
        if (!MatesReply(root, child, next, run, bRetry))
            return 0;
    }
    return ProvedAtRoot(root);
}

} // namespace

bool IsFirstFFMCandidate(TChessboard& root, const TMove& move, uint8_t kind, bool bFirstSet)
{
    TMove list[MOVE_LIST_SIZE];
    const bool bRepeated = root.IsPositionRepeated(8);
    const uint8_t count = bFirstSet ? GenerateFFMMovesByKind<true>(root, kind, list, bRepeated)
                                    : GenerateFFMMovesByKind<false>(root, kind, list, bRepeated);
    if (std::find(list, list + count, move) != list + count)
        return true;
    // Kind 0 plays checks only, and no check passes the threat tests below.
    if (kind == 0)
        return false;
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const int king = root.BlackKingSquare();
    const bool bKingFromAfar = root.m_squares[move.m_from] == WHITE_KING && SquareDistance(move.m_from, king) > 2 &&
                               SquareDistance(move.m_to, king) == 2;
    return bKingFromAfar ? IsShortMateAfterBlackPass(child) : IsMateInOneAfterBlackPass(child);
}

int8_t ProveFirstMoveByForcedMate(TChessboard& root, const TMove& move, const TFirstFFMRun& run, bool bLog)
{
    return bLog ? ProveFirstMove<true>(root, move, run) : ProveFirstMove<false>(root, move, run);
}

bool MatesBySecondChance(const TChessboard& root, TChessboard& child, TChessboard& next)
{
    if (next.m_shPliesLeft < 2)
        return false;
    // Only after the first move took a black officer: the black queen, or
    // another officer that leaves a position the forced-mate node test likes.
    const bool bQueenTaken = root.m_squares[child.m_lastMove.m_to] == BLACK_QUEEN && child.m_nBlackQueens == 0;
    if (!bQueenTaken && !TestAfterBlackPieceCapture(child))
        return false;
    // A simplified ending White wins by force: a heavy piece and enough
    // officers (the king near the black king counts as one), against at
    // most one black officer that cannot move.
    const int heavy = next.m_nWhiteQueens + next.m_nWhiteRooks;
    if (heavy < 1)
        return false;
    const int whiteOfficers = heavy + next.m_nWhiteBishops + next.m_nWhiteKnights;
    const bool bKingsNear = SquareDistance(next.WhiteKingSquare(), next.BlackKingSquare()) <= 3;
    if (whiteOfficers + (bKingsNear ? 1 : 0) < 3)
        return false;
    const int blackOfficers = next.m_nBlackQueens + next.m_nBlackRooks + next.m_nBlackBishops + next.m_nBlackKnights;
    if (blackOfficers > 1 || (blackOfficers == 1 && next.HasMovableBlackPiece()))
        return false;

    uint32_t& mask = next.m_specialHeuristics;
    mask &= ~SH_FINDFORCEDMATE;
    if (heavy > 1 && root.m_shPliesLeft > 13)
        mask |= SH_SKIPWORSTWHITEMOVES;
    next.m_heurParams = next.ComputeHeurParams();
    if (FindMate(next, 1) > 0)
        return true;
    constexpr uint32_t kKingConfinement = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(mask & kKingConfinement))
        return false;
    // The king confinement missed the mate: keep White's heavy pieces and
    // promoted men instead, and the black officer where it blocks.
    mask = (mask & ~kKingConfinement) | SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    uint8_t guard = 255;
    if (blackOfficers > 0) {
        for (uint8_t s = 0; s < 64; ++s)
            if (next.m_squares[s] >= BLACK_BISHOP) {
                guard = next.AddDontLetFigureUnblockSquare(s);
                break;
            }
    }
    next.m_heurParams = next.ComputeHeurParams();
    const bool bMated = FindMate(next, 1) > 0;
    if (guard < 128)
        next.RemoveDontLetFigureUnblockSquare(guard, nullptr);
    return bMated;
}

int8_t RunFirstFindForcedMate(TChessboard& root, const TMove& move, bool bLog)
{
    const TFFMVariant variant = ChooseFirstFFMVariant(root, bLog);
    if (variant.m_nKind > 9)
        return 0;
    // A kind whose search is not built proves nothing: the move waits for a
    // pass without the forced-mate run, as for any move the run cannot prove.
    const TFFMSearchFn own = FindFFMVariant(variant);
    if (!own)
        return 0;
    const TFirstFFMRun run{variant.m_nKind, variant.m_byVerifyHeuristics, own,
                           variant.m_nKind <= 2 ? FindFFMVariant(ChooseFFMRetryVariant(variant)) : nullptr};
    if (!IsFirstFFMCandidate(root, move, variant.m_nKind, variant.m_byVerifyHeuristics == 1))
        return 0;
    return ProveFirstMoveByForcedMate(root, move, run, bLog);
}
