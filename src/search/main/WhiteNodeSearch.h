#pragma once
// The White-to-move node of the main mate search: its entry steps, then its
// candidate moves batch by batch with the multithreading level and the end of
// the node.

#include "search/main/WhiteNodeSteps.h"
#include "board/makers/HeurParams.h"

namespace main_search {

// What a White node knows of itself when it is entered, and its entry steps:
// the answers known already, the shallow nodes, the retry with the black king
// kept on the edge, the progress report with the stop of a watched first
// move, and the extra-bishop proof.  It holds references and a few numbers
// only, so a node that ends here costs no more than the checks it runs.
template <class K>
struct TWhiteNodeEntry {
    TChessboard& node;
    TSolveState& st;
    TSearchProblem* const pProblem;
    const char bTempRegLookup;
    const uint16_t r;
    // The proof-node count as the node found it, and its level's entries.
    const uint64_t proofCountAtEntry;
    const int level;
    const uint16_t played;
    // The Black steps below may retry with the black king kept on the edge.
    bool bEdgeRetryAllowed = false;
    uint8_t passMode = 0;
    // Where the node's White moves come from.  The context's byte is taken
    // before any entry step: the searches those steps run on this node (the
    // king kept on the edge, the extra bishop's boards) generate their own
    // moves, and never draw the indexes a thread level shares among its
    // workers nor play its list on a board that is not the list's.
    const uint8_t moveSource;

    TWhiteNodeEntry(TChessboard& n, char bLookup)
        : node(n), st(SolveStateOf(n)), pProblem(n.m_pProblem), bTempRegLookup(bLookup), r(n.m_shPliesLeft),
          proofCountAtEntry((K::CountsProofNodes || K::RecordsMateProofCount) && n.m_pProblem
                                ? n.m_pProblem->m_nProofNodeCount.load()
                                : 0),
          level(std::min<int>(r / 2, PROOF_COUNT_LEVELS - 1)), played(static_cast<uint16_t>(n.m_shPliesAtRoot - r)),
          moveSource(st.m_nMoveSource)
    {
        st.m_nMoveSource = 0;
    }

    // The entry steps in their order; true with the node's answer when one
    // of them settles the node.
    bool SettlesAtEntry(TSearchResult& answer)
    {
        if (KnowsAnswer(answer) || SettlesShallowNode(answer) || SettlesByEdgeRetry(answer))
            return true;
        if (StopsForWatchedMove()) {
            answer = SR_NO_MATE;
            return true;
        }
        if (ProvesByExtraBishop()) {
            answer = SR_MATE;
            return true;
        }
        return false;
    }

    // The entry steps of a node with one ply left, which always settle it:
    // the answer known already, or the mate in one.
    TSearchResult SettleWithOnePly()
    {
        TSearchResult answer;
        if (!KnowsAnswer(answer))
            SettlesShallowNode(answer);
        return answer;
    }

    // The precalculated table of the node's material, then the temporary
    // register.  A mate-recording node skips the table but not the register:
    // its callers take a mate without a move for a mate whose move is not
    // known, so a hit leaves its move slots empty rather than holding the
    // move of some earlier search.
    bool KnowsAnswer(TSearchResult& answer)
    {
        if constexpr (K::EntryProbes)
            if (ProbePrecalculatedTable(node, st, answer))
                return true;
        if (!bTempRegLookup && !K::AlwaysLooksUp)
            return false;
        if (ProbeTemporaryRegister<K>(node, st, answer)) {
            if constexpr (!K::EntryProbes)
                if (answer > 0) {
                    st.m_movePrecheck = NO_MOVE;
                    if constexpr (K::LevelKind == 0)
                        st.m_moveMateFound = NO_MOVE;
                }
            return true;
        }
        if (UsesNoMateMemo<K>(node, st) && IsNoMateRemembered(node, r)) {
            answer = SR_NO_MATE;
            return true;
        }
        return false;
    }

