#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/node/Move.h"

// Orders moves by from-square, to-square, then promotion kind; marks and the
// score byte are ignored, as by TMove's equality.
struct TMoveLess {
    bool operator()(const TMove& a, const TMove& b) const
    {
        if (a.m_from != b.m_from)
            return a.m_from < b.m_from;
        if (a.m_to != b.m_to)
            return a.m_to < b.m_to;
        return (a.m_flags & MOVE_PROMOTION_MASK) < (b.m_flags & MOVE_PROMOTION_MASK);
    }
};

// A growable list of moves with a unique flag: while the flag is set, a move
// equal to one already held (from, to and promotion kind) is not added again.
// Holds key moves found by the root solve, a problem's answers and found
// solutions, and the first moves handed to solving workers.
class TMoveVector {
public:
    std::vector<TMove> m_Moves;
    uint8_t m_bUnique = 0;

    TMoveVector() = default;
    explicit TMoveVector(bool bUnique) : m_bUnique(bUnique ? 1 : 0) {}

    // Copies the unique flag and the moves.
    TMoveVector& Assign(const TMoveVector& other);
    void AddUnique(const TMove& move);
    // 1 when a move has these squares and the low five bits of its third byte
    // equal promotion; the score byte and the marks are ignored.
    uint8_t Contains(uint8_t from, uint8_t to, uint8_t promotion) const;
    // The last move; the vector must not be empty.
    const TMove* Back() const
    {
        assert(!m_Moves.empty());
        return &m_Moves.back();
    }

    size_t Size() const { return m_Moves.size(); }
    bool Empty() const { return m_Moves.empty(); }
    void Clear() { m_Moves.clear(); }
    const TMove& operator[](size_t i) const { return m_Moves[i]; }
    TMove& operator[](size_t i) { return m_Moves[i]; }
    std::vector<TMove>::const_iterator begin() const { return m_Moves.begin(); }
    std::vector<TMove>::const_iterator end() const { return m_Moves.end(); }
};
