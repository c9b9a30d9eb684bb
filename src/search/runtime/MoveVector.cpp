#include "search/runtime/MoveVector.h"

TMoveVector& TMoveVector::Assign(const TMoveVector& other)
{
    m_bUnique = other.m_bUnique;
    if (this != &other)
        m_Moves = other.m_Moves;
    return *this;
}

void TMoveVector::AddUnique(const TMove& move)
{
    if (m_bUnique) {
        for (const TMove& held : m_Moves)
            if (held == move)
                return;
    }
    m_Moves.push_back(move);
}

uint8_t TMoveVector::Contains(uint8_t from, uint8_t to, uint8_t promotion) const
{
    const uint8_t kind = promotion & MOVE_PROMOTION_MASK;
    for (const TMove& held : m_Moves)
        if (held.m_from == from && held.m_to == to && (held.m_flags & MOVE_PROMOTION_MASK) == kind)
            return 1;
    return 0;
}
