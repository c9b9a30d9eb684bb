#pragma once
#include <cstdint>
#include <cstdlib>

#include "board/node/PieceCodes.h"

// The small board of the table generator and its checks: the squares and the
// kings, the legal moves of a side (no castling: the positions of a table
// carry no castling rights) and the attack test.
namespace generator_board {

struct TGenBoard {
    uint8_t sq[64];
    int wk, bk;
};

// Move flags.
constexpr uint8_t GEN_DOUBLE_STEP = 1;
constexpr uint8_t GEN_EN_PASSANT = 2;

struct TGenMove {
    uint8_t from, to;
    uint8_t promo; // the piece code a pawn becomes, 0 for none
    uint8_t flags;
};

// Moves of one side hold at most this many (a side of at most five men).
constexpr int MAX_GEN_MOVES = 160;

inline constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
inline constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};

inline int Step(int s, int dx, int dy)
{
    const int x = (s & 7) + dx, y = (s >> 3) + dy;
    return x < 0 || x > 7 || y < 0 || y > 7 ? -1 : x + 8 * y;
}

inline bool IsWhiteCode(uint8_t c) { return (c & COLOR_WHITE) != 0; }

// A man of the given colour attacks square s (kings included).
inline bool Attacked(const TGenBoard& b, int s, bool byWhite)
{
    const uint8_t colour = byWhite ? COLOR_WHITE : COLOR_BLACK;
    for (const auto& d : KING_STEPS) {
        const int t = Step(s, d[0], d[1]);
        if (t >= 0 && b.sq[t] == (colour | KIND_KING))
            return true;
    }
    for (const auto& d : KNIGHT_STEPS) {
        const int t = Step(s, d[0], d[1]);
        if (t >= 0 && b.sq[t] == (colour | KIND_KNIGHT))
            return true;
    }
    // Pawns: a white pawn attacks from below, a black one from above.
    const int dy = byWhite ? -1 : 1;
    for (int dx : {-1, 1}) {
        const int t = Step(s, dx, dy);
        if (t >= 0 && b.sq[t] == (colour | KIND_PAWN))
            return true;
    }
    for (int i = 0; i < 8; ++i) {
        const bool diagonal = i >= 4;
        for (int t = Step(s, KING_STEPS[i][0], KING_STEPS[i][1]); t >= 0; t = Step(t, KING_STEPS[i][0], KING_STEPS[i][1])) {
            const uint8_t c = b.sq[t];
            if (!c)
                continue;
            if ((c & (COLOR_WHITE | COLOR_BLACK)) == colour) {
                const int kind = c & KIND_MASK;
                if (kind == KIND_QUEEN || kind == (diagonal ? KIND_BISHOP : KIND_ROOK))
                    return true;
            }
            break;
        }
    }
    return false;
}

inline bool WhiteInCheck(const TGenBoard& b) { return Attacked(b, b.wk, false); }
inline bool BlackInCheck(const TGenBoard& b) { return Attacked(b, b.bk, true); }

// A move played on the board, taken back when it goes.  A pass (from = to,
// Black's where the game lets Black pass) leaves the squares as they are.
class TPlayed {
public:
    TPlayed(TGenBoard& b, const TGenMove& m) : m_b(b), m_m(m), m_moving(b.sq[m.from]), m_wk(b.wk), m_bk(b.bk)
    {
        if (m.from == m.to) {
            m_takenSquare = m.to;
            m_taken = 0;
            return;
        }
        m_takenSquare = m.flags & GEN_EN_PASSANT ? (IsWhiteCode(m_moving) ? m.to - 8 : m.to + 8) : m.to;
        m_taken = b.sq[m_takenSquare];
        b.sq[m_takenSquare] = 0;
        b.sq[m.to] = m.promo ? m.promo : m_moving;
        b.sq[m.from] = 0;
        if ((m_moving & KIND_MASK) == KIND_KING)
            (IsWhiteCode(m_moving) ? b.wk : b.bk) = m.to;
    }
    ~TPlayed()
    {
        m_b.sq[m_m.to] = 0;
        m_b.sq[m_takenSquare] = m_taken;
        m_b.sq[m_m.from] = m_moving;
        m_b.wk = m_wk;
        m_b.bk = m_bk;
    }
    TPlayed(const TPlayed&) = delete;
    TPlayed& operator=(const TPlayed&) = delete;
    bool Captures() const { return m_taken != 0; }
    // The mover's own king is not attacked afterwards.
    bool Legal() const { return !Attacked(m_b, IsWhiteCode(m_moving) ? m_b.wk : m_b.bk, !IsWhiteCode(m_moving)); }

private:
    TGenBoard& m_b;
    TGenMove m_m;
    uint8_t m_moving, m_taken;
    int m_takenSquare;
    int m_wk, m_bk;
};

