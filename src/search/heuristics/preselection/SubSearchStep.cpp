#include "search/heuristics/preselection/Preselection.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/forcedmatesteps/ForcedMateEscalation.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/MoveSource.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/runtime/ThreatKindRetry.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/RepetitionTest.h"
#include "board/makers/HeurParams.h"

namespace {

// A mate within min(plies, bound), asked with the forced-mate switch (and,
// under "run the whole FFM cycle twice", the surrounded-king switch) off.
uint8_t QuickerMatePreSearch(TChessboard& node, uint16_t B, uint16_t p, uint16_t& f)
{
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    node.m_specialHeuristics &= ~SH_FINDFORCEDMATE;
    if (SolveStateOf(node).m_bFFMCycleTwice)
        node.m_specialHeuristics &= ~SH_ASSERTBLACKKINGSURROUNDED;
    node.m_heurParams = ComputeHeurParams(node);
    uint8_t found;
    if (B > 15) {
        f = p == 11 ? 11 : std::min<uint16_t>(p, 7);
        found = p == 11 ? LookForQuickerMate<11>(node) : LookForQuickerMate<7>(node);
    } else {
        f = std::min<uint16_t>({static_cast<uint16_t>(B - 2), p, 11});
        switch (f) {
        case 3:
        case 4: found = LookForQuickerMate<3>(node); break;
        case 5:
        case 6: found = LookForQuickerMate<5>(node); break;
        case 7:
        case 8: found = LookForQuickerMate<7>(node); break;
        case 9:
        case 10: found = LookForQuickerMate<9>(node); break;
        default: found = LookForQuickerMate<11>(node); break;
        }
    }
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return found;
}

void WritePlyTables(TSolveState& state, uint16_t ply, uint8_t count, TMove* moves)
{
    state.m_PlyMoveCount[ply].Set(count);
    state.m_PlyMoveList[ply].Set(moves);
}

void WritePlyIndex(TSolveState& state, uint16_t ply, uint8_t index)
{
    state.m_PlyMoveIndex[ply].Set(index);
    state.m_PlyMoveIndexShown[ply].Set(index);
}

} // namespace

template <int K>
uint8_t SubSearchStep(TChessboard& node, uint16_t n)
{
    TSolveState& state = SolveStateOf(node);
    const TNodeMoveSource source(state);
    const uint16_t p = node.m_shPliesLeft, r = node.m_shPliesAtRoot;
    const uint16_t B = static_cast<uint16_t>(2 * n - 1);

    // Short bounds.
    if (p <= 3 || B <= 3) {
        const uint16_t m = std::min(B, p);
        if (m != 3)
            return FindMateInOne(node) ? 1 : 0;
        if (FindMateInOne(node))
            return 1;
        if (p <= 3)
            return FindMateInTwo(node) ? 1 : 0;
        TChessboard& copy = node.m_pContext->Slot(p);
        copy = node;
        copy.m_shPliesLeft = 3;
        copy.m_pParent = node.m_pParent;
        return FindMateInTwo(copy) ? 1 : 0;
    }

    const uint8_t kind = ChooseFFMThreatKind(node, static_cast<uint8_t>(K));

    if (p % 32 == 11 && (p == 11 || r - p >= 11))
        ReportProgress(node);

    uint16_t bound = B;
    bool mate = false;
    bool jumpAnswered = false;
    uint16_t f = 0;
    if (QuickerMatePreSearch(node, B, p, f)) {
        mate = true;
        bound = f;
    } else {
        const bool gate = K == 2 && IsPositionRepeated(node, 8);
        TMove moves[MOVE_LIST_SIZE];
        // The move trial's sub-search takes the VerifyHeuristics-1 set.
        uint8_t count = source.Generates() ? GenerateFFMMovesByKind<true>(node, static_cast<uint8_t>(kind), moves, gate)
                                           : static_cast<uint8_t>(source.CopyInto(moves));
        int g = source.First();
        if (std::min(B, p) >= 13) {
            uint8_t proved = 0, unused = 0;
            count = PreselectWhiteMoves(node, count, moves, &proved, &unused, 0, nullptr);
            if (proved)
                return 1;
        }
        const TShownPlyEntry shownMoves(state, p);
        WritePlyTables(state, p, count, moves);

        for (; g < count && !mate; g = source.Next(g)) {
            switch (PollBeforeWhiteMove(node, moves, count, g)) {
            case TMovePoll::NoMate: return 0;
            case TMovePoll::Mate: return 1;
            case TMovePoll::Go: break;
            }
            TChessboard& child = CopyToChildSlot(node);
            TMove move = moves[g];
            if (!child.MakeWhiteMove(move))
                continue;
            WritePlyIndex(state, p, static_cast<uint8_t>(g));
            if (RepeatsEarlierPosition(child))
                continue;

            TMove replies[MOVE_LIST_SIZE];
            int k;
            if (child.m_blackKingChecker != NO_CHECK) {
                if (!child.CanBlackEscapeCheck()) {
                    mate = true;
                    break;
                }
                k = child.GenerateBlackMovesOutOfCheck(replies);
            } else {
                k = GenerateBlackMovesBySquare(child, replies);
            }
            if (k >= 2 && p >= 4) {
                k = OrderMovesByHeuristics(child, static_cast<uint8_t>(k), replies);
                if (k < 0)
                    continue;
            }
            const TShownPlyEntry shownReplies(state, static_cast<uint16_t>(p - 1));
            WritePlyTables(state, static_cast<uint16_t>(p - 1), static_cast<uint8_t>(k), replies);

            bool fails = false;
            TLegalBlackReplies walk(child, replies, k);
            while (!fails && walk.Next()) {
                TChessboard& gc = walk.Child();
                WritePlyIndex(state, static_cast<uint16_t>(p - 1), static_cast<uint8_t>(walk.Index()));
                if (RepeatsEarlierPosition(gc)) {
                    fails = true;
                    break;
                }
                uint8_t result = SubSearchStep<K>(gc, static_cast<uint16_t>(n - 1));
                if constexpr (K == 2) {
                    if (result == 0 && gate)
                        result = RetryAsThreatKind(gc, [n](TChessboard& next) {
                            return SubSearchStep<3>(next, static_cast<uint16_t>(n - 1));
                        });
                }
                if (WithdrawAnsweredJump(node))
                    jumpAnswered = true;
                // The second chance searches the reply's whole plies: its mate
                // counts only where they lie within the moves this step
                // answers for, so that no node is proved, or stored, shorter
                // than its mate.
                if (result == 0 && !(2 * (static_cast<int>(n) - 1) - 1 >= gc.m_shPliesLeft &&
                                     MatesBySecondChance(node, child, gc)))
                    fails = true;
            }
            if (fails || walk.Refuted())
                continue;
            if (!walk.AnyMade() && child.m_blackKingChecker == NO_CHECK)
                continue; // stalemate
            mate = true;
        }
        if (!mate)
            return 0;
    }

    // A mate whose replies a jump cut short is the user's skip, not a proof:
    // it is answered but not stored.
    if (!jumpAnswered) {
        const uint16_t s = state.m_bAdditionalPlies ? state.m_shQuickerMateShortening : 0;
        short_solvers::StoreResult(node, static_cast<uint16_t>(std::min(p, bound) + 2 * s), true);
    }
    return 1;
}

template uint8_t SubSearchStep<2>(TChessboard&, uint16_t);
template uint8_t SubSearchStep<3>(TChessboard&, uint16_t);
