#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Move.h"

// A buffer in which an all-solutions solve publishes its found first moves
// while it runs: the searches read them to skip keys already proved.  The
// write count gives the slot of the next move; the published count says how
// many moves readers may take.  Both wrap at 256, as the slots do.
struct TFoundMovesBuffer {
    std::atomic<uint8_t> m_nWritten{0};
    std::atomic<uint8_t> m_nPublished{0};
    std::atomic<uint8_t> m_bTaken{0};
    uint8_t m_bySpare = 0;
    std::atomic<uint32_t> m_Moves[255] = {};

    // The published moves, oldest first, at most 255.
    uint8_t PublishedCount() const { return m_nPublished.load(); }
    TMove PublishedMove(uint8_t i) const { return TMove::FromWord(m_Moves[i].load()); }
};

// The move is among the published moves (score and mark bits aside).  No
// lock: the writer stores the entry before it raises the published count,
// and the count is read once.
inline bool IsMoveInFoundMovesBuffer(const TFoundMovesBuffer& buffer, const TMove& move)
{
    const uint8_t n = buffer.PublishedCount();
    for (uint8_t i = 0; i < n && i < 255; ++i)
        if (buffer.PublishedMove(i) == move)
            return true;
    return false;
}