// The pseudo-legal moves of a side: the pieces in square order, then the
// pawns in square order.  Kings are never captured.
inline int PseudoMoves(const TGenBoard& b, bool white, TGenMove* out)
{
    int n = 0;
    const auto add = [&](int from, int to, uint8_t promo = 0, uint8_t flags = 0) {
        out[n++] = {static_cast<uint8_t>(from), static_cast<uint8_t>(to), promo, flags};
    };
    const auto target = [&](int t) {
        const uint8_t c = b.sq[t];
        return !c || (IsWhiteCode(c) != white && (c & KIND_MASK) != KIND_KING);
    };
    for (int s = 0; s < 64; ++s) {
        const uint8_t c = b.sq[s];
        if (!c || IsWhiteCode(c) != white)
            continue;
        const int kind = c & KIND_MASK;
        if (kind == KIND_PAWN)
            continue;
        if (kind == KIND_KING || kind == KIND_KNIGHT) {
            for (const auto& d : kind == KIND_KING ? KING_STEPS : KNIGHT_STEPS) {
                const int t = Step(s, d[0], d[1]);
                if (t >= 0 && target(t))
                    add(s, t);
            }
            continue;
        }
        for (int i = kind == KIND_BISHOP ? 4 : 0; i < (kind == KIND_ROOK ? 4 : 8); ++i)
            for (int t = Step(s, KING_STEPS[i][0], KING_STEPS[i][1]); t >= 0; t = Step(t, KING_STEPS[i][0], KING_STEPS[i][1])) {
                if (!target(t))
                    break;
                add(s, t);
                if (b.sq[t])
                    break;
            }
    }
    const uint8_t colour = white ? COLOR_WHITE : COLOR_BLACK;
    const int dy = white ? 1 : -1;
    const int lastRank = white ? 7 : 0, startRank = white ? 1 : 6;
    const auto pawnTo = [&](int from, int to, uint8_t flags) {
        if ((to >> 3) == lastRank)
            for (uint8_t kind : {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT})
                add(from, to, static_cast<uint8_t>(colour | kind), flags);
        else
            add(from, to, 0, flags);
    };
    for (int s = 0; s < 64; ++s) {
        if (b.sq[s] != (colour | KIND_PAWN))
            continue;
        const int t = Step(s, 0, dy);
        if (t >= 0 && !b.sq[t]) {
            pawnTo(s, t, 0);
            const int t2 = Step(t, 0, dy);
            if ((s >> 3) == startRank && !b.sq[t2])
                add(s, t2, 0, GEN_DOUBLE_STEP);
        }
        for (int dx : {-1, 1}) {
            const int c = Step(s, dx, dy);
            if (c >= 0 && b.sq[c] && IsWhiteCode(b.sq[c]) != white && (b.sq[c] & KIND_MASK) != KIND_KING)
                pawnTo(s, c, 0);
        }
    }
    return n;
}

// The side has a legal move on the generator's board.
inline bool HasLegalGeneratorMove(TGenBoard& b, bool white)
{
    TGenMove moves[MAX_GEN_MOVES];
    const int n = PseudoMoves(b, white, moves);
    for (int k = 0; k < n; ++k) {
        const TPlayed played(b, moves[k]);
        if (played.Legal())
            return true;
    }
    return false;
}

// Plays each legal en passant capture of the pawn that has just stepped two
// squares to `to` (bWhiteTakes: a white pawn takes a black one) and calls
// f() on the board after it; the first f() that is true ends the walk.
template <class F>
inline bool AnyEnPassant(TGenBoard& b, int to, bool bWhiteTakes, F&& f)
{
    const uint8_t taker = bWhiteTakes ? WHITE_PAWN : BLACK_PAWN;
    for (int dx : {-1, 1}) {
        const int beside = Step(to, dx, 0);
        if (beside < 0 || b.sq[beside] != taker)
            continue;
        const TGenMove ep{static_cast<uint8_t>(beside), static_cast<uint8_t>(bWhiteTakes ? to + 8 : to - 8), 0, GEN_EN_PASSANT};
        const TPlayed capture(b, ep);
        if (capture.Legal() && f())
            return true;
    }
    return false;
}

// White to move mates at once: a double step Black can take en passant
// mates only when that capture is no escape either.
inline bool MateInOne(TGenBoard& b)
{
    TGenMove moves[MAX_GEN_MOVES];
    const int n = PseudoMoves(b, true, moves);
    for (int k = 0; k < n; ++k) {
        const TPlayed played(b, moves[k]);
        if (played.Legal() && BlackInCheck(b) && !HasLegalGeneratorMove(b, false) &&
            !((moves[k].flags & GEN_DOUBLE_STEP) && AnyEnPassant(b, moves[k].to, false, [] { return true; })))
            return true;
    }
    return false;
}

// After White's move to `to`: Black is in check by a man other than the one
// that moved (a discovered check; a double check counts).  The moved man
// stays on its square as a blocker for the test: lifted, it could open a line
// that does not check.
inline bool IsCheckByAnotherMan(TGenBoard& b, int to)
{
    if (!BlackInCheck(b))
        return false;
    const uint8_t moved = b.sq[to];
    b.sq[to] = COLOR_BLACK | KIND_PAWN;
    const bool bOther = BlackInCheck(b);
    b.sq[to] = moved;
    return bOther;
}

// Black to move is mated.
inline bool BlackMated(TGenBoard& b) { return BlackInCheck(b) && !HasLegalGeneratorMove(b, false); }

} // namespace generator_board