    // Node counting, and the nodes with one ply left (none at all cannot
    // occur, but ends the node with no mate).
    bool SettlesShallowNode(TSearchResult& answer)
    {
        if constexpr (K::CountsProofNodes)
            if (pProblem)
                ProofNodeCountAtEntry(level) = pProblem->m_nProofNodeCount.load();
        if (r <= 3 && pProblem) {
            CountSearchedNode(node);
            if constexpr (K::CountsProofNodes) {
                pProblem->m_nProofNodeCount.fetch_add(1);
                ++st.m_nProofNodesCounted;
            }
        }
        if (r == 1) {
            if constexpr (K::EntryProbes) {
                answer = FindMateInOneMemoized(node) ? SR_MATE : SR_NO_MATE;
            } else {
                // The mate-recording node names its mate in one too.
                answer = FindMateInOneRecordingMove(node) ? SR_MATE : SR_NO_MATE;
                if (answer == SR_MATE)
                    st.m_movePrecheck = st.m_moveMateFound;
            }
            return true;
        }
        if (r == 0) [[unlikely]] {
            answer = SR_NO_MATE;
            return true;
        }
        return false;
    }

    // Near the root, with the black king on the edge in a position of the
    // fallback's kind, the level search with the king kept there may prove
    // the mate at once.
    bool SettlesByEdgeRetry(TSearchResult& answer)
    {
        bEdgeRetryAllowed = r > 16 && played <= 9 && node.m_passState < PASS_FINAL &&
                            !((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && st.m_bKingOnEdgePreTry) &&
                            node.BlackKingEdgeDistance() == 0;
        if (!bEdgeRetryAllowed || !IsHeuristicsFallbackPosition(node))
            return false;
        answer = RetryLevelSearch<K::LevelKind, K::Log>(node);
        return answer > 0;
    }

    // Progress, at every sixteenth ply from 9 on, and the stop of a watched
    // first move: true when the node must leave.
    bool StopsForWatchedMove()
    {
        if ((r & 15) != 9 || !(r == 9 || played >= 9))
            return false;
        ReportProgress(node);
        return pProblem && (!pProblem->m_WatchedFirstMoves.empty() || pProblem->m_pFoundMovesBuffer) &&
               !PostStopForWatchedMove(*pProblem, st);
    }

    // With Black's right to pass standing in for a bishop, White's knights
    // may prove the mate on the squares of the bishop Black does not have.
    bool ProvesByExtraBishop()
    {
        passMode = node.m_moveFlags & MF_ONE_COLOR_MASK;
        if constexpr (K::EntryProbes)
            return (passMode == 1 || passMode == 2) && node.m_nWhiteKnights && !AreWhiteKnightsGuardingBlackKingZone(node) &&
                   TestExtraBishopSquares<K::LevelKind, K::Log>(node);
        return false;
    }
};

// One White node's search past its entry steps: the candidate moves batch by
// batch, the multithreading level, the move loop (with the first-move
// scheduler where the node's level uses one) and the end of the node.
template <class K>
struct TWhiteNodeSearch : TWhiteNodeEntry<K> {
    using TWhiteNodeEntry<K>::node;
    using TWhiteNodeEntry<K>::st;
    using TWhiteNodeEntry<K>::pProblem;
    using TWhiteNodeEntry<K>::bTempRegLookup;
    using TWhiteNodeEntry<K>::r;
    using TWhiteNodeEntry<K>::proofCountAtEntry;
    using TWhiteNodeEntry<K>::level;
    using TWhiteNodeEntry<K>::bEdgeRetryAllowed;
    using TWhiteNodeEntry<K>::passMode;

    bool& bRecorded;
    TWhiteNode w;
    const TShownPlyEntry shownMoves;
    // The repetition test of the children, with what they share found once.
    const TChildRepetitions childRepetitions;
    // The slot every child of the node is made in.
    TChessboard& childSlot;
    // The first-move scheduler of the batch (scheduler levels only); the
    // node's exits destroy it, which ends every slot.
    TSchedulerBatch<K::Log> batch;

    TWhiteNodeSearch(const TWhiteNodeEntry<K>& entry, bool& recorded)
        : TWhiteNodeEntry<K>(entry), bRecorded(recorded), shownMoves(entry.st, entry.r),
          childRepetitions(entry.node), childSlot(ChildSlotOf(entry.node)), batch(node, w, st)
    {
        w.moveSource = entry.moveSource;
    }

    // The node's batches of candidate moves, each searched to its end, and
    // the end of the node once no batch is left.
    TSearchResult Run()
    {
        for (;;) {
            if (const TSearchResult early = GenerateWhiteBatch(node, w, st, passMode); early > 0)
                return early;
            for (;;) {
                TSearchResult answer;
                if (SearchesBatch(answer))
                    return answer;
                if (w.bMoreMoves)
                    break;
                // The end of the node may search the list once more with a
                // relaxed mask.
                if (EndsNode(answer))
                    return answer;
            }
        }
    }

