#include "ui/SolvingSessions.h"

namespace ui {

// Declared with the stand-ins until the solving sessions are linked in.
TSolvingEntryPoints MakeDefaultSolvingEntryPoints();

TSolvingEntryPoints& SolvingEntryPoints()
{
    static TSolvingEntryPoints entries = MakeDefaultSolvingEntryPoints();
    return entries;
}

void InstallSolvingEntryPoints(TSolvingEntryPoints entries)
{
    TSolvingEntryPoints& in = SolvingEntryPoints();
    if (entries.start)
        in.start = std::move(entries.start);
    if (entries.stop)
        in.stop = std::move(entries.stop);
    if (entries.liveThreads)
        in.liveThreads = std::move(entries.liveThreads);
}

void TSolvingSets::MarkSolving(uint32_t nProblem, bool bOn)
{
    std::lock_guard lock(m_mtx);
    if (bOn)
        m_Solving.insert(nProblem);
    else
        m_Solving.erase(nProblem);
}

void TSolvingSets::MarkStopRequested(uint32_t nProblem, bool bOn)
{
    std::lock_guard lock(m_mtx);
    if (bOn)
        m_StopRequested.insert(nProblem);
    else
        m_StopRequested.erase(nProblem);
}

bool TSolvingSets::IsSolving(uint32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    return m_Solving.count(nProblem) != 0;
}

bool TSolvingSets::IsStopRequested(uint32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    return m_StopRequested.count(nProblem) != 0;
}

bool TSolvingSets::AnySolving() const
{
    std::lock_guard lock(m_mtx);
    return !m_Solving.empty();
}

size_t TSolvingSets::SolvingCount() const
{
    std::lock_guard lock(m_mtx);
    return m_Solving.size();
}

std::set<uint32_t> TSolvingSets::Solving() const
{
    std::lock_guard lock(m_mtx);
    return m_Solving;
}

TSolvingSets& SolvingSets()
{
    static TSolvingSets sets;
    return sets;
}

} // namespace ui
