#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "board/checks/CheckingMoveScan.h"
#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "search/short/BlackKingFreeSquares.h"

// The candidates of the mate-in-one test, and what it asks of one before it
// makes it, on the board as it stands: the refusals answer true only for a
// move that cannot mate.
namespace mate_in_one {

using namespace geometry;

// A man of the kind on `from` attacks `target` over the occupied squares.
inline bool AttacksOver(int kind, int from, int target, uint64_t occupied)
{
    switch (kind) {
    case KIND_PAWN: return target - from == 8 + 1 - 2 * ((target & 7) < (from & 7)) && IsAdjacent(from, target);
    case KIND_KNIGHT: return IsKnightJump(from, target);
    case KIND_KING: return IsAdjacent(from, target);
    default: {
        const int d = g_Direction[from][target];
        return d != DIR_NONE && (kind & SliderBit(d)) && !(occupied & SquaresBetween(from, target, d));
    }
    }
}

// The board after a candidate that is not made: the mover, or the piece it
// promotes to, of `kind` on `to`, over the squares `occupied` then.
struct TAfterMove {
    const TPieceCode* m_squares;
    uint64_t m_occupied;
    int m_to;
    int m_kind;

    TPieceCode At(int s) const
    {
        if (s == m_to)
            return static_cast<TPieceCode>(COLOR_WHITE | m_kind);
        return (m_occupied >> s) & 1 ? m_squares[s] : TPieceCode{EMPTY};
    }
};

// The black man on m may not go to t: it stands on a line from its king,
// nothing between, the first man behind it a white line piece of the line's
// kind, and t off that line.  Every pin that the escape test sees is one.
inline bool IsBlackManPinnedAfter(const TAfterMove& a, int king, int m, int t)
{
    const int e = g_Direction[king][m];
    if (e == DIR_NONE || (a.m_occupied & SquaresBetween(king, m, e)) || attacker_scan::OnLineThrough(king, m, t))
        return false;
    const int p = FirstOnRay(a.m_occupied, m, e);
    const uint8_t need = static_cast<uint8_t>(COLOR_WHITE | SliderBit(e));
    return p >= 0 && (a.At(p) & need) == need;
}

// A black man not pinned steps onto the empty square t after the candidate:
// the men that the escape test asks for (a straight pawn step, its double
// step, knights, line pieces), so that it finds one too.
// `knights`, `diagonal` and `straight` hold Black's knights and line pieces
// after the move: only those that stand a jump or a line of their kind from t
// are looked at.
inline bool CanBlackManStepOnto(const TAfterMove& a, int king, int t, uint64_t knights, uint64_t diagonal, uint64_t straight)
{
    const int r = t >> 3;
    if (r <= 5) {
        int p = -1;
        if (a.At(t + 8) == BLACK_PAWN)
            p = t + 8;
        else if (r == 4 && !((a.m_occupied >> (t + 8)) & 1) && a.At(t + 16) == BLACK_PAWN)
            p = t + 16;
        if (p >= 0 && !IsBlackManPinnedAfter(a, king, p, t))
            return true;
    }
    for (uint64_t left = knights & g_KnightJumpSets[t]; left; left &= left - 1)
        if (!IsBlackManPinnedAfter(a, king, std::countr_zero(left), t))
            return true;
    // Each line piece on a line of its kind through t, with nothing between,
    // is the first man on its ray from t.
    for (uint64_t left = (g_StraightLines[t] & straight) | (g_DiagonalLines[t] & diagonal); left; left &= left - 1) {
        const int p = std::countr_zero(left);
        const int e = g_Direction[t][p];
        const uint8_t need = static_cast<uint8_t>(COLOR_BLACK | SliderBit(e));
        if (!(a.m_occupied & SquaresBetween(t, p, e)) && (a.At(p) & need) == need && !IsBlackManPinnedAfter(a, king, p, t))
            return true;
    }
    return false;
}

// The move onto `to` of a man of `kind` checks along one line only, from
// afar (the moved line piece alone, or the line piece `unmasked` that it
// uncovers while it does not check itself; -1 for none), and a black man
// other than the king steps between: it does not mate.  `occupied` holds the
// squares after the move.  Castling, en passant and one-colour play are the
// full test's.  Black's line pieces are found into `facts` on first need.
inline bool IsBlockedByBlackMan(const TChessboard& b, int to, int kind, uint64_t occupied, int unmasked, TFlightSquares& facts)
{
    const int king = b.BlackKingSquare();
    const bool direct = AttacksOver(kind, to, king, occupied);
    int checker;
    if (unmasked >= 0) {
        if (direct)
            return false;
        checker = unmasked;
    } else {
        if (!direct || !(kind & (KIND_BISHOP | KIND_ROOK)))
            return false;
        checker = to;
    }
    if (IsAdjacent(king, checker))
        return false;
    if (!facts.m_bBlackMenFound)
        facts.FindBlackMen(b);
    // The black men after the move: those before but one taken on `to`.
    const uint64_t kept = ~(uint64_t{1} << to);
    const uint64_t knights = facts.m_blackKnights & kept;
    const uint64_t diagonal = facts.m_blackDiagonal & kept, straight = facts.m_blackStraight & kept;
    const TAfterMove after{b.m_squares, occupied, to, kind};
    const int step = kDirStep[g_Direction[king][checker]];
    for (int t = king + step; t != checker; t += step)
        if (CanBlackManStepOnto(after, king, t, knights, diagonal, straight))
            return true;
    return false;
}

// One of the king's free squares stays free after the move from `from` to
// `to` of a man of `kind` (it does not reach the square and no line opens
// onto it through the square it left; `occupied` holds the squares after the
// move but the king's), so the king escapes and the move does not mate.
inline bool LeavesFlightSquare(const TChessboard& b, int from, int to, int kind, uint64_t occupied, uint64_t flights)
{
    for (uint64_t open = flights; open; open &= open - 1) {
        const int x = std::countr_zero(open);
        if (x == to || AttacksOver(kind, to, x, occupied))
            continue;
        const int d = g_Direction[x][from];
        if (d != DIR_NONE) {
            const int p = LinePieceFirstOnRay(b.m_squares, occupied, x, d, COLOR_WHITE);
            if (p >= 0 && p != from)
                continue;
        }
        return true;
    }
    return false;
}

// A white line piece sees the black king through the square `from` that the
// move from there to `to` leaves, over the squares `occupied` after it.
inline bool UnmasksWhiteLine(const TChessboard& b, int from, int to, uint64_t occupied)
{
    const int king = b.BlackKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE)
        return false;
    const int p = LinePieceFirstOnRay(b.m_squares, occupied, king, d, COLOR_WHITE);
    return p >= 0 && p != to;
}

