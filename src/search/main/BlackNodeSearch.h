#pragma once
// The Black-to-move node of the main mate search: its replies batch by batch,
// each settled by a register, a table, a quick test or the White step below.

#include "search/main/MainSearchNodeSteps.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

namespace main_search {

// Whether the Black reply that led from node to child completes a figure
// blockade that the search is to guard: near the root (17 plies or more
// left, fewer than 7 played) and while the heuristic may be switched on by
// the search (the dialog's "let program apply this heuristics dynamically",
// on after every reset of the selection, off once the relaxation drops the
// guarded figures).
inline bool IsBlockadeReplyToGuard(const TChessboard& node, TChessboard& child, const TSolveState& st)
{
    const uint16_t r = node.m_shPliesLeft;
    const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - r);
    return r >= 17 && played < 7 && st.m_bCanApplyDlfuDynamically && DoesLastMoveCompleteFigureBlockade(child);
}

// How one Black reply leaves the step: answered by a mate, still open for the
// next test, weighed by the best-defence root and passed over, or ending the
// node.
enum class TReplyStep { Answered, Open, Next, End };

template <class K>
struct TWhiteNodeEntry;

// One Black-to-move node's search once it has plies left: its replies batch
// by batch (all at once and ordered, or piece by piece near the leaves), each
// reply settled by the temporary register, a precalculated table, a quick
// test or the White step below it.
template <class K>
struct TBlackNodeSearch {
    TChessboard& node;
    TSolveState& st;
    TSearchProblem* const pProblem;
    const uint16_t r;
    // The best-defence root's records reach the problem on every way out.
    [[no_unique_address]] TDefenceBookOf<K> book;
    const bool bFull;
    TMove replies[MOVE_LIST_SIZE];
    uint8_t count = 0;
    uint64_t pendingMen = 0; // the piece mode's black men still to visit
    bool bMenSifted = false; // those that cannot move are out of pendingMen
    bool bMorePieces = false;
    bool bLegalReply = false;
    move_maker::TBlackRefusalTest refusals;

    TBlackNodeSearch(TChessboard& n, TSolveState& state)
        : node(n), st(state), pProblem(n.m_pProblem), r(n.m_shPliesLeft), book(n), bFull(UsesFullReplyGeneration(n)), refusals(n)
    {
    }

    // The batches in turn; the node is mated when every reply was answered.
    TSearchResult Run()
    {
        TSearchResult answer;
        if (EndsAtFirstBatch(answer))
            return answer;
        const TShownPlyEntry shownReplies(st, r);
        for (;;) {
            if (EndsInBatch(answer))
                return answer;
            if (!bMorePieces)
                break;
            if (!bMenSifted) {
                pendingMen &= BlackMenThatMayMove(node);
                bMenSifted = true;
            }
            bMorePieces = NextBlackPieceBatch(node, refusals, pendingMen, bMenSifted, replies, count);
            AppendPassReply(node, replies, count);
            if (!count)
                break;
        }
        const TSearchResult usual = bLegalReply || node.m_blackKingChecker >= 0 ? SR_MATE : SR_NO_MATE;
        if constexpr (K::KeepsDefenceBook)
            return book.Result(usual);
        return usual;
    }

    // ---- The replies.

    // The first batch: every reply, ordered; the replies to a check; or the
    // moves of the first black man that has any.  True with the node's answer
    // when the ordering settles the node.
    bool EndsAtFirstBatch(TSearchResult& answer)
    {
        if (!bFull) {
            if (node.m_blackKingChecker >= 0) {
                count = node.GenerateBlackMovesOutOfCheck(replies);
            } else {
                pendingMen = geometry::SquaresWithBit(node.m_squares, COLOR_BLACK);
                bMorePieces = NextBlackPieceBatch(node, refusals, pendingMen, bMenSifted, replies, count);
                AppendPassReply(node, replies, count);
            }
            return false;
        }
        count = GenerateBlackMovesBySquare(node, replies);
        // The pass goes after the ordering, which knows nothing of it.
        if (count && replies[count - 1].m_from == replies[count - 1].m_to)
            --count;
        const int ordered = OrderReplies<OrderingMemberOf<K>()>(node, count, replies);
        if (ordered < 0) {
            answer = AnswerOfFailedOrdering(ordered);
            return true;
        }
        count = static_cast<uint8_t>(ordered);
        if (r + 1 == node.m_shPliesAtRoot)
            TestFirstReplyPin(node, st);
        AppendPassReply(node, replies, count);
        return false;
    }

