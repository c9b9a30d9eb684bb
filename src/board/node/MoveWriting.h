#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "board/node/Move.h"
#include "board/node/PieceCodes.h"

// Helpers of the move generators.  A generator writes from, to and the
// promotion kind and leaves the score byte as it was.
namespace move_writing {

// The move is written as one word (the old score byte merged in), so that
// the filters and makers reading it whole right after do not wait for three
// byte stores to drain.
// `low` holds from, to and the promotion kind in its three low bytes.
inline void PutWord(TMove* m, uint32_t low)
{
    uint32_t w;
    std::memcpy(&w, m, sizeof w);
    w = (w & 0xFF000000u) | low;
    std::memcpy(m, &w, sizeof w);
}

inline void Put(TMove* m, int from, int to, int flags = 0)
{
    static_assert(std::endian::native == std::endian::little, "from is the low byte of the word");
    PutWord(m, static_cast<uint32_t>(from & 0xFF) | (static_cast<uint32_t>(to & 0xFF) << 8) | (static_cast<uint32_t>(flags & 0xFF) << 16));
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