// A white man other than the one that moved guards `target` once the king
// and the mover have left their squares (`occupied` holds neither).
inline bool IsGuardedWithoutMover(const TChessboard& b, int target, int from, uint64_t occupied)
{
    const TPieceCode* sq = b.m_squares;
    const int f = target & 7, r = target >> 3;
    const int kf = b.m_whiteKingFile - f, kr = b.m_whiteKingRank - r;
    if (kf >= -1 && kf <= 1 && kr >= -1 && kr <= 1 && b.WhiteKingSquare() != from)
        return true;
    if (r >= 1) {
        if (f > 0 && sq[target - 9] == WHITE_PAWN && target - 9 != from)
            return true;
        if (f < 7 && sq[target - 7] == WHITE_PAWN && target - 7 != from)
            return true;
    }
    if (b.m_nWhiteKnights) {
        const TKnightTargets& jumps = g_KnightTargets[target];
        for (int i = 0; i < jumps.m_nTargets; ++i)
            if (sq[jumps.m_targets[i]] == WHITE_KNIGHT && jumps.m_targets[i] != from)
                return true;
    }
    for (int d = 0; d < DIR_COUNT; ++d) {
        if (LinePieceFirstOnRay(sq, occupied, target, d, COLOR_WHITE) >= 0)
            return true;
    }
    return false;
}

// After the move onto `to`, over the squares `occupied` then: the black man
// on m may take on `to`, being pinned to its king by no white line piece but
// the mover itself.
inline bool MayBlackManTake(const TChessboard& b, int m, uint64_t occupied)
{
    const int king = b.BlackKingSquare();
    const int e = g_Direction[king][m];
    if (e == DIR_NONE || (occupied & SquaresBetween(king, m, e)))
        return true;
    // The mover on `to` may pin it or block the line: the capture is legal
    // either way, and the square holds no white man before the move.
    return LinePieceFirstOnRay(b.m_squares, occupied, m, e, COLOR_WHITE) < 0;
}

