#pragma once
// The bookkeeping of the best-defence root's Black step (level kind 1): what
// each reply's proof cost, the refutations it meets, and the result rules of
// the root, where every reply is weighed rather than the first escape ending
// the step.

#include <cstdint>

#include "board/Chessboard.h"
#include "board/Locks.h"
#include "board/SpecialHeuristics.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/ReplyOrderingReports.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/ProofNodeCounts.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"

namespace main_search {

class TDefenceBookkeeping {
public:
    explicit TDefenceBookkeeping(TChessboard& node)
        : m_node(node), m_pProblem(node.m_pProblem), m_recorder(node.m_pProblem),
          m_bRoot(SolveStateOf(node).m_wDefenceRootPly == node.m_shPliesLeft)
    {
    }

    // Whether the step weighs every reply (the defence root) or ends at the
    // first escape.
    bool IsRoot() const { return m_bRoot; }

    // The records go nowhere: a refutation, a failure or a stop.
    void Discard() { m_recorder.m_Records.clear(); }

    // A reply the problem's defence list already names.  The best-looking
    // defence of an earlier run is unlisted and searched again; a known
    // refutation is skipped (true) and keeps the root refuted.
    bool SkipsKnownRefutation(const TMove& reply)
    {
        if (!m_bRoot || !m_pProblem || !IsListed(reply))
            return false;
        if (m_pProblem->RemoveMarkedMove(reply))
            return false;
        m_bRefuted = true;
        return true;
    }

    // The reply was made: its cost is measured from here.
    void StartReply(const TMove& reply)
    {
        m_timer = {reply, ProofCount(), static_cast<uint32_t>(platform::GetTickCount64()), 0, true};
    }
    void MarkQuick() { m_timer.bQuick = 1; }
    // The reply is mated: its record goes to the collection.
    void FinishReply()
    {
        if (!m_timer.bActive)
            return;
        m_timer.bActive = false;
        if (m_recorder.m_bUnique)
            for (const TReplyCountRecord& r : m_recorder.m_Records)
                if (r.m_reply == m_timer.reply)
                    return;
        m_recorder.m_Records.push_back({m_timer.reply, static_cast<int64_t>(ProofCount() - m_timer.nCountAtStart),
                                        static_cast<uint32_t>(platform::GetTickCount64()) - m_timer.nTickAtStart, m_timer.bQuick});
    }
    void CancelReply() { m_timer.bActive = false; }

    // A reply after which White can no longer win: a refutation, marked in
    // the defence list.  The root reports it at once instead of searching
    // it: the maker may leave such a node half made, and its search could
    // only say what the maker said.
    void NoteHopelessReply(const TMove& reply)
    {
        if (m_bRoot)
            AnnounceRefutation(m_node, reply);
        else if (m_pProblem)
            m_pProblem->SetMoveMark(reply, false);
        Discard();
        CancelReply();
        m_bRefuted = true;
    }

    // The register knows the reply's position mated; true when that answers
    // the reply.  In the analysis the known length may make the reply quick,
    // a long one that a quick test mates is searched instead, and the
    // recorded proof count must be known (inside a quicker-mate search it
    // need not).
    bool TakesRegisterMate(TChessboard& child, const TSolveState& st)
    {
        if (!m_pProblem || !m_pProblem->m_bDefenceAnalysis.load())
            return true;
        const int length = KnownMateLength(child);
        if (length <= ((m_node.m_nodeFlags & NF_MANY_PIECES) ? 13 : 11))
            MarkQuick();
        else if (!(child.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && !(child.m_moveFlags & MF_ONE_COLOR_MASK) &&
                 QuickMateTestLevel(child))
            return false;
        return st.m_bQuickerMateMode || CountRegisterHits(*m_pProblem, child, true);
    }

    // The search of a reply answered `result` (0 or below).  True when the
    // step goes on with the next reply (the root); false when the caller's
    // own handling of the result follows (every other node).
    bool WeighsFailure(const TMove& reply, TSearchResult result)
    {
        const bool bReported = result == SR_NO_MATE ? !IsStopForAll()
                                                    : (m_node.m_passState == PASS_FINAL || m_node.m_specialHeuristics == 0);
        if (bReported)
            AnnounceRefutation(m_node, reply);
        Discard();
        CancelReply();
        if (result == SR_NO_MATE) {
            if (bReported)
                m_bRefuted = true;
        } else if (result == SR_DEPTH_PROBLEM) {
            m_bDepthProblem = true;
        } else {
            m_bOtherFailure = true;
        }
        return m_bRoot;
    }

    // The step's result once every reply was weighed, from its usual one.
    TSearchResult Result(TSearchResult usual) const
    {
        if (m_bRefuted)
            return SR_NO_MATE;
        if (m_bOtherFailure)
            return SR_DOUBTFUL;
        if (m_bDepthProblem)
            return SR_DEPTH_PROBLEM;
        return usual;
    }

private:
    struct TTimer {
        TMove reply = {};
        uint64_t nCountAtStart = 0;
        uint32_t nTickAtStart = 0;
        uint8_t bQuick = 0;
        bool bActive = false;
    };

    uint64_t ProofCount() const { return m_pProblem ? m_pProblem->m_nProofNodeCount.load() : 0; }

    bool IsListed(const TMove& reply) const
    {
        TCriticalSectionGuard guard(&m_pProblem->m_cs);
        for (const TMove& m : m_pProblem->GetDefenceList())
            if (m == reply)
                return true;
        return false;
    }

    // A jump or a stop for every worker: the search's "no mate" may then be
    // an abandoned search.  A pause only holds the solve, so an answer given
    // while it is in force is a real one.
    bool IsStopForAll() const
    {
        return m_pProblem && m_pProblem->m_nCommand.load() >= CMD_JUMP && m_pProblem->m_shSelector.load() == ALL_WORKERS;
    }

    // The length in plies of the mate the register knows for the reply's
    // position, or the look-up's code when it no longer says mate.
    static int KnownMateLength(TChessboard& child)
    {
        const uint16_t plies = child.m_shPliesLeft;
        if (plies <= 1)
            return 1;
        TAggregatedTemporaryChessboardRegister& reg = *child.m_pProblem->m_TempRegister.get();
        TPassMarkerGuard marker(child);
        const TRegisterLookupResult again = reg.LookUp(plies, child.m_squares, child.m_specialHeuristics, child.m_heurParams);
        if (again != REGISTER_MATE)
            return static_cast<int8_t>(again);
        const int16_t shortest =
            reg.FindShortestMateDepth(static_cast<uint16_t>(plies - 2), child.m_squares, child.m_specialHeuristics, child.m_heurParams);
        return shortest > 0 ? shortest : plies;
    }

    TChessboard& m_node;
    TSearchProblem* m_pProblem;
    TReplyCountRecorder m_recorder; // hands its records to the problem when the step ends
    TTimer m_timer;
    bool m_bRoot;
    bool m_bRefuted = false;
    bool m_bDepthProblem = false;
    bool m_bOtherFailure = false;
};

} // namespace main_search