    // The ordering's own searches ended without an order: a jump above them,
    // a stop, a doubt, or a repetition that may reach above the node.
    //
    // A repetition above the node hands its ply's need to the entry above,
    // which the parent reads right after the answer.  The entry is
    // overwritten, not raised: what it holds is left by a search that nobody
    // took it from (another node of this ply, a failed first attempt, the
    // state a slot's context was cloned from), and the parent keeps the needs
    // of its earlier moves in its own entry.
    TSearchResult AnswerOfFailedOrdering(int ordered)
    {
        if (IsJumpAboveOrderingRoot(node))
            return SR_NO_MATE;
        if constexpr (K::KeepsDefenceBook)
            book.Discard();
        if (ordered == SR_NOT_SEARCHED) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_NO_MATE);
            return SR_NO_MATE;
        }
        if (ordered == SR_DOUBTFUL) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_DOUBTFUL);
            return SR_DOUBTFUL;
        }
        if (st.m_NeededDepth[r] > r) {
            st.PassNeededDepthUp(r);
            return static_cast<TSearchResult>(ordered);
        }
        return SR_DOUBTFUL;
    }

    // One batch, published for the progress display and the ordering.  True
    // with the node's answer when a reply or a command ends the node.
    bool EndsInBatch(TSearchResult& answer)
    {
        PublishPlyList(st, r, replies, count);
        for (int i = 0; i <= count; ++i) {
            // The control block is looked at before each reply and once more
            // after the last one of a batch.
            if (pProblem && IsCommandOrHoldPending() && EndsAtCommand(i, answer))
                return true;
            if (i >= count)
                break;
            if (EndsAtReply(i, IsRefusedUnmade(i), answer))
                return true;
        }
        return false;
    }

    // The piece mode's replies are made with their legality tested, and
    // near the leaves most of those the maker refuses are a pinned man's:
    // they are told from the node's own board, before the copy and the make.
    // The full generation's replies are all legal.
    bool IsRefusedUnmade(int i)
    {
        return !bFull && refusals.Refuses(replies[i]);
    }

    // The control block's poll finds nothing to do while the command is to
    // run and no hold or abort is set: that is looked at here, without a call.
    bool IsCommandOrHoldPending() const
    {
        return pProblem->m_nCommand.load() != CMD_RUN || st.m_nAbortLevel.Get() != 0;
    }

    // A stop ends the node; a jump above it too, and a jump at it postpones
    // the reply just searched (i is the next to try).
    bool EndsAtCommand(int& i, TSearchResult& answer)
    {
        const TControlPoll poll = PollSearchControl(*pProblem, st);
        answer = SR_NO_MATE;
        if (poll == TControlPoll::Stop) {
            if constexpr (K::KeepsDefenceBook)
                book.Discard();
            return true;
        }
        if (poll != TControlPoll::Jump)
            return false;
        return !FollowJumpAtNode(node, replies, count, i);
    }

    // ---- One reply.

    // Reply i: made on the child (unless refused unmade), then settled by the
    // register, a table or a quick test, or searched.  An answered promotion passes over Black's
    // other promotions on the same squares.  True with the node's answer when
    // the reply ends the node.
    bool EndsAtReply(int& i, bool bRefused, TSearchResult& answer)
    {
        if constexpr (K::KeepsDefenceBook)
            if (book.SkipsKnownRefutation(replies[i]))
                return false;

        if (bRefused)
            return false;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        // The full generation's replies are legal, and so is a man's move
        // the refusal test let through: the maker need not test it again.
        const bool bLegal = bFull || move_maker::ClassifyUnmadeBlackMove(node, reply) == move_maker::TUnmadeBlackMove::ManMove;
        const TBlackMoveResult made = child.MakeBlackMove(reply, bLegal, refusals.KnownOccupied());
        if (made == BLACK_MOVE_REFUSED)
            return false;
        if constexpr (K::Log)
            LogMoveTried(child, reply, made != BLACK_MOVE_REFUTES);
        bLegalReply = true;
        PublishPlyIndex(st, r, i);
        if constexpr (K::KeepsDefenceBook) {
            book.StartReply(replies[i]);
            if (made == BLACK_MOVE_REFUTES) {
                book.NoteHopelessReply(replies[i]);
                answer = SR_NO_MATE;
                return !book.IsRoot();
            }
        } else if (made == BLACK_MOVE_REFUTES) {
            answer = SR_NO_MATE;
            return true;
        }
        KeepZugzwangTrianglesWhereTheyHold(child);
        TradeBlackBishopForPass(node, child);

        TReplyStep step = LooksUpRegister(child, i, answer);
        if (step == TReplyStep::Open && !LeavesQuickTestsOut(child))
            step = RunsQuickTests(child);
        if (step == TReplyStep::Open)
            step = SearchesReply(child, i, answer);
        if (step != TReplyStep::Answered)
            return step == TReplyStep::End;

        if constexpr (K::KeepsDefenceBook)
            book.FinishReply();
        if ((replies[i].m_flags & 0x1F) && st.m_bPromotionCapture) {
            st.m_bPromotionCapture = 0;
            i = DropPromotionDuplicates(replies, count, i);
            PublishPlyList(st, r, replies, count);
        }
        return false;
    }

    // The zugzwang triangles hold below the reply only while its position
    // still matches theirs.
    void KeepZugzwangTrianglesWhereTheyHold(TChessboard& child) const
    {
        if ((node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && !IsZugzwangTriangleMatch(child, st.m_zugzwangTriangle)) {
            child.m_specialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
            child.m_heurParams = ComputeHeurParams(child);
        }
    }

    // The temporary register: a mate it knows answers the reply, an escape it
    // knows ends the node (the best-defence root weighs it and goes on).
    TReplyStep LooksUpRegister(TChessboard& child, int i, TSearchResult& answer)
    {
        if (r <= 2 || !MayLookUp(child, st))
            return TReplyStep::Open;
        // Only a mate within the reply's own plies answers it: a longer one
        // would let the node above store its mate at too short a depth.
        const int8_t found = static_cast<int8_t>(LookUpNode(child, child.m_shPliesLeft, 0));
        if (found > 0) {
            bool bTaken;
            if constexpr (K::KeepsDefenceBook)
                bTaken = book.TakesRegisterMate(child, st);
            else
                bTaken = !pProblem->m_bDefenceAnalysis.load() || st.m_bQuickerMateMode ||
                         CountRegisterHits(*pProblem, child, K::CreditsProofCount);
            if (!bTaken)
                return TReplyStep::Open;
            if constexpr (K::Log)
                LogMessage(child, "Mate found (pos.in temp.reg.)");
            return TReplyStep::Answered;
        }
        if (found == 0 || (found == -1 && node.m_passState < PASS_FINAL)) {
            // The best-defence root weighs the escape the register knows
            // like one its search finds, and goes on: every escape of the
            // root is marked and reported, and one the register happens to
            // know first must not hide the others.
            if constexpr (K::KeepsDefenceBook) {
                if (book.IsRoot()) {
                    book.WeighsFailure(replies[i], found);
                    return TReplyStep::Next;
                }
                book.FinishReply();
            }
            if constexpr (K::Log) {
                st.m_nDoubtReason = found;
                LogMoveResult(child, found);
            }
            answer = found;
            return TReplyStep::End;
        }
        return TReplyStep::Open;
    }

    // The quick tests are left out under the zugzwang triangles, and where a
    // table of the child's material exists: the full search meets it there.
    static bool LeavesQuickTestsOut(TChessboard& child)
    {
        if (child.m_specialHeuristics & SH_ZUGZWANGTRIANGLES)
            return true;
        if (!(child.m_nodeFlags & NF_PRECALCULATED) || !IsFreeOfCastlingAndEnPassant(child))
            return false;
        TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(child);
        return static_cast<bool>(table);
    }

    // The quick test of the reply: the quick node test before the final
    // pass, then a shortest-mate solver by a bound from the black king's room.
    TReplyStep RunsQuickTests(TChessboard& child)
    {
        const uint8_t quick = RunQuickerMateSolver<K>(child, node.m_passState < PASS_FINAL ? 0xFFFF : ChooseQuickerMateBound(child));
        if (!quick)
            return TReplyStep::Open;
        if constexpr (K::KeepsDefenceBook)
            book.MarkQuick();
        if constexpr (K::Log)
            if (st.m_bAdditionalPlies)
                LogMessage(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
        return TReplyStep::Answered;
    }

    // The White step below the reply; an escape ends the node, a repetition
    // ends it with the needed depth when that reaches above it.
    TReplyStep SearchesReply(TChessboard& child, int i, TSearchResult& answer)
    {
        // The ply's needed depth is kept across the replies: what an earlier
        // reply's search raised there still bounds what this node may claim.
        const TSearchResult result = SearchWhiteStep(child);
        if (result > 0)
            return TReplyStep::Answered;
        if constexpr (K::Log)
            if (result == 0 || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED)
                LogMoveResult(child, result);
        if constexpr (K::KeepsDefenceBook)
            if (book.WeighsFailure(replies[i], result))
                return TReplyStep::Next;
        if (result == SR_NO_MATE || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED) {
            answer = result;
        } else if (st.m_NeededDepth[r] > r) {
            // Overwritten, as after a failed ordering (AnswerOfFailedOrdering).
            st.PassNeededDepthUp(r);
            answer = result;
        } else {
            answer = node.m_passState == PASS_HEURISTICS ? SR_DOUBTFUL : SR_NO_MATE;
        }
        return TReplyStep::End;
    }

    // Near the root a reply that completes a figure blockade is searched
    // first with the figures kept from unblocking, then plainly.
    TSearchResult SearchWhiteStep(TChessboard& child)
    {
        // Most replies leave White one ply, where the node's entry always
        // settles it: that is done here, without the White node's frame.
        if (child.m_shPliesLeft == 1)
            return TWhiteNodeEntry<typename K::ReplySearch>(child, K::ReplyLookUp).SettleWithOnePly();
        if (!IsBlockadeReplyToGuard(node, child, st))
            return FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        const uint32_t mask = child.m_specialHeuristics, params = child.m_heurParams;
        child.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        child.m_heurParams = ComputeHeurParams(child);
        TSearchResult result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        child.m_specialHeuristics = mask;
        child.m_heurParams = params;
        if (result <= 0)
            result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        return result;
    }
};
} // namespace main_search

