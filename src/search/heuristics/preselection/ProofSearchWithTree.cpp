// The preselection's own proof search: short mates at deep nodes, with the
// tables, the temporary register and an optional tree of the proving lines.

#include "search/heuristics/preselection/ProofSearchWithTree.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "endgame/GlobalRegisterManager.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

#include <algorithm>

namespace {

// A search that a stop, a jump or an abort cut short proves nothing and
// stores nothing; the flag travels up through the frames of one search.
struct TProofRun {
    bool m_bInterrupted = false;
};

bool IsInterrupted(TChessboard& node, TProofRun& run)
{
    if (!run.m_bInterrupted && node.m_pProblem && PollSearchControl(*node.m_pProblem, SolveStateOf(node)) != TControlPoll::Run)
        run.m_bInterrupted = true;
    return run.m_bInterrupted;
}

int8_t FindMateWithTree(TChessboard& node, uint16_t depth, TMove* pOut, bool bStore, TMoveTreeNode* pTree, TProofRun& run);

// The Black step of the proof search: every reply answered by a mate within
// depth - 1 plies.  Its frames share the run with the White steps, so that
// an interruption anywhere below proves nothing above.
bool FindMateForAllRepliesWithTree(TChessboard& node, uint16_t depth, bool bStore, TMoveTreeNode* pTree, TProofRun& run)
{
    TMove replies[MOVE_LIST_SIZE];
    uint8_t n = GenerateBlackMovesBySquare(node, replies);
    bool bOrdered = false;
    if (bStore && n > 0) {
        bool bPass = replies[n - 1].m_from == replies[n - 1].m_to;
        if (bPass)
            --n;
        const int ordered = n > 0 ? OrderMovesByHeuristics(node, n, replies) : 0;
        if (ordered < 0)
            return false;
        n = static_cast<uint8_t>(ordered);
        bOrdered = true;
        if (bPass)
            replies[n++] = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
    }
    bool bMade = false;
    auto fail = [&] {
        if (pTree)
            pTree->Clear();
        return false;
    };
    for (int i = 0; i < n; ++i) {
        if (IsInterrupted(node, run))
            return fail();
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, bOrdered && reply.m_from != reply.m_to);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return fail();
        bMade = true;
        TMoveTreeNode* pLine = pTree ? &pTree->AddChild(reply) : nullptr;
        bool bAnswered = false;
        if (depth > 3) {
            const int last = std::min(depth - 3, 7);
            for (int j = 1; j <= last && !bAnswered; j += 2) {
                const TChessboard saved = child;
                TMove found;
                bAnswered = FindMateWithTree(child, static_cast<uint16_t>(j), &found, bStore, pLine, run) >= 1;
                child = saved;
                if (!bAnswered && pLine)
                    pLine->Clear();
            }
        }
        if (!bAnswered) {
            TMove found;
            bAnswered = FindMateWithTree(child, static_cast<uint16_t>(depth - 1), &found, bStore, pLine, run) >= 1;
        }
        if (!bAnswered)
            return fail();
    }
    if (!bMade && node.m_blackKingChecker == NO_CHECK)
        return fail();
    return true;
}

int8_t FindMateWithTree(TChessboard& node, uint16_t depth, TMove* pOut, bool bStore, TMoveTreeNode* pTree, TProofRun& run)
{
    if (node.m_shPliesLeft != node.m_shPliesAtRoot) {
        if (const int16_t n = LookUpTableMateLength(node); n >= 0) {
            const bool bMate = n != 0 && node.m_shPliesLeft >= n;
            if (bMate && pTree)
                pTree->AddRegisterLeaf();
            return bMate ? 1 : 0;
        }
        if (node.m_pParent && MayLookUpInRegister(node)) {
            TPassMarkerGuard marker(node);
            if (marker.IsKeyComplete()) {
                const TRegisterLookupResult r = node.m_pProblem->m_TempRegister->LookUp(
                    node.m_shPliesLeft, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
                if (r == REGISTER_MATE) {
                    if (pTree)
                        pTree->AddRegisterLeaf();
                    return 1;
                }
                if (r == REGISTER_NO_MATE)
                    return 0;
                if (r == REGISTER_NO_MATE_UNDER_HEURISTICS && short_solvers::MayTakeNoMateUnderHeuristics(node))
                    return -1;
            }
        }
    }
    const bool bOpposition = node.BlackKingEdgeDistance() == 0 && SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
                             (node.m_whiteKingFile == node.m_blackKingFile || node.m_whiteKingRank == node.m_blackKingRank);
    // A mate in one exactly: a mating check with a mate to follow would be a
    // three-ply proof at depth 1.
    if ((depth == 1 || bOpposition) && FindMateInOneRecordingMove(node)) {
        const TMove mate = SolveStateOf(node).m_moveMateFound;
        if (pOut)
            *pOut = mate;
        if (pTree)
            pTree->AddChild(mate);
        return 1;
    }
    if (depth == 1)
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    if (n > 0 && (node.m_shPliesLeft == node.m_shPliesAtRoot || (depth >= 11 && node.m_shPliesLeft >= 11))) {
        // The preselection only narrows White's moves; it is asked without
        // the knight-capture heuristic.
        const uint32_t mask = node.m_specialHeuristics;
        node.m_specialHeuristics &= ~SH_CAPTUREKNIGHT;
        uint8_t mates = 0, marked = 0;
        n = PreselectWhiteMoves(node, n, moves, &mates, &marked, 0, nullptr);
        node.m_specialHeuristics = mask;
    }
    // Long proofs report where they stand every three White moves.
    if (depth > 5 && (node.m_shPliesLeft - 5) % 6 == 0)
        ReportProgress(node);
    if (n == 0) {
        if (bStore)
            StoreResultInTemporaryRegister(node, depth, -1);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (IsInterrupted(node, run))
            return 0;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        // A knight taken for nothing is not taken as a mate by itself: the
        // king without flights is no proof, and the full search of the
        // replies is the main search's; the capture is proved like any move.
        std::unique_ptr<TMoveTreeNode> line;
        if (pTree)
            line = std::make_unique<TMoveTreeNode>(moves[i]);
        if (!FindMateForAllRepliesWithTree(child, static_cast<uint16_t>(depth - 1), bStore, line.get(), run))
            continue;
        if (pOut)
            *pOut = moves[i];
        if (bStore)
            StoreResultInTemporaryRegister(node, depth, 1);
        if (pTree)
            pTree->m_children.push_back(std::move(line));
        return 1;
    }
    if (bStore && !run.m_bInterrupted)
        StoreResultInTemporaryRegister(node, depth, -1);
    return 0;
}

} // namespace

int8_t FindMateWithTree(TChessboard& node, uint16_t depth, TMove* pOut, bool bStore, TMoveTreeNode* pTree)
{
    if (!node.m_pContext || depth == 0 || depth > node.m_shPliesLeft)
        return 0;
    TProofRun run;
    return FindMateWithTree(node, depth, pOut, bStore, pTree, run);
}

// A no-mate is stored for the plies searched, not for all the node has left:
// a proof bounded at depth says nothing about longer mates.
void StoreResultInTemporaryRegister(TChessboard& node, uint16_t depth, int8_t result)
{
    if (result == 1)
        short_solvers::StoreResult(node, short_solvers::ProvenMateDepth(node, node.m_shPliesLeft), true);
    else if (result == -1)
        short_solvers::StoreUnderHeuristicsAt(node, depth, true);
}
