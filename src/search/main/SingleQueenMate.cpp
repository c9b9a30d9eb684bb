#include "search/main/SingleQueenMate.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/SingleQueenMateSquares.h"
#include "search/main/MainMateSearchBody.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/makers/HeurParams.h"

namespace {

using main_search::LookUpNode;
using main_search::MayLookUp;
using main_search::ProbePrecalculatedTable;
using main_search::PublishPlyIndex;

constexpr uint8_t kNoCandidate = 0xFF;

// Empties the candidate list: the next top call chooses again.
void ResetCandidates(TSolveState& st)
{
    st.m_SingleQueenTrials[0] = kNoCandidate;
    st.m_SingleQueenTrials[1] = st.m_SingleQueenTrials[2] = st.m_SingleQueenTrials[3] = 0;
    st.m_iSingleQueenMateTarget = 0;
    st.m_bNoFurtherSingleQueenTrial = 255;
}

// King distance from the black king to the target square; no target (255)
// reads as file 7, rank 31, out of every king's reach.
int DistanceToTarget(const TChessboard& node, uint8_t target)
{
    return std::max(std::abs(node.m_blackKingFile - (target & 7)), std::abs(node.m_blackKingRank - (target >> 3)));
}

void SetCandidates(TSolveState& st, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        st.m_SingleQueenTrials[i] = static_cast<uint8_t>(word >> (8 * i));
}

bool IsOfficer(TPieceCode code)
{
    const int kind = code & KIND_MASK;
    return kind == KIND_QUEEN || kind == KIND_ROOK || kind == KIND_BISHOP || kind == KIND_KNIGHT;
}

// A line towards the candidate square counts from the start when the square
// is inside the board; on an edge only while the black king shares its edge.
bool IsOnCandidateLine(const TChessboard& node, uint8_t candidate)
{
    const int file = candidate & 7, rank = candidate >> 3;
    const bool bEdgeFile = file == 0 || file == 7, bEdgeRank = rank == 0 || rank == 7;
    if (!bEdgeFile && !bEdgeRank)
        return true;
    if (bEdgeFile)
        return node.m_blackKingFile == file;
    return node.m_blackKingRank == rank;
}

// Outcome of the per-move control check.
enum class TControl { Go, Leave };

// The control block before move i of a White node: a stop, or a jump acting
// above this node, leaves it (no mate); a jump at or below it postpones the
// previous move as asked and is consumed; a pause waits.
TControl ObeyControl(TChessboard& node, TSolveState& st, TMove* moves, uint8_t& count, int& i)
{
    TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem)
        return TControl::Go;
    const TControlPoll poll = PollSearchControl(*pProblem, st);
    if (poll == TControlPoll::Stop)
        return TControl::Leave;
    if (poll == TControlPoll::Jump && !FollowJumpAtNode(node, moves, count, i))
        return TControl::Leave;
    return TControl::Go;
}

// White's moves at the node: the queen's alone while there is one.
uint8_t GenerateQueenSearchMoves(const TChessboard& node, TMove* moves)
{
    if (node.m_nWhiteQueens > 0)
        return node.GenerateWhiteMovesFromSquare(node.m_whiteQueenSquare, moves);
    if (node.m_whiteKingChecker != NO_CHECK)
        return node.GenerateWhiteMovesOutOfCheck(moves);
    uint8_t count = 0, next = 0, total = 0;
    while (node.GenerateWhiteMovesFrom(moves + total, count, next)) {
        total = static_cast<uint8_t>(total + count);
        count = 0;
    }
    return total;
}

// The temporary register's answer for a node below the root: 1 a mate, 0 no
// mate at all, -1 a failure kept under the node's heuristics (its mask and
// HeurParams, which name the candidate square).
bool LookUpQueenNode(TChessboard& node, TSolveState& st, int8_t& answer)
{
    if (node.m_shPliesLeft == node.m_shPliesAtRoot || !MayLookUp(node, st))
        return false;
    const TRegisterLookupResult found = LookUpNode(node, node.m_shPliesLeft, 0);
    if (found != REGISTER_MATE && found != REGISTER_NO_MATE && found != REGISTER_NO_MATE_UNDER_HEURISTICS)
        return false;
    answer = static_cast<int8_t>(found);
    return true;
}

