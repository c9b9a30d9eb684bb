#include "solving/ThreatSearch.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "registers/ProblemRegisters.h"
#include "search/short/ShortSolvers.h"
#include "solving/PositionAnalysis.h"
#include "solving/ScopedRestore.h"

namespace {

// White's move has been made on `child`: Black is mated at once.
bool IsMateNow(TChessboard& child)
{
    return child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
}

// White's move has been made on `child`: every Black reply is met by a mate
// within plies - 2 more plies.  A position without a reply (mate or
// stalemate) does not count: a mate was found one depth earlier.  Nor does
// one where the node's heuristics refused every reply and Black is not in
// check: that is no mate, only a stalemate the heuristics made.
bool AllRepliesMatedWithin(TChessboard& child, int plies)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = child.GenerateBlackMoves(replies);
    if (n == 0)
        return false;
    TLegalBlackReplies walk(child, replies, n, true);
    while (walk.Next())
        if (!MatesWithinShort(walk.Child(), plies - 2))
            return false;
    return !walk.Refuted() && (walk.AnyMade() || child.m_blackKingChecker != NO_CHECK);
}

} // namespace

bool MatesWithinShort(TChessboard& node, int plies)
{
    switch (plies) {
    case 1: return FindMateInOne(node);
    case 3: return FindMateInTwoCapped(node);
    case 5: return FindMateInThree(node);
    case 7: return FindMateInFour(node);
    default: return false;
    }
}

int FindShortestMatingMoves(TChessboard& node, int16_t nMaxPlies, TThreatMap& threats)
{
    if (!node.m_pContext)
        return 0;
    // The short solvers store in the problem's temporary register: it gets
    // the size its problem's depth calls for, its entries kept.
    if (TChessProblem* pProblem = ProblemOf(node); pProblem && pProblem->GetStartBoard())
        SetTemporaryRegisterHashTableSize(pProblem->m_TempRegister.get(),
                                          TemporaryRegisterHashSize(pProblem->GetStartBoard()->m_shPliesAtRoot), true);
    const int limit = std::min<int>({node.m_shPliesLeft, nMaxPlies, MAX_THREAT_PLIES});
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (int plies = 1; plies <= limit; plies += 2) {
        int count = 0;
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            const bool bMates = plies == 1 ? IsMateNow(child) : AllRepliesMatedWithin(child, plies);
            if (!bMates)
                continue;
            const TMove& move = moves[walk.Index()];
            threats[static_cast<int16_t>(plies)].push_back({move, MoveToStringOnBoard(node, move)});
            ++count;
        }
        if (count != 0)
            return count;
    }
    return 0;
}

int FindThreats(TChessboard& node, int16_t nMaxPlies, TThreatMap& threats)
{
    const int p = node.m_shPliesLeft;
    if (p == 0 || node.m_blackKingChecker >= 0 || !node.m_pContext)
        return 0;
    // White moves after the pass with p - 1 plies left: the deepest odd depth
    // below p.
    int16_t depth = nMaxPlies;
    if (depth >= p)
        depth = static_cast<int16_t>(p % 2 == 0 ? p - 1 : p - 2);
    if (depth < 1)
        return 0;
    TChessboard& passed = board_scratch::MakePassChild(node, node.BlackKingSquare());
    return FindShortestMatingMoves(passed, depth, threats);
}

int FindThreatsAfterWhiteMove(TChessboard& node, const TMove& move, TThreatMap& threats)
{
    if (node.m_shPliesLeft <= 1 || !node.m_pContext)
        return 0;
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made) || EvaluateAfterMove(child, false) != VERDICT_NONE)
        return 0;
    return FindThreats(child, 7, threats);
}

bool HasUniqueContinuation(TChessboard& node)
{
    TChessProblem* pProblem = ProblemOf(node);
    if (!pProblem)
        return false;
    // Every key counts, on one thread, and the window hears of none.
    TRestoreOnExit<uint8_t> mode(pProblem->m_byMode, MODE_ALL_SOLUTIONS);
    TRestoreOnExit<TFoundMoveCallback> sink(pProblem->m_pfnFoundMove, nullptr);
    TMove replies[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(replies);
    TLegalBlackReplies walk(node, replies, n, true);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        // A solve whose first moves were not all decided may have missed a
        // second key: such a reply proves nothing.
        TMoveVector keys(true);
        if (!SolveAtDepth(*pProblem, child, static_cast<uint16_t>(child.m_shPliesLeft), false, keys) ||
            keys.Size() != 1)
            continue;
        if (child.m_shPliesLeft == 1 || HasUniqueContinuationAfterMove(child, keys[0]))
            return true;
    }
    return false;
}

bool HasUniqueContinuationAfterMove(TChessboard& node, const TMove& move)
{
    TChessProblem* pProblem = ProblemOf(node);
    if (!pProblem)
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    // A move that mates at once leaves Black no reply to continue from: the
    // test answers false for it.
    if (!child.MakeWhiteMove(made))
        return false;
    return HasUniqueContinuation(child);
}