// ---------------------------------------------------------------------------
// The Black-to-move step.

template <class K>
TSearchResult FindMateForAllReplies(TChessboard& node)
{
    using namespace main_search;
    TSolveState& st = SolveStateOf(node);
    if (!WaitWhileHeld(node.m_pProblem, st))
        return SR_NO_MATE;
    if (node.m_shPliesLeft == 0)
        return node.m_blackKingChecker < 0 ? SR_NO_MATE : (node.CanBlackEscapeCheck() ? SR_NO_MATE : SR_MATE);
    TBlackNodeSearch<K> search(node, st);
    return search.Run();
}

template <class K>
TSearchResult FindMateForAllRepliesWithRetry(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    const uint8_t preTry = st.m_bKingOnEdgePreTry;

    ++st.m_nKingOnEdgePreTryNesting;
    node.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    st.m_bKingOnEdgePreTry = 1;
    node.m_heurParams = ComputeHeurParams(node);
    TSearchResult result = FindMateForAllReplies<K>(node);
    --st.m_nKingOnEdgePreTryNesting;

    if (result <= 0) {
        node.m_specialHeuristics = mask;
        node.m_heurParams = params;
        st.m_bKingOnEdgePreTry = preTry;
        result = FindMateForAllReplies<K>(node);
    }
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    st.m_bKingOnEdgePreTry = preTry;
    return result;
}