// The move loop of one White node for the current candidate.  At the top
// (bTop) only this worker's share is searched, proved moves are collected
// and skipped, and the loop goes on to the next candidates.
int8_t SearchQueenMoves(TChessboard& node, bool bOnCandidateLine, bool bTop)
{
    TSolveState& st = SolveStateOf(node);
    TSearchProblem* pProblem = node.m_pProblem;
    const uint16_t plies = node.m_shPliesLeft;
    if (int8_t known = 0; LookUpQueenNode(node, st, known))
        return known;
    if (plies == 1) {
        // The last White move is a node searched, as in the main search.
        CountSearchedNode(node);
        return FindMateInOne(node) ? 1 : 0;
    }
    if (node.m_nWhiteQueens == 0 && node.m_nWhitePawns == 0)
        return -1;
    if (plies % 16 == 9)
        ReportProgress(node);

    const int threads = bTop ? std::max<int>(1, st.m_nSolveThreads) : 1;
    const int share = bTop && st.m_nWorkerId >= 0 ? st.m_nWorkerId % threads : 0;
    bool bDoubtful = false;
    for (;;) {
        const uint8_t candidate = st.m_SingleQueenTrials[st.m_iSingleQueenMateTarget & 3];
        TMove moves[MOVE_LIST_SIZE];
        uint8_t count = GenerateQueenSearchMoves(node, moves);
        // The ordering's mate in one is taken below the top only: the top
        // must name its proved moves.
        if (OrderWhiteMovesForSingleQueenMate(node, count, moves, candidate) && !bTop)
            return 1;
        const TShownPlyEntry shownMoves(st, plies);
        PublishPlyList(st, plies, moves, count);
        for (int i = 0; i < count; ++i) {
            if (i % threads != share)
                continue;
            if (bTop && st.m_vFoundMoves.Contains(moves[i].m_from, moves[i].m_to, moves[i].PromotionKind()))
                continue;
            if (ObeyControl(node, st, moves, count, i) == TControl::Leave)
                return 0;
            TChessboard& child = CopyToChildSlot(node);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(move))
                continue;
            PublishPlyIndex(st, plies, i);
            const int8_t r = FindSingleQueenMateForAllReplies(child, bOnCandidateLine);
            if (r == 1) {
                // Every Black reply was met: the mate holds whatever White's
                // other moves might do.
                // A mate the tables granted within the quicker-mate search's
                // extra moves is only as short as those moves allow.
                short_solvers::StoreResult(node, short_solvers::ProvenMateDepth(node, plies), true);
                if (!bTop)
                    return 1;
                st.m_vFoundMoves.AddUnique(moves[i]);
                if (pProblem && (pProblem->m_byMode & MODE_FIRST_SOLUTION))
                    return 1;
            } else if (r < 0) {
                bDoubtful = true;
            }
        }
        if (!bTop) {
            // A doubtful failure is kept under the node's heuristics, which
            // name the candidate square.  A plain failure is not stored as
            // "no mate": with the queen's moves alone, and a line given up at
            // any move of a Black officer, it proves none.
            if (bDoubtful) {
                short_solvers::StoreNoMateUnderHeuristics(node);
                return -1;
            }
            return 0;
        }
        const uint8_t a = st.m_iSingleQueenMateTarget;
        if (a < 3 && st.m_SingleQueenTrials[a + 1] != kNoCandidate) {
            st.m_iSingleQueenMateTarget = static_cast<uint8_t>(a + 1);
            // The register keeps each target's positions apart.
            node.m_heurParams = ComputeHeurParams(node);
            continue;
        }
        if (!st.m_vFoundMoves.Empty())
            return 1;
        return bDoubtful ? -1 : 0;
    }
}

