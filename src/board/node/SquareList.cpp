#include "board/node/SquareList.h"

#include <cassert>

TSquareList& TSquareList::Merge(const TSquareList& source)
{
    if (m_nCount == 0) {
        *this = source;
        return *this;
    }
    const int nSource = source.m_nCount;
    for (int i = 0; i < nSource; ++i) {
        const uint8_t square = source.m_squares[i];
        if (!Holds(square)) {
            assert(m_nCount < CAPACITY);
            if (m_nCount < CAPACITY)
                m_squares[m_nCount++] = square;
        }
    }
    return *this;
}

bool TSquareList::EqualsAsSet(const TSquareList& other) const
{
    if (m_nCount != other.m_nCount)
        return false;
    for (int i = 0; i < m_nCount; ++i)
        if (!other.Holds(m_squares[i]))
            return false;
    return true;
}