    // ---- The stores and the mate of the node.

    // The best-defence analysis records with each store what the node's proof
    // took (key 0 for the main table).
    void RecordCount(bool bStored, bool bUnderHeuristics, bool bMate = false)
    {
        if constexpr (K::CountsProofNodes || K::RecordsMateProofCount) {
            if (bStored && pProblem && (K::CountsProofNodes || bMate))
                pProblem->RecordSubtreeSize(bUnderHeuristics ? node.m_specialHeuristics : 0,
                                            bUnderHeuristics ? node.m_heurParams : 0, node, proofCountAtEntry);
        }
    }
    void StoreResult(uint16_t plies, bool bMate)
    {
        if (!bMate)
            RememberNoMateWhereNotRegistered(plies);
        RecordCount(short_solvers::StoreResult(node, plies, bMate), false, bMate);
    }
    // A no-mate the squares-only table would take, kept in the thread's memo
    // where the node uses it.
    void RememberNoMateWhereNotRegistered(uint16_t plies)
    {
        if (plies == r && UsesNoMateMemo<K>(node, st) && short_solvers::IsResultFitForStore(node, true))
            RememberNoMate(node, plies);
    }
    void StoreUnderHeuristics() { RecordCount(short_solvers::StoreNoMateUnderHeuristics(node), true); }

    // A White move that works: the node's mate, stored also for the other
    // pieces Black could have promoted to when the move takes the new piece.
    TSearchResult ProvenBy(TMove move)
    {
        if (!K::EntryProbes || (node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES))
            st.m_movePrecheck = move;
        // Move trial's recording search: its caller reads the found-mate
        // slot, as after the mate in one at a single ply.
        if constexpr (!K::EntryProbes && K::LevelKind == 0)
            st.m_moveMateFound = move;
        bRecorded = true;
        const uint16_t depth = short_solvers::ProvenMateDepth(node, r);
        if (node.m_pParent && (node.m_lastMove.m_flags & 0x1F)) {
            st.m_bPromotionCapture = move.m_to == node.m_lastMove.m_to ? 1 : 0;
            if (st.m_bPromotionCapture) {
                const uint8_t square = node.m_lastMove.m_to;
                const TPieceCode promoted = node.m_squares[square];
                uint8_t kinds[4];
                const uint8_t n = BuildPromotionKindList(promoted, kinds);
                for (uint8_t j = 0; j < n; ++j) {
                    node.m_squares[square] = static_cast<TPieceCode>(COLOR_BLACK | kinds[j]);
                    short_solvers::StoreResult(node, depth, true);
                }
                node.m_squares[square] = promoted;
            }
        }
        StoreResult(depth, true);
        return SR_MATE;
    }

    // ---- One batch.

    // The multithreading level, else the move loop over the batch.  True with
    // the node's answer when the batch ends the node.
    bool SearchesBatch(TSearchResult& answer)
    {
        // Every level kind opens its levels; the workers run the node's own
        // kind.  (The best-defence analysis opens none: its per-level counts
        // belong to one thread.)
        if (RunLevelHandOver<K::Log, K::LevelKind>(
                node, w, st, bTempRegLookup, [this](uint16_t plies, bool bMate) { StoreResult(plies, bMate); },
                [this] { StoreUnderHeuristics(); }, answer))
            return true;
        if constexpr (K::UsesScheduler) {
            batch.Close();
            if (r >= kSchedulerLevelMinPlies && IsSchedulerLevel(node, w.schedulerHint) && batch.Open()) {
                answer = SR_NO_MATE;
                return true;
            }
        }
        PublishPlyList(st, r, w.moves, w.count);
        // Every move of the batch is made on a copy of the node.  The problem
        // and the shared list are held in the loop: the searches of the moves
        // would have them read again at every move.
        const uint64_t occupied = geometry::OccupiedSquares(node.m_squares);
        TSearchProblem* const problem = pProblem;
        TSearchMoveList* const pShared = w.pShared;
        for (int i = w.firstIndex; i < w.count; i = NextIndex(pShared, i)) {
            if (problem && problem->m_nCommand.load() != CMD_RUN && EndsAtCommand(node, w, st, *problem, i, answer))
                return true;
            if (SettlesMove(i, occupied, answer))
                return true;
        }
        if (batch.Exists()) {
            // The end of the batch: every slot still out is awaited.
            if (batch.InUse() && batch.CollectAll() == TSubmission::Mate) {
                answer = ProvenBy(batch.MateMove());
                return true;
            }
            batch.Close();
        }
        w.count = 0;
        return false;
    }

