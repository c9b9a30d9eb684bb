#include "search/heuristics/ReplyGuards.h"

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"

namespace {

int CountFlightsWithKingLifted(TChessboard& board)
{
    board_scratch::TLiftedMan lifted(board, board.BlackKingSquare());
    return board.CountBlackKingFlightSquares();
}

// White mates within at most three plies, by checks.
bool HasQuickMate(TChessboard& node)
{
    if (node.m_shPliesLeft <= 3)
        return IsMateInTwoByChecks(node);
    // In the slot of the node's children, with the node's own parent.
    TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft);
    copy = node;
    copy.m_shPliesLeft = 3;
    return IsMateInTwoByChecks(copy);
}

// The moves log is silent while the test plays its moves.
class TLogSilence {
public:
    explicit TLogSilence(TSolveState& st) : m_st(st) { ++m_st.m_bNoLog; }
    ~TLogSilence() { --m_st.m_bNoLog; }
    TLogSilence(const TLogSilence&) = delete;
    TLogSilence& operator=(const TLogSilence&) = delete;

private:
    TSolveState& m_st;
};

} // namespace

template <bool bLog>
bool ViolatesAssertBlackKingSurrounded(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    TLogSilence silence(st);
    if (!(node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) || !node.m_pParent)
        return false;
    if (CountFlightsWithKingLifted(node) < 5 || CountFlightsWithKingLifted(*node.m_pParent) < 5)
        return false;
    if (node.m_shPliesLeft == 1 ? FindMateInOne(node) : HasQuickMate(node))
        return false;
    if constexpr (bLog)
        st.m_nDoubtReason = static_cast<int32_t>(SH_ASSERTBLACKKINGSURROUNDED);
    return true;
}

template bool ViolatesAssertBlackKingSurrounded<false>(TChessboard&);
template bool ViolatesAssertBlackKingSurrounded<true>(TChessboard&);
