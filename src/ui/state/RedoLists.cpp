#include "ui/state/RedoLists.h"

namespace ui {

void TRedoLists::UpdateAfterMove(uint32_t nProblem, const TMove& move)
{
    std::lock_guard lock(m_mtx);
    auto it = m_Lists.find(nProblem);
    if (it == m_Lists.end() || it->second.empty())
        return;
    // TMove's equality compares from, to and the promotion bits.
    if (it->second.back().m_move == move)
        it->second.pop_back();
    else
        it->second.clear();
}

void TRedoLists::Push(uint32_t nProblem, TMadeMoveRecord record)
{
    std::lock_guard lock(m_mtx);
    m_Lists[nProblem].push_back(std::move(record));
}

std::vector<TMadeMoveRecord> TRedoLists::List(uint32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    auto it = m_Lists.find(nProblem);
    return it == m_Lists.end() ? std::vector<TMadeMoveRecord>{} : it->second;
}

bool TRedoLists::IsEmpty(uint32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    auto it = m_Lists.find(nProblem);
    return it == m_Lists.end() || it->second.empty();
}

void TRedoLists::Clear(uint32_t nProblem)
{
    std::lock_guard lock(m_mtx);
    m_Lists.erase(nProblem);
}

void TRedoLists::ClearAll()
{
    std::lock_guard lock(m_mtx);
    m_Lists.clear();
}

} // namespace ui
