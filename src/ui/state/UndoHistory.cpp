#include "ui/state/UndoHistory.h"

#include "board/node/Chessboard.h"
#include "problems/ChessProblem.h"
#include "ui/state/ProblemState.h"

#include <algorithm>

namespace ui {

TUndoSnapshot MakeUndoSnapshot(const TChessProblem& problem, const TChessboard& board)
{
    TUndoSnapshot s;
    s.nProblem = problem.GetNumber();
    s.wPlies = static_cast<uint16_t>(2 * ((problem.m_wPlies + 1) / 2) - 1);
    std::copy(std::begin(board.m_squares), std::end(board.m_squares), s.squares.begin());
    s.sDescription = problem.GetDescription();
    s.variants = problem.m_Variants;
    s.tags = problem.m_Tags;
    return s;
}

bool TagSetsDiffer(const std::set<std::string>& a, const std::set<std::string>& b)
{
    return a != b;
}

bool IsOnlyTextChange(const TUndoSnapshot& snapshot, const TChessProblem& problem)
{
    const TChessboard* start = problem.GetStartBoard();
    if (start == nullptr || snapshot.nProblem != problem.GetNumber())
        return false;
    if ((snapshot.wPlies + 1) / 2 != (problem.m_wPlies + 1) / 2)
        return false;
    if (!std::equal(snapshot.squares.begin(), snapshot.squares.end(), std::begin(start->m_squares)))
        return false;
    if (VariantsDiffer(snapshot.variants, problem.m_Variants))
        return false;
    return snapshot.sDescription != problem.GetDescription() || TagSetsDiffer(snapshot.tags, problem.m_Tags);
}

} // namespace ui