// A black man other than the king takes the moved man on `to` legally, over
// the squares `occupied` after the move.
inline bool IsTakenByBlackMan(const TChessboard& b, int to, uint64_t occupied)
{
    const TPieceCode* sq = b.m_squares;
    const int f = to & 7, r = to >> 3;
    if (r <= 5) {
        if (f > 0 && sq[to + 7] == BLACK_PAWN && MayBlackManTake(b, to + 7, occupied))
            return true;
        if (f < 7 && sq[to + 9] == BLACK_PAWN && MayBlackManTake(b, to + 9, occupied))
            return true;
    }
    if (b.m_nBlackKnights) {
        const TKnightTargets& jumps = g_KnightTargets[to];
        for (int i = 0; i < jumps.m_nTargets; ++i)
            if (sq[jumps.m_targets[i]] == BLACK_KNIGHT && MayBlackManTake(b, jumps.m_targets[i], occupied))
                return true;
    }
    // Only the lines of the kinds Black still has are looked along.
    auto takesAlong = [&](int e) {
        const int p = LinePieceFirstOnRay(sq, occupied, to, e, COLOR_BLACK);
        return p >= 0 && MayBlackManTake(b, p, occupied);
    };
    if (b.m_nBlackRooks + b.m_nBlackQueens)
        for (int e = DIR_UP; e < DIR_FIRST_DIAGONAL; ++e)
            if (takesAlong(e))
                return true;
    if (b.m_nBlackBishops + b.m_nBlackQueens)
        for (int e = DIR_FIRST_DIAGONAL; e < DIR_COUNT; ++e)
            if (takesAlong(e))
                return true;
    return false;
}

