#include "search/heuristics/preselection/PreselectionIndications.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/preselectionpredicates/SortIndicationMatching.h"
#include "search/runtime/SearchProblem.h"

namespace {

const TSortIndicationRules* RulesOf(const TChessboard& node)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem || problem->m_SearchSortIndications.m_Rules.empty())
        return nullptr;
    return &problem->m_SearchSortIndications.m_Rules;
}

} // namespace

bool DoSortIndicationsApply(const TChessboard& node)
{
    const TSortIndicationRules* rules = RulesOf(node);
    if (!rules || (node.m_pContext && node.m_pContext->Fields().m_bQuickerMateMode != 0))
        return false;
    const int number = (static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft)) / 2 + 1;
    return rules->count(0) != 0 || number <= rules->rbegin()->first;
}

uint8_t GetMaxIndicationLetters(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_SearchSortIndications.m_byMaxLetters : 0;
}

TIndicationFit FitSortIndications(const TChessboard& child, uint16_t moveNumber)
{
    TIndicationFit fit;
    const TSortIndicationRules* rules = RulesOf(child);
    if (!rules || !child.m_pParent)
        return fit;
    for (const int number : {static_cast<int>(moveNumber), 0}) {
        const auto it = rules->find(static_cast<int16_t>(number));
        if (it == rules->end())
            continue;
        for (const TSortIndication& r : it->second) {
            // An entry of every move that asks for the earlier moves is
            // tested from the move it is asked at, like a numbered one.
            if (!DoesIndicationFit(*rules, r, static_cast<int16_t>(moveNumber), child))
                continue;
            if (r.m_bTilde) {
                fit.m_kind = TIndicationKind::Negated;
                return fit;
            }
            if (r.m_strPattern.empty()) {
                fit.m_kind = TIndicationKind::Named;
                return fit;
            }
            fit.m_nLetters = r.m_byPatternLetters;
            fit.m_kind = fit.m_nLetters == 0   ? TIndicationKind::Letterless
                         : fit.m_nLetters == 1 ? TIndicationKind::Named
                                               : TIndicationKind::Weighted;
            return fit;
        }
        if (number == 0)
            break;
    }
    return fit;
}

bool IsExpectedMove(const TChessboard& node, const TMove& move)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem || !(node.m_nodeFlags & NF_EXPECTED_MOVES) || move.m_from >= 64)
        return false;
    const int8_t king = problem->m_sqExpectedBlackKing;
    return problem->m_ExpectedMovePieces[move.m_from] == node.m_squares[move.m_from] &&
           problem->m_ExpectedMoveTargets[move.m_from] == static_cast<int8_t>(move.m_to) &&
           (king < 0 || king == node.BlackKingSquare());
}
