// The position test's sub-search: does White force mate by checks within a
// bound of moves?  Checking moves only, every legal Black reply answered; a
// reply the checks do not mate gets a second chance through the main search
// when White has just won Black's queen or walled in its officers and holds
// the rest.  Proven mates are stored in the temporary register, failures
// never: the search is far from complete.

#include <chrono>
#include <thread>

#include "board/node/Chessboard.h"
#include "board/node/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SolvingControl.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"

using endgame_material::BlackOfficers;
using endgame_material::WhiteOfficers;

namespace {

// Pauses while a command for this thread is in force; true when the search
// is to end without an answer (a stop, a jump, an abort).
bool ShouldAbandon(TChessboard& node)
{
    if (!node.m_pProblem)
        return false;
    TSearchProblem& problem = *node.m_pProblem;
    TSolveState& st = SolveStateOf(node);
    while (problem.CommandAppliesTo(st.m_nWorkerId) || st.m_nAbortLevel.Get() >= 1) {
        const uint8_t command = problem.m_nCommand.load();
        if (command == CMD_STOP || command == CMD_JUMP || st.m_nAbortLevel.Get() >= 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The reply position R after White's move W: when W took Black's queen (and
// Black has no queen left) or left Black's officers gone or walled in
// (bOfficersWon), and White keeps a heavy piece and enough officers against
// no black officer or a single one that cannot move, the main search looks
// for the mate itself, sparing White's worst moves when it has two heavy
// pieces and a long way to go.
bool MatesBySecondChance(TChessboard& reply, bool bOfficersWon)
{
    const TChessboard* w = reply.m_pParent;
    const TChessboard* before = w ? w->m_pParent : nullptr;
    if (reply.m_shPliesLeft < 2 || !before)
        return false;
    const bool bQueenWon = before->m_squares[w->m_lastMove.m_to] == BLACK_QUEEN && !reply.m_nBlackQueens;
    if (!bQueenWon && !bOfficersWon)
        return false;
    const int near = SquareDistance(reply.WhiteKingSquare(), reply.BlackKingSquare()) <= 3 ? 1 : 0;
    if (!position_test::HeavyWhitePieces(reply) || WhiteOfficers(reply) + near < 3)
        return false;
    const int blackOfficers = BlackOfficers(reply);
    if (blackOfficers > 1 || (blackOfficers == 1 && reply.HasMovableBlackPiece()))
        return false;
    const uint32_t mask = reply.m_specialHeuristics, params = reply.m_heurParams;
    reply.m_specialHeuristics &= ~SH_FINDFORCEDMATE;
    if (position_test::HeavyWhitePieces(reply) > 1 && before->m_shPliesLeft > 13)
        reply.m_specialHeuristics |= SH_SKIPWORSTWHITEMOVES;
    reply.m_heurParams = reply.ComputeHeurParams();
    const bool bMate = FindMate(reply, 1) > 0;
    reply.m_specialHeuristics = mask;
    reply.m_heurParams = params;
    return bMate;
}

// Every legal reply at `child` (Black to move, in check) is mated within
// the bound; a legal reply the move maker refuses, or a repetition, escapes.
bool AreAllRepliesMated(TChessboard& child, uint16_t nMoves)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = child.FilterLegalBlackMoves(replies, child.GenerateBlackMovesOutOfCheck(replies));
    const bool bOfficersWon = n > 0 && TestAfterBlackPieceCapture(child);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& reply = CopyToChildSlot(child);
        TMove move = replies[i];
        if (reply.MakeBlackMove(move, false) != BLACK_MOVE_MADE || RepeatsEarlierPosition(reply))
            return false;
        if (!SubSearchForTest(reply, static_cast<uint16_t>(nMoves - 1)) && !MatesBySecondChance(reply, bOfficersWon))
            return false;
    }
    return true;
}

} // namespace

uint8_t SubSearchForTest(TChessboard& node, uint16_t nMoves)
{
    if (nMoves == 0)
        return 0;
    const uint16_t bound = static_cast<uint16_t>(2 * nMoves - 1);
    const uint16_t d = node.m_shPliesLeft;
    const uint16_t depth = d < bound ? d : bound;
    if (depth <= 3) {
        if (FindMateInOne(node))
            return 1;
        if (depth < 3)
            return 0;
        return (d > 3 ? FindMateInTwo(position_test::CopyWithPlies(node, 3)) : FindMateInTwo(node)) ? 1 : 0;
    }
    const uint8_t known = short_solvers::LookUpResult(node, depth);
    if (known != 255)
        return known == 1 ? 1 : 0;

    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = node.FilterLegalWhiteMoves(checks, node.GenerateWhiteCheckingMoves(checks));
    for (uint8_t i = 0; i < n; ++i) {
        if (ShouldAbandon(node))
            return 0;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move) || child.m_blackKingChecker == NO_CHECK || RepeatsEarlierPosition(child))
            continue;
        if (!AreAllRepliesMated(child, nMoves))
            continue;
        // The second chance may prove a mate longer than the bound: the mate
        // is stored within the plies left, which holds either way.
        short_solvers::StoreResult(node, d, true);
        return 1;
    }
    return 0;
}