// Before a candidate is made, on the board as it stands, the ways Black
// answers it that need no move made: one of the king's free squares stays
// free; it lands next to the king and nothing else guards it there (the king
// takes it, or steps there out of a discovered check); it checks with the
// moved man alone and a black man other than the king takes it; it checks
// along one line from afar and a black man steps between.  True only for a
// move that does not mate.  The free squares and occupied squares are found
// on the first candidate asked about; castling and en passant are left to the
// full test.
[[gnu::always_inline]] inline bool IsRefusedBeforeMaking(const TChessboard& b, const TMove& move, TFlightSquares& flights)
{
    const TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    const int kind = promotion ? promotion : sq[from] & KIND_MASK;
    if (kind == KIND_KING && (to - from == 2 || from - to == 2))
        return false;
    if (kind == KIND_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY)
        return false;
    if (!flights.m_bFound)
        flights.Find(b);
    const int king = b.BlackKingSquare();
    const uint64_t withoutKing = (flights.m_occupiedButKing & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
    if (flights.m_set && LeavesFlightSquare(b, from, to, kind, withoutKing, flights.m_set))
        return true;
    // The guard test looks along lines out of `to` only, so that its own
    // square may count as occupied.
    if (IsAdjacent(to, king) && !IsGuardedWithoutMover(b, to, from, withoutKing))
        return true;
    const uint64_t occupied = withoutKing | uint64_t{1} << king;
    const int line = g_Direction[king][from];
    int unmasked = -1;
    if (line != DIR_NONE) {
        const int p = LinePieceFirstOnRay(sq, occupied, king, line, COLOR_WHITE);
        if (p >= 0 && p != to)
            unmasked = p;
    }
    if (kind != KIND_KING && unmasked < 0 && IsTakenByBlackMan(b, to, occupied))
        return true;
    return !(b.m_moveFlags & MF_ONE_COLOR_MASK) && mate_in_one::IsBlockedByBlackMan(b, to, kind, occupied, unmasked, flights);
}

// The squares two knight's jumps from each square (the square itself left
// out): the only ones from which a knight has a direct check.
constexpr std::array<uint64_t, 64> BuildKnightCheckOrigins()
{
    std::array<uint64_t, 64> t{};
    for (int k = 0; k < 64; ++k) {
        const TKnightTargets& near = g_KnightTargets[k];
        for (int i = 0; i < near.m_nTargets; ++i) {
            const TKnightTargets& far = g_KnightTargets[near.m_targets[i]];
            for (int j = 0; j < far.m_nTargets; ++j)
                t[k] |= uint64_t{1} << far.m_targets[j];
        }
        t[k] &= ~(uint64_t{1} << k);
    }
    return t;
}
inline constexpr std::array<uint64_t, 64> kKnightCheckOrigins = BuildKnightCheckOrigins();

// The squares two or three ranks below each square within two files: where
// a white pawn may check it by a step or a capture.
constexpr std::array<uint64_t, 64> BuildPawnCheckOrigins()
{
    std::array<uint64_t, 64> t{};
    for (int k = 0; k < 64; ++k)
        for (int s = 0; s < 64; ++s) {
            const int ahead = (k >> 3) - (s >> 3), aside = (k & 7) - (s & 7);
            if (ahead >= 2 && ahead <= 3 && aside >= -2 && aside <= 2)
                t[k] |= uint64_t{1} << s;
        }
    return t;
}
inline constexpr std::array<uint64_t, 64> kPawnCheckOrigins = BuildPawnCheckOrigins();

// The white men that the scan may pass over: on no line through the black
// king (so without a discovered check) and without a direct check for where
// they stand.  That is a pawn off the seventh rank, off the king's box and
// beside no black pawn that has just stepped two squares; a knight more than
// two jumps from the king; a bishop on the other colour; the king off its
// home square; any officer when only pawns are asked for direct checks.
inline uint64_t MenWithoutChecks(const TChessboard& b, int king, uint64_t white, bool bAllKinds)
{
    const TPieceCode* sq = b.m_squares;
    constexpr uint64_t kSeventhRank = uint64_t{0xFF} << 48;
    const uint64_t pawns = white & SquaresWithBit(sq, KIND_PAWN);
    uint64_t takers = 0;
    const TMove& last = b.m_lastMove;
    const int victim = last.m_to;
    if ((victim >> 3) == 4 && last.m_from == victim + 16 && b.m_pParent) {
        if (victim & 7)
            takers |= uint64_t{1} << (victim - 1);
        if ((victim & 7) != 7)
            takers |= uint64_t{1} << (victim + 1);
    }
    uint64_t none = pawns & ~(kSeventhRank | kPawnCheckOrigins[king] | takers);
    if (!bAllKinds) {
        none |= white & ~pawns;
    } else {
        // The knights and bishops are read from their tracked squares, the
        // first two of each kind, while those are trusted.
        if (b.m_bWhitePieceSquaresValid) {
            const uint64_t farKnights = ~kKnightCheckOrigins[king];
            const uint64_t otherColour = (kLightSquares >> king) & 1 ? ~kLightSquares : kLightSquares;
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
                if (const int s = b.m_whiteKnightSquares[i]; sq[s] == WHITE_KNIGHT)
                    none |= farKnights & (uint64_t{1} << s);
            for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
                if (const int s = b.m_whiteBishopSquares[i]; sq[s] == WHITE_BISHOP)
                    none |= otherColour & (uint64_t{1} << s);
        }
        const int own = b.WhiteKingSquare();
        if (own != 4 && own >= 0 && own < 64 && sq[own] == WHITE_KING)
            none |= uint64_t{1} << own;
    }
    return none & ~(g_StraightLines[king] | g_DiagonalLines[king]);
}

// The squares from which a white man of the kind attacks a square, or lands
// on it, after one move of its own (castling, en passant and promotion
// aside): a knight two jumps off or one, a pawn two or three ranks below
// within two files or one step below, the king two steps off at most.
struct TCoverOrigins {
    std::array<uint64_t, 64> m_knight{}, m_pawn{}, m_king{};
};
constexpr TCoverOrigins BuildCoverOrigins()
{
    TCoverOrigins t{};
    for (int x = 0; x < 64; ++x) {
        t.m_knight[x] = kKnightCheckOrigins[x] | g_KnightJumpSets[x];
        t.m_pawn[x] = kPawnCheckOrigins[x] | (x >= 8 ? uint64_t{1} << (x - 8) : 0);
        for (int s = 0; s < 64; ++s)
            if (SquareDistance(s, x) <= 2)
                t.m_king[x] |= uint64_t{1} << s;
    }
    return t;
}
inline constexpr TCoverOrigins kCoverOrigins = BuildCoverOrigins();

// The white knights, bishops, pawns and king among `men` none of whose moves
// takes one of the black king's free squares from it: the man cannot reach
// the square from where it stands, and no white line piece sees the square
// through the man's own.  Every move of such a man is refused by the free
// squares' test, so the scan may pass it over.  A pawn that may promote or
// take en passant, the king on its home square (castling) and a man on a
// free square are kept.
inline uint64_t MenLeavingFlightSquare(const TChessboard& b, uint64_t men, const TFlightSquares& flights)
{
    const uint64_t open = flights.m_set;
    if (!open)
        return 0;
    constexpr uint64_t kKeptPawnRanks = (uint64_t{0xFF} << 48) | (uint64_t{0xFF} << 32);
    const TPieceCode* sq = b.m_squares;
    const uint64_t occupied = flights.m_occupiedButKing;
    uint64_t passed = 0;
    for (uint64_t left = men & ~open; left; left &= left - 1) {
        const int s = std::countr_zero(left);
        const std::array<uint64_t, 64>* origins;
        switch (sq[s] & KIND_MASK) {
        case KIND_KNIGHT: origins = &kCoverOrigins.m_knight; break;
        case KIND_PAWN:
            if ((kKeptPawnRanks >> s) & 1)
                continue;
            origins = &kCoverOrigins.m_pawn;
            break;
        case KIND_KING:
            if (s == 4)
                continue;
            origins = &kCoverOrigins.m_king;
            break;
        case KIND_BISHOP: origins = nullptr; break;
        default: continue;
        }
        const bool light = (kLightSquares >> s) & 1;
        for (uint64_t xs = open; xs; xs &= xs - 1) {
            const int x = std::countr_zero(xs);
            const bool reaches = origins ? ((*origins)[x] >> s) & 1 : light == ((kLightSquares >> x) & 1);
            if (reaches)
                continue;
            const int d = g_Direction[x][s];
            if (d != DIR_NONE && !(occupied & SquaresBetween(x, s, d)) && LinePieceFirstOnRay(sq, occupied, s, d, COLOR_WHITE) >= 0)
                continue;
            passed |= uint64_t{1} << s;
            break;
        }
    }
    return passed;
}

// White's checking moves as checking_moves::VisitCheckingMoves offers them,
// in its order.  A pawn that has no direct check is asked for its discovered
// checks only: one off the seventh rank (promotions), off the fifth (en
// passant) and not two or three ranks below the king within two files.  The
// men that MenWithoutChecks names are not asked at all, nor, given the king's
// free squares (found on this board), those that MenLeavingFlightSquare names.
template <class V>
bool VisitWhiteCheckingMoves(const TChessboard& b, bool bAllKinds, V& visit, const TFlightSquares* flights = nullptr)
{
    const TPieceCode* sq = b.m_squares;
    const int king = b.BlackKingSquare();
    // The free squares' search has read the occupied squares already.
    const uint64_t occupied = flights ? flights->m_occupiedButKing | uint64_t{1} << king : OccupiedSquares(sq);
    const uint64_t white = SquaresWithBit(sq, COLOR_WHITE);
    uint64_t asked = white & ~MenWithoutChecks(b, king, white, bAllKinds);
    if (flights)
        asked &= ~MenLeavingFlightSquare(b, asked, *flights);
    for (uint64_t men = asked; men; men &= men - 1) {
        const int s = std::countr_zero(men);
        bool bDirect = bAllKinds;
        if ((sq[s] & KIND_MASK) == KIND_PAWN) {
            const int rank = s >> 3, ahead = (king >> 3) - rank, aside = (king & 7) - (s & 7);
            bDirect = rank == 6 || rank == 4 || (ahead >= 2 && ahead <= 3 && aside >= -2 && aside <= 2);
        }
        if (checking_moves::VisitManChecks<true>(b, s, king, bDirect, occupied, visit))
            return true;
    }
    return false;
}

} // namespace mate_in_one
