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
        m_st.m_PlyMoveList[m_nPlies].Set(m_pList);
        m_st.m_PlyMoveCount[m_nPlies].Set(m_nCount);
        m_st.m_PlyMoveIndex[m_nPlies].Set(m_nIndex);
        m_st.m_PlyMoveIndexShown[m_nPlies].Set(m_nIndexShown);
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