    // The next move of the batch: a level worker draws it from the list it
    // shares with its siblings.
    static int NextIndex(TSearchMoveList* pShared, int i) { return pShared ? static_cast<int>(pShared->GetNextMoveIndex()) : i + 1; }

    // ---- One White move.

    // Move i of the batch (`occupied` the node's occupied squares): the king
    // move that recedes, the child, the repetition test, the heuristic
    // cut-offs, the Black step and what its answer does to the node.  True
    // with the node's answer when the move ends the node.
    bool SettlesMove(int i, uint64_t occupied, TSearchResult& answer)
    {
        if constexpr (K::CountsProofNodes)
            if (pProblem)
                ProofNodeCountAtMove(level) = pProblem->m_nProofNodeCount.load();
        TMove move = w.moves[i];
        if (RecedesFromBlackKing(move)) {
            ++w.restricted;
            return false;
        }
        TChessboard& child = CopyToSlot(node, childSlot);
        if (!child.MakeWhiteMove(move, occupied))
            return false;
        if constexpr (K::Log)
            LogMoveTried(child, move, true);
        if (RepeatsPosition(child) || IsCutOff(child, move))
            return false;

        PublishPlyIndex(st, r, i);
        // The level below keeps what earlier moves left there: every value
        // it holds was already raised into this level, so only a deeper
        // need of this move can change the node's answer.
        TSearchResult result;
        if (batch.InUse()) {
            const TSubmission submitted = batch.Submit(child, i);
            if (submitted == TSubmission::Stop) {
                answer = SR_NO_MATE;
                return true;
            }
            if (submitted == TSubmission::Mate) {
                answer = ProvenBy(batch.MateMove());
                return true;
            }
            if (submitted == TSubmission::Collected)
                return false;
            result = submitted == TSubmission::Answered ? batch.SubmittedAnswer() : SearchBlackStep(child);
        } else {
            result = SearchBlackStep(child);
        }
        return CombinesAnswer(child, move, result, answer);
    }

    // In the pass with heuristics, SH_DONTRECEDEBLACKKING skips a quiet move
    // of the white king away from the black king.
    bool RecedesFromBlackKing(const TMove& move) const
    {
        if (node.m_passState != PASS_HEURISTICS || !(node.m_specialHeuristics & SH_DONTRECEDEBLACKKING) ||
            node.m_squares[move.m_from] != WHITE_KING || node.m_squares[move.m_to] != EMPTY)
            return false;
        const int bk = node.BlackKingSquare();
        return SquareDistance(move.m_to, bk) > SquareDistance(move.m_from, bk);
    }

    // The move repeats a position that decides the node's answer: the
    // needed depth above the node names the repeated position.
    bool RepeatsPosition(TChessboard& child)
    {
        const TChessboard* repeated = childRepetitions.FindDeciding(node, child);
        if (!repeated)
            return false;
        RaiseNeededDepth(st, r + 1, repeated->m_shPliesLeft);
        ++w.repetitions;
        if constexpr (K::Log)
            LogMoveResult(child, SR_DEPTH_PROBLEM);
        return true;
    }

    // A heuristic of the pass declares the move unpromising: it is not
    // searched and the node becomes doubtful.
    bool IsCutOff(TChessboard& child, const TMove& move)
    {
        const int32_t cut = FindHeuristicCut(node, child, move);
        if (!cut)
            return false;
        ++w.restricted;
        if constexpr (K::Log) {
            st.m_nDoubtReason = cut;
            LogMoveResult(child, SR_DOUBTFUL);
        }
        return true;
    }

    // The Black step after a White move, in this thread.
    TSearchResult SearchBlackStep(TChessboard& child)
    {
        if (bEdgeRetryAllowed && IsBlackKingTrapped(child))
            return FindMateForAllRepliesWithRetry<K>(child);
        return FindMateForAllReplies<K>(child);
    }

