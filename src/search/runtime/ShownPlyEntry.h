#pragma once
#include <cstdint>

#include "search/runtime/SearchContext.h"

// A search frame's hold on the per-ply entry that the progress display reads
// at one ply: the move list, which lives in the frame, its count and the two
// move indexes.  The frame publishes there while it runs; when it returns the
// entry gets back what the frame found, so the entry always holds null or the
// list of a frame still running on the state's thread, never a dead frame's.
class TShownPlyEntry {
public:
    TShownPlyEntry(TSolveState& st, uint16_t plies) noexcept
        : m_st(st), m_nPlies(plies), m_pList(st.m_PlyMoveList[plies].Get()), m_nCount(st.m_PlyMoveCount[plies].Get()),
          m_nIndex(st.m_PlyMoveIndex[plies].Get()), m_nIndexShown(st.m_PlyMoveIndexShown[plies].Get())
    {
    }
    ~TShownPlyEntry()
    {
        // Read whole before the first store: a byte store may alias the
        // frame's own fields, which would be read again after each one.
        TSolveState& st = m_st;
        const uint16_t plies = m_nPlies;
        const uint8_t count = m_nCount, index = m_nIndex, shown = m_nIndexShown;
        st.m_PlyMoveList[plies].Set(m_pList);
        st.m_PlyMoveCount[plies].Set(count);
        st.m_PlyMoveIndex[plies].Set(index);
        st.m_PlyMoveIndexShown[plies].Set(shown);
    }
    TShownPlyEntry(const TShownPlyEntry&) = delete;
    TShownPlyEntry& operator=(const TShownPlyEntry&) = delete;

private:
    TSolveState& m_st;
    uint16_t m_nPlies;
    TMove* m_pList;
    uint8_t m_nCount;
    uint8_t m_nIndex;
    uint8_t m_nIndexShown;
};
