#pragma once
#include <algorithm>
#include <cstdint>

#include "board/node/Move.h"
#include "search/runtime/SearchContext.h"

// Where a node takes its White moves from: the move-source byte of its
// search context.  0: the node generates them; 1 or 2: the list its caller
// left pending in the context; 3 or more: the shared list of a thread level,
// whose indexes the workers draw one at a time.  The byte is read and
// cleared when the node is entered, so that every node below generates its
// own moves.
class TNodeMoveSource {
public:
    explicit TNodeMoveSource(TSolveState& st)
        : m_source(st.m_nMoveSource), m_pShared(m_source >= 3 ? st.m_pSharedList : nullptr),
          m_pPending(m_source == 1 || m_source == 2 ? st.m_pPendingMoves : nullptr),
          m_nPending(st.m_nPendingMoveCount)
    {
        st.m_nMoveSource = 0;
    }

    uint8_t Source() const { return m_source; }
    // The node builds its own list: source 0, or a pending source that left
    // no list.
    bool Generates() const { return m_source == 0 || ((m_source == 1 || m_source == 2) && !m_pPending); }
    // The shared list of a worker's node (null otherwise, and for a shared
    // source whose context holds no list).
    TSearchMoveList* Shared() const { return m_pShared; }

    // The list the node was given, copied into moves (room for MAX_MOVES);
    // its count.  None (0) for a shared source without a list.
    int CopyInto(TMove* moves) const
    {
        if (m_pShared) {
            const int count = std::min<int>(m_pShared->m_nCount, MAX_MOVES);
            std::copy(m_pShared->m_Moves, m_pShared->m_Moves + count, moves);
            return count;
        }
        if (!m_pPending)
            return 0;
        const int count = std::min<int>(m_nPending, MAX_MOVES);
        std::copy(m_pPending, m_pPending + count, moves);
        return count;
    }

    // The first index to try, and the one after index: drawn from the
    // shared list, where each index goes to one worker only, else in order.
    int First() const { return m_pShared ? m_pShared->GetNextMoveIndex() : 0; }
    int Next(int index) const { return m_pShared ? m_pShared->GetNextMoveIndex() : index + 1; }

private:
    uint8_t m_source;
    TSearchMoveList* m_pShared;
    const TMove* m_pPending;
    uint8_t m_nPending;
};
