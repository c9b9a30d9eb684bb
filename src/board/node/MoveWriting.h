#pragma once
#include "board/node/Move.h"
#include "board/node/PieceCodes.h"

// Helpers of the move generators.  A generator writes from, to and the
// promotion kind and leaves the score byte as it was.
namespace move_writing {

inline void Put(TMove* m, int from, int to, int flags = 0)
{
    m->m_from = static_cast<uint8_t>(from);
    m->m_to = static_cast<uint8_t>(to);
    m->m_flags = static_cast<uint8_t>(flags);
}

// The four promotions in the order queen, rook, bishop, knight.
inline int PutPromotions(TMove* out, int from, int to)
{
    Put(out, from, to, KIND_QUEEN);
    Put(out + 1, from, to, KIND_ROOK);
    Put(out + 2, from, to, KIND_BISHOP);
    Put(out + 3, from, to, KIND_KNIGHT);
    return 4;
}

// Most moves one man of a kind can have (king: eight steps and two castlings).
inline constexpr uint8_t kMaxMovesOfKind[17] = {0, 10, 12, 0, 13, 0, 0, 0, 14, 0, 0, 0, 27, 0, 0, 0, 8};

} // namespace move_writing