template <bool bTop>
int8_t FindSingleQueenMateAt(TChessboard& node, bool bOnCandidateLine)
{
    TSolveState& st = SolveStateOf(node);
    if (TSearchResult known = 0; ProbePrecalculatedTable(node, st, known))
        return static_cast<int8_t>(known > 0 ? 1 : 0);
    if (st.m_bNoFurtherSingleQueenTrial) {
        if (node.m_pParent && (node.m_squares[node.m_lastMove.m_to] & COLOR_BLACK) && IsOfficer(node.m_squares[node.m_lastMove.m_to]))
            return 0;
        if (AreBlackPawnsBlockedAndUnattacked(node)) {
            const uint32_t word = FindSingleQueenMateSquares(node);
            if ((word & 0xFF) == kNoCandidate) {
                ResetCandidates(st);
                return 0;
            }
            SetCandidates(st, word);
            st.m_bNoFurtherSingleQueenTrial = 0;
            bool bDoubtful = false;
            for (uint8_t i = 0; i < 4 && st.m_SingleQueenTrials[i] != kNoCandidate; ++i) {
                st.m_iSingleQueenMateTarget = i;
                node.m_heurParams = ComputeHeurParams(node);
                const int8_t r = FindSingleQueenMateAt<bTop>(node, bOnCandidateLine);
                if (r == 1) {
                    ResetCandidates(st);
                    node.m_heurParams = ComputeHeurParams(node);
                    return 1;
                }
                bDoubtful = bDoubtful || r < 0;
            }
            ResetCandidates(st);
            return bDoubtful ? -1 : 0;
        }
        // Pawns that can still move: the search goes on without a candidate.
    } else if (!bOnCandidateLine) {
        bOnCandidateLine = IsOnCandidateLine(node, st.m_SingleQueenTrials[st.m_iSingleQueenMateTarget & 3]);
    }
    return SearchQueenMoves(node, bOnCandidateLine, bTop);
}

} // namespace

int8_t FindSingleQueenMateRoot(TChessboard& node, bool bOnCandidateLine)
{
    return FindSingleQueenMateAt<true>(node, bOnCandidateLine);
}

int8_t FindSingleQueenMate(TChessboard& node, bool bOnCandidateLine)
{
    return FindSingleQueenMateAt<false>(node, bOnCandidateLine);
}

int8_t FindSingleQueenMateForAllReplies(TChessboard& node, bool bOnCandidateLine)
{
    TSolveState& st = SolveStateOf(node);
    const uint16_t plies = node.m_shPliesLeft;
    const uint8_t target = st.m_SingleQueenTrials[st.m_iSingleQueenMateTarget & 3];
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t count = node.GenerateBlackMoves(replies);
    // From four plies on the replies are ordered (the king's steps away from
    // the target first); a reply that leaves the pattern (an officer's move,
    // a pawn's outside pawn mode, a repetition) ends the line without a mate.
    if (plies >= 4 && OrderBlackKingMovesForSingleQueenMate(node, count, replies, target) < 0)
        return 0;
    const TShownPlyEntry shownReplies(st, plies);
    PublishPlyList(st, plies, replies, count);
    // A king farther from the target than the queen has moves left to drive
    // it cannot be mated there: the line is given up, doubtful.  Without a
    // target that holds for every line unless pawn mode is on.
    const bool bDistanceCut = target != kNoCandidate || st.m_bSingleQueenMatePawnMode == 0;
    TLegalBlackReplies walk(node, replies, count, true);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        PublishPlyIndex(st, plies, walk.Index());
        if (bDistanceCut && DistanceToTarget(child, target) > child.m_shPliesLeft / 2)
            return -1;
        const int8_t r = FindSingleQueenMate(child, bOnCandidateLine);
        if (r < 1)
            return r;
    }
    if (walk.Refuted())
        return 0;
    if (!walk.AnyMade())
        return node.m_blackKingChecker != NO_CHECK ? 1 : 0;
    return 1;
}

bool AreBlackPawnsBlockedAndUnattacked(const TChessboard& node)
{
    for (int s = 8; s < 64; ++s) {
        if (node.m_squares[s] != BLACK_PAWN)
            continue;
        if (node.m_squares[s - 8] == EMPTY)
            return false;
        const int file = s & 7;
        if ((s >> 3) >= 2 && ((file > 0 && node.m_squares[s - 9] == WHITE_PAWN) || (file < 7 && node.m_squares[s - 7] == WHITE_PAWN)))
            return false;
    }
    return true;
}

bool SearchSingleQueenMateTrial(TChessboard& root, int nTrial)
{
    TSolveState& st = SolveStateOf(root);
    st.m_iSingleQueenMateTarget = static_cast<uint8_t>(nTrial & 3);
    root.m_heurParams = ComputeHeurParams(root);
    st.m_vFoundMoves.Clear();
    return FindSingleQueenMateRoot(root, false) == 1 && !st.m_vFoundMoves.Empty();
}
