#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/MoveVector.h"
#include "board/makers/HeurParams.h"

class TSearchProblem;

// The steps every root solve takes, whether one thread walks the first moves
// (SolvePosition) or several workers share them (the solving session): the
// start of the solve, the narrowed root list, the pass state and its
// relaxation, the record of first moves proved before or beside the passes,
// the single-queen trials and the pause between first moves.

// At the true root: the statistics start afresh (unless tables are being
// precalculated) and a root set up from text becomes its own reference board,
// which carries the castling rights the text grants.
void BeginRootSolve(TChessboard& root);

// Narrows White's first moves of a root with four plies or more: while a
// table is precalculated by the preselection alone, else kept on the edge up
// to five plies, else prepared with the heuristics; the preselection and the
// preparation may prove first moves into proved/nProved.  The new count.
uint8_t NarrowRootMoves(TChessboard& root, TMove* moves, uint8_t count, TMove* proved, uint8_t& nProved);
// Counts the passes the progress shows once the root's heuristics are set
// (not while a table is precalculated: its progress is the table's); without
// special heuristics the solve starts in the final pass unless
// bKeepHeuristicPass.
void CountRootPasses(TChessboard& root, bool bKeepHeuristicPass);

// A first move proved at the root: into the vector and to the problem.  True
// when the solve ends with it.
bool RecordRootKey(TSearchProblem& problem, TChessboard& root, const TMove& key, TMoveVector& solutions);
// The first moves the root preparation proved: into the vector, and every
// solution to the problem, announced without the problem's description.  True
// when the solve ends with them.
bool RecordPreparedKeys(TSearchProblem& problem, TChessboard& root, const TMove* proved, uint8_t nProved,
                        TMoveVector& solutions);

// The heuristics key of the node's pass in the problem's register: taken into
// use before the pass, dropped (with what it stored as doubtful) after it.
void UseHeuristicsKey(TSearchProblem& problem, const TChessboard& node);
void DropHeuristicsKey(TSearchProblem& problem, const TChessboard& node);

// What one relaxation step of the special heuristics at a root did.
struct TRootRelaxation {
    bool m_bRelaxed = false;       // a step was made: the next pass searches under the new mask
    bool m_bTimeDependent = false; // one pass more than the count before the passes foresaw
    bool m_bPassAsIs = false;      // the step counts as made, but the next pass would repeat the last
};
// One relaxation step: a relaxed mask searches in the heuristics pass, none
// left in the final pass.  bLastPassLeftFlagUnread: the last pass's searches
// never read the guarded figures' relaxed form (see RelaxationLeavesPassAsIs).
TRootRelaxation RelaxRootHeuristics(TChessboard& node, bool bLastPassLeftFlagUnread = false);
// Adds the pass a time-dependent step brings.  Workers sharing the first
// moves each make the same step: they count it once per heuristics key,
// through the problem's set of tried keys.
void CountTimeDependentPass(TSearchProblem& problem, const TChessboard& node, bool bSharedFirstMoves);

// The single-queen trials are run under SH_SINGLEQUEENMATE unless the
// precalculated tables answer the node (NF_PRECALCULATED): the tables then
// know more than the queen's search can prove.
inline bool TakesSingleQueenTrials(const TChessboard& node)
{
    return (node.m_specialHeuristics & SH_SINGLEQUEENMATE) && !(node.m_nodeFlags & NF_PRECALCULATED);
}

// The single-queen trials under SH_SINGLEQUEENMATE alone: trial(i) searches
// candidate i and answers true when it proved first moves (left in the solving
// state's m_vFoundMoves).  True when a trial did; the mask is then the switch
// alone.  Otherwise the switch is dropped from the mask the node came with.
template <class TTrial>
bool RunSingleQueenTrials(TChessboard& node, TTrial&& trial);

// The first forced-mate run of first move k under SH_FINDFORCEDMATE: the
// move is the solving state's current first move (both fields) and k its
// index at the root ply; the run goes under the queen-and-bishop switch of
// the edge heuristics, and the node's mask and parameter word are put back
// after it.  True when the run proved the move.
bool TryFirstMoveByForcedMate(TChessboard& node, const TMove& move, int k, bool bLog);

// Waits out a pause addressed to this worker; false when a stop arrives meanwhile.
bool WaitWhilePaused(TSearchProblem& problem, int16_t nWorkerId);

template <class TTrial>
bool RunSingleQueenTrials(TChessboard& node, TTrial&& trial)
{
    TSolveState& state = SolveStateOf(node);
    const uint32_t maskOnEntry = node.m_specialHeuristics;
    node.m_specialHeuristics = SH_SINGLEQUEENMATE;
    node.m_heurParams = ComputeHeurParams(node);
    for (uint8_t i = 0; i < 4; ++i) {
        if (state.m_SingleQueenTrials[i] == 0xFF && !state.m_bNoFurtherSingleQueenTrial)
            break;
        state.m_iSingleQueenMateTarget = i;
        node.m_heurParams = ComputeHeurParams(node);
        if (trial(i))
            return true;
        if (state.m_bNoFurtherSingleQueenTrial)
            break;
    }
    node.m_specialHeuristics = maskOnEntry & ~SH_SINGLEQUEENMATE;
    node.m_heurParams = ComputeHeurParams(node);
    return false;
}