    // What the Black step's answer does to the node: a mate ends it, a
    // doubtful answer or a repetition is counted.  True with the node's
    // answer when it ends the node.
    bool CombinesAnswer(TChessboard& child, const TMove& move, TSearchResult result, TSearchResult& answer)
    {
        if (result > 0) {
            if constexpr (K::Log)
                if (result == SR_MATE)
                    LogMoveResult(child, SR_MATE);
            if constexpr (K::CountsProofNodes) {
                // Only the working move's subtree counts: the nodes of the
                // moves tried before it here are taken off again (by a
                // subtraction, so what other threads count meanwhile stays).
                if (pProblem) {
                    const uint64_t refuted = ProofNodeCountAtMove(level) - ProofNodeCountAtEntry(level);
                    pProblem->m_nProofNodeCount.fetch_sub(refuted);
                    st.m_nProofNodesCounted -= refuted;
                }
            }
            answer = ProvenBy(move);
            return true;
        }
        if (result == SR_DOUBTFUL) {
            ++w.restricted;
        } else if (result <= SR_DEPTH_PROBLEM) {
            if (result == SR_DEPTH_PROBLEM && pProblem && IsStopForWorker(*pProblem, st)) {
                st.m_NeededDepth[r + 1] = static_cast<int16_t>(node.m_shPliesAtRoot);
                answer = SR_DEPTH_PROBLEM;
                return true;
            }
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            ++w.repetitions;
        }
        return false;
    }

    // ---- The end of the node.

    // No move worked and no batch is left: the counts make the node's answer
    // and what it stores.  True with the answer; false when the node searches
    // its list once more without the figure-unblock restriction.
    bool EndsNode(TSearchResult& answer)
    {
        if (MustAbandon(pProblem, st)) {
            answer = SR_NO_MATE;
            return true;
        }
        if (IsQuickMode(node))
            return EndsQuickly(answer);
        answer = EndsExactly();
        return true;
    }

    // Outside safe mode a repetition or a cut makes the node doubtful, and it
    // is remembered as having no mate under its heuristics.
    bool EndsQuickly(TSearchResult& answer)
    {
        const bool bMayStore = w.moveSource < 2;
        TSearchResult result;
        if (w.repetitions) {
            result = SR_DEPTH_PROBLEM;
            ++w.restricted;
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
        } else {
            result = w.restricted ? SR_DOUBTFUL : SR_NO_MATE;
        }
        if (bMayStore) {
            if (w.restricted)
                StoreUnderHeuristics();
            else
                StoreResult(r, false);
        }
        if (w.bRelaxation && (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
            w.bRelaxation = false;
            node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
            node.m_heurParams = ComputeHeurParams(node);
            w.count = w.savedCount;
            w.bMoreMoves = false;
            return false;
        }
        if constexpr (K::Log)
            LogMoveResult(node, result);
        answer = result;
        return true;
    }

    // In the final pass or safe mode a repetition counts against the node
    // only when it reaches above it, and a heuristic in the mask still makes
    // the answer doubtful.
    TSearchResult EndsExactly()
    {
        const bool bMayStore = w.moveSource < 2;
        const int needed = st.m_NeededDepth[r + 1];
        if (needed > r) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_DEPTH_PROBLEM);
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            return SR_DEPTH_PROBLEM;
        }
        if (!w.restricted && needed == 0) {
            if (bMayStore)
                StoreResult(r, false);
            if constexpr (K::Log)
                LogMoveResult(node, SR_NO_MATE);
            return SR_NO_MATE;
        }
        if (bMayStore) {
            if (node.m_specialHeuristics)
                StoreUnderHeuristics();
            else if (!w.restricted) {
                // A repetition inside the node's own subtree: no count.
                RememberNoMateWhereNotRegistered(r);
                short_solvers::StoreResult(node, r, false);
            }
        }
        if constexpr (K::Log)
            LogMoveResult(node, SR_DOUBTFUL);
        return (w.restricted || node.m_specialHeuristics) ? SR_DOUBTFUL : SR_NO_MATE;
    }
};

// The White node's search: its entry steps, then its moves.  bRecorded is
// set when the node's own move loop proved the mate and so knows its move.
template <class K>
TSearchResult SearchWhiteNode(TChessboard& node, char bTempRegLookup, bool& bRecorded)
{
    TWhiteNodeEntry<K> entry(node, bTempRegLookup);
    TSearchResult answer;
    if (entry.SettlesAtEntry(answer))
        return answer;
    TWhiteNodeSearch<K> search(entry, bRecorded);
    return search.Run();
}

} // namespace main_search
