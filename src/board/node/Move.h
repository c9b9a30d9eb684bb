#pragma once
#include <cstdint>
#include <cstring>

// A move in four bytes, copied and compared as one 32-bit word.  A pass has
// m_from == m_to (the passing side's king square).  There is no castling or
// en-passant flag: the move makers recognise both from the position.
struct TMove {
    uint8_t m_from;
    uint8_t m_to;
    // Bits 0-4: promotion kind (12, 8, 4, 16) or 0; 0x20, 0x40, 0x80: marks.
    uint8_t m_flags;
    // Ordering score (compared signed; 127 = no longer a candidate); once the
    // move is made, 1 when it was an en-passant capture, else 0.
    uint8_t m_score;

    // Equal when from, to and the promotion kind agree; marks and score are ignored.
    bool operator==(const TMove& other) const
    {
        return m_from == other.m_from && m_to == other.m_to && ((m_flags ^ other.m_flags) & 0x1F) == 0;
    }

    uint32_t AsWord() const
    {
        uint32_t w;
        std::memcpy(&w, this, sizeof w);
        return w;
    }
    static TMove FromWord(uint32_t w)
    {
        TMove m;
        std::memcpy(&m, &w, sizeof m);
        return m;
    }
    bool IsPass() const { return m_from == m_to && m_from < 64; }
    // The answer "no move" of the operations that find one move.  Every
    // square, a1 included, can be a real move's from- or to-square.
    bool IsNoMove() const { return m_from == 255 && m_to == 255; }
    uint8_t PromotionKind() const { return m_flags & 0x1F; }
};
static_assert(sizeof(TMove) == 4);

// The move record of its squares and flags, nothing played (the problem's
// MakeMove plays a move given as text).
constexpr TMove PackMove(uint8_t from, uint8_t to, uint8_t flags = 0, uint8_t score = 0)
{
    return TMove{from, to, flags, score};
}

// The one "no move" value (IsNoMove).
constexpr TMove NO_MOVE = {255, 255, 0, 0};

// Move flag marks.
enum : uint8_t {
    MOVE_PROMOTION_MASK = 0x1F,
    MOVE_MARK_POSITION_TEST = 0x20,
    MOVE_MARK_ROOT = 0x40,
    MOVE_MARK_SINGLED_OUT = 0x80,
};

constexpr int8_t SCORE_NOT_A_CANDIDATE = 127;

// A position has at most 248 moves; one more slot takes an appended pass.
constexpr int MAX_MOVES = 248;
constexpr int MOVE_LIST_SIZE = MAX_MOVES + 1;

struct TMoveList {
    TMove m_moves[MOVE_LIST_SIZE];
    uint8_t m_nMoves = 0;
};

// qsort comparators over the score byte, for ascending order.
int CompareMovesByScore(const void* a, const void* b);
int CompareMovesByScoreUnsigned(const void* a, const void* b);
