#include "search/main/FirstMoveTable.h"

#include <algorithm>

#include "board/node/Locks.h"

void TFirstMoveTable::Publish(const TMove* moves, uint8_t count)
{
    TCriticalSectionGuard guard(&m_cs);
    m_FirstMoves.Clear();
    m_MoveStates.clear();
    m_MoveWorkers.clear();
    m_MoveAttempts.clear();
    // A move the unique list already holds gets no entries of its own: the
    // per-move bytes stay in step with the moves.
    for (uint8_t i = 0; i < count; ++i) {
        const size_t before = m_FirstMoves.Size();
        m_FirstMoves.AddUnique(moves[i]);
        if (m_FirstMoves.Size() == before)
            continue;
        m_MoveStates.push_back(FIRST_MOVE_NOT_STARTED);
        m_MoveWorkers.push_back(0);
        m_MoveAttempts.push_back(0);
    }
    m_nFirstMoves = count;
    m_nNextMove = 0;
    m_bFirstMovesPublished = true;
}

void TFirstMoveTable::Withdraw()
{
    TCriticalSectionGuard guard(&m_cs);
    m_bFirstMovesPublished = false;
}

bool TFirstMoveTable::Take(uint8_t level, bool bSameMoveAllowed, TTakenFirstMove& taken)
{
    TCriticalSectionGuard guard(&m_cs);
    size_t k = SIZE_MAX;
    for (size_t i = 0; i < m_MoveStates.size(); ++i) {
        if (m_MoveStates[i] >= 0 || m_MoveAttempts[i] < level)
            continue;
        if (!bSameMoveAllowed && m_MoveWorkers[i] != 0)
            continue;
        if (k == SIZE_MAX || m_MoveAttempts[i] < m_MoveAttempts[k])
            k = i;
        if (m_MoveAttempts[i] == 0)
            break;
    }
    if (k == SIZE_MAX)
        return false;
    taken.m_nIndex = k;
    taken.m_move = m_FirstMoves[k];
    taken.m_bLast = k + 1 == m_MoveStates.size();
    taken.m_nAttempts = m_MoveAttempts[k]++;
    taken.m_nOthers = m_MoveWorkers[k]++;
    if (m_MoveStates[k] == FIRST_MOVE_NOT_STARTED)
        m_MoveStates[k] = FIRST_MOVE_OPEN;
    return true;
}

void TFirstMoveTable::Close(size_t k, int8_t state)
{
    TCriticalSectionGuard guard(&m_cs);
    // A move another worker has closed keeps its count: no one reads it
    // again, and the worker that closed it has given back its own share.
    if (m_MoveStates[k] >= 0)
        return;
    m_MoveStates[k] = state;
    if (m_MoveWorkers[k] > 0)
        --m_MoveWorkers[k];
}

void TFirstMoveTable::GiveBack(size_t k)
{
    TCriticalSectionGuard guard(&m_cs);
    --m_MoveAttempts[k];
    --m_MoveWorkers[k];
}

bool TFirstMoveTable::CloseProved(const TMove& move)
{
    TCriticalSectionGuard guard(&m_cs);
    for (size_t k = 0; k < m_MoveStates.size(); ++k) {
        if (!(m_FirstMoves[k] == move))
            continue;
        if (m_MoveStates[k] >= 0)
            return false;
        m_MoveStates[k] = FIRST_MOVE_MATE;
        return true;
    }
    return true;
}

bool TFirstMoveTable::AnyOpen() const
{
    TCriticalSectionGuard guard(&m_cs);
    return std::any_of(m_MoveStates.begin(), m_MoveStates.end(), [](int8_t s) { return s < 0; });
}

bool TFirstMoveTable::RunsAhead(uint8_t level, size_t k, uint32_t nWaiting) const
{
    // A move's workers took its attempts one after the other, so the
    // earliest pass searched on it now is its attempts less its workers.
    int lowest = 255;
    uint32_t nOnMoves = 0;
    size_t nEarlierMoves = 0;
    for (size_t j = 0; j < m_MoveStates.size(); ++j) {
        if (m_MoveStates[j] >= 0 || m_MoveWorkers[j] == 0)
            continue;
        nOnMoves += m_MoveWorkers[j];
        const int earliest = m_MoveAttempts[j] - m_MoveWorkers[j];
        lowest = std::min(lowest, earliest);
        if (j < k && earliest <= level)
            ++nEarlierMoves;
    }
    return nOnMoves > nWaiting && (level > lowest + 1 || nEarlierMoves >= kOrderWindow);
}

bool TFirstMoveTable::BeginWait(uint8_t level, size_t k)
{
    TCriticalSectionGuard guard(&m_cs);
    // The worker itself is on its move and does not wait yet.
    if (!RunsAhead(level, k, m_nWaitingWorkers + 1))
        return false;
    ++m_nWaitingWorkers;
    return true;
}

bool TFirstMoveTable::KeepsWaiting(uint8_t level, size_t k) const
{
    TCriticalSectionGuard guard(&m_cs);
    return RunsAhead(level, k, m_nWaitingWorkers);
}

void TFirstMoveTable::EndWait()
{
    TCriticalSectionGuard guard(&m_cs);
    --m_nWaitingWorkers;
}

uint8_t GetMinimumThreadDepth(const TFirstMoveTable& table)
{
    TCriticalSectionGuard guard(&table.m_cs);
    uint8_t r = 255;
    for (size_t k = 0; k < table.m_MoveStates.size(); ++k)
        if (table.m_MoveStates[k] < 0 && table.m_MoveAttempts[k] < r)
            r = static_cast<uint8_t>(table.m_MoveAttempts[k] - table.m_MoveWorkers[k]);
    return r;
}
