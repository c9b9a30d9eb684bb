#pragma once
#include <cstdint>

namespace square_list_detail {
// Takes out the first entry of the square from a list of count squares
// (never reading past capacity), the later ones moving up.
inline bool RemoveFirst(uint8_t* squares, uint8_t& count, int capacity, int square)
{
    for (int i = 0; i < count && i < capacity; ++i)
        if (squares[i] == square) {
            for (int k = i + 1; k < count && k < capacity; ++k)
                squares[k - 1] = squares[k];
            --count;
            return true;
        }
    return false;
}
} // namespace square_list_detail

// Up to 23 squares and their count, 24 bytes; the key-structure analysis and
// the preselection keep sets of squares in it.  The caller keeps the union of
// a merge within 23 squares.
struct TSquareList {
    static constexpr int CAPACITY = 23;
    uint8_t m_squares[CAPACITY] = {};
    uint8_t m_nCount = 0;

    bool Holds(uint8_t square) const
    {
        for (int i = 0; i < m_nCount; ++i)
            if (m_squares[i] == square)
                return true;
        return false;
    }
    // Takes out the first entry of the square, the later ones moving up;
    // false when the list does not hold it.
    bool Remove(uint8_t square) { return square_list_detail::RemoveFirst(m_squares, m_nCount, CAPACITY, square); }
    // Adds the squares of source that this list does not hold yet.
    TSquareList& Merge(const TSquareList& source);
    // Same count, and every square of this list occurs in other.
    bool EqualsAsSet(const TSquareList& other) const;
};
static_assert(sizeof(TSquareList) == 24);

// The same for up to 64 squares (squares first, then the count).
struct TSquareList64 {
    uint8_t m_squares[64] = {};
    uint8_t m_nCount = 0;

    bool Holds(int square) const
    {
        for (int i = 0; i < m_nCount && i < 64; ++i)
            if (m_squares[i] == square)
                return true;
        return false;
    }
    // As for the short list.
    bool Remove(int square) { return square_list_detail::RemoveFirst(m_squares, m_nCount, 64, square); }
};
