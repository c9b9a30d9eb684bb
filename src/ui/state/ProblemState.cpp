#include "ui/state/ProblemState.h"

#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/VariantOperations.h"

#include <algorithm>
#include <cstring>

namespace ui {
namespace {

constexpr uint8_t KIND_PLAY = 4;

uint16_t StipulationMoves(const TChessProblem& problem)
{
    const TChessboard* board = problem.GetStartBoard();
    return board == nullptr ? 0 : static_cast<uint16_t>((board->m_shPliesAtRoot + 1) / 2);
}

} // namespace

bool VariantsDiffer(const std::map<std::string, TVariant>& a, const std::map<std::string, TVariant>& b)
{
    // The written texts are what the file keeps: an edit of a text alone is
    // an edit.
    return a.size() != b.size() ||
           !std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && VariantTextsEqual(x.second, y.second, true);
           });
}

void RememberProblemState(TSavedProblemState& saved, const TChessProblem* pProblem, bool bNew)
{
    if (bNew) {
        saved = TSavedProblemState{};
        saved.m_nKind = -1;
        saved.m_sDescription = "New Problem";
        saved.m_bNewProblem = true;
        return;
    }
    if (pProblem == nullptr)
        return;
    saved.m_nKind = pProblem->m_nType;
    saved.m_wStipulationMoves = StipulationMoves(*pProblem);
    saved.m_sDescription = pProblem->GetDescription();
    if (const TChessboard* start = pProblem->GetStartBoard())
        std::memcpy(saved.m_StartSquares.data(), start->m_squares, 64);
    if (pProblem->m_nType == KIND_PLAY && pProblem->GetCurrentBoard() != nullptr)
        std::memcpy(saved.m_PlaySquares.data(), pProblem->GetCurrentBoard()->m_squares, 64);
    saved.m_Tags = pProblem->m_Tags;
    saved.m_Variants = pProblem->m_Variants;
    saved.m_SortIndications = pProblem->m_SortIndications;
    saved.m_bNewProblem = false;
}

namespace {

bool EntriesEqual(const TSortIndicationEntry& a, const TSortIndicationEntry& b)
{
    return a.m_byPiece == b.m_byPiece && a.m_byFrom == b.m_byFrom && a.m_byTo == b.m_byTo &&
           a.m_byCaptureMark == b.m_byCaptureMark && a.m_byChecks == b.m_byChecks && a.m_byPromotion == b.m_byPromotion &&
           a.m_shMoveNumber == b.m_shMoveNumber && a.m_bNegation == b.m_bNegation && a.m_bStar == b.m_bStar &&
           a.m_sVariantName == b.m_sVariantName && a.m_bFromText == b.m_bFromText && a.m_sLabel == b.m_sLabel;
}

} // namespace

bool SortIndicationsDiffer(const TSavedProblemState& saved, const TChessProblem& problem)
{
    const auto& a = problem.m_SortIndications.m_Entries;
    const auto& b = saved.m_SortIndications.m_Entries;
    if (a.size() != b.size())
        return true;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (!std::equal(ia->second.begin(), ia->second.end(), ib->second.begin(), ib->second.end(), EntriesEqual))
            return true;
    return false;
}

bool IsProblemModified(const TSavedProblemState& saved, const TChessProblem* pProblem)
{
    if (pProblem == nullptr)
        return false;
    if (StipulationMoves(*pProblem) != saved.m_wStipulationMoves)
        return true;
    if (static_cast<int32_t>(pProblem->m_nType) != saved.m_nKind)
        return true;
    if (pProblem->GetDescription() != saved.m_sDescription)
        return true;
    if (const TChessboard* start = pProblem->GetStartBoard())
        if (std::memcmp(start->m_squares, saved.m_StartSquares.data(), 64) != 0)
            return true;
    if (pProblem->m_nType == KIND_PLAY && pProblem->GetCurrentBoard() != nullptr &&
        std::memcmp(pProblem->GetCurrentBoard()->m_squares, saved.m_PlaySquares.data(), 64) != 0)
        return true;
    if (pProblem->m_Variants.size() != saved.m_Variants.size() || SortIndicationsDiffer(saved, *pProblem))
        return true;
    if (VariantsDiffer(saved.m_Variants, pProblem->m_Variants))
        return true;
    return pProblem->m_Tags != saved.m_Tags;
}

void RestoreProblemState(const TSavedProblemState& saved, TChessProblem& problem)
{
    problem.m_nType = static_cast<uint8_t>(saved.m_nKind);
    problem.SetDescription(saved.m_sDescription);
    problem.EditTags([&saved](std::set<std::string>& tags) { tags = saved.m_Tags; });
    problem.m_Variants = saved.m_Variants;
    problem.m_SortIndications = saved.m_SortIndications;
    // Both ply counts: the one the searches take and the one the file is
    // written from.
    const uint16_t plies = problem.m_nType == KIND_PLAY ? 255 : static_cast<uint16_t>(2 * saved.m_wStipulationMoves - 1);
    problem.m_wPlies = plies;
    problem.SaveSearchPlies();
    if (TChessboard* start = problem.GetStartBoard()) {
        std::memcpy(start->m_squares, saved.m_StartSquares.data(), 64);
        start->m_shPliesAtRoot = plies;
        start->m_shPliesLeft = plies;
        start->CheckValidity(true);
    }
}

int32_t TViewedProblems::Push(uint32_t n)
{
    const int32_t size = static_cast<int32_t>(m_Numbers.size());
    if (m_nIndex != size - 1)
        m_Numbers.resize(static_cast<size_t>(m_nIndex + 1), 0);
    m_Numbers.push_back(n);
    m_nIndex = static_cast<int32_t>(m_Numbers.size()) - 1;
    return m_nIndex;
}

void TViewedProblems::Remove(uint32_t n)
{
    std::vector<uint32_t> kept;
    int32_t index = m_nIndex;
    for (int32_t i = 0; i < static_cast<int32_t>(m_Numbers.size()); ++i) {
        if (m_Numbers[static_cast<size_t>(i)] == n) {
            if (i <= m_nIndex)
                --index;
            continue;
        }
        kept.push_back(m_Numbers[static_cast<size_t>(i)]);
    }
    m_Numbers = std::move(kept);
    // Every entry dropped at or before the current one moves it down, to -1
    // when they were all of the number: the next push then starts afresh.
    m_nIndex = index;
}

void TViewedProblems::Clear()
{
    m_Numbers.clear();
    m_nIndex = -1;
}

} // namespace ui
