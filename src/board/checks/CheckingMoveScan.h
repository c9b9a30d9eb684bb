#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "board/movegen/BlackDiscoveringMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/QueenCheckTable.h"
#include "board/movegen/PieceMoveGenerators.h"

// The checking moves of one side, built from the geometry between each of its
// men and the enemy king instead of from whole move lists.  One scan serves
// the checking-move generators of both colours, the mate-in-one tests and the
// check tests of single men: a visitor takes each candidate in turn and ends
// the scan by answering true.  It is called as visit(move, bDirect), bDirect
// telling a direct check of the moving man from a discovered one.
//
// Per man, the direct checks come first (by kind; castling with a checking
// rook for the king; en-passant captures that check in any way for a pawn),
// then the discovered checks: every move that takes the man off a line from
// the enemy king to one of its own line pieces of that line's kind.  A move
// is offered once per man unless the caller asks for a move that checks in
// two ways to come twice (kOncePerMan false).  Candidates are pseudo-legal: a man pinned against
// its own king may be offered, the move maker refuses it.
namespace checking_moves {

using namespace geometry;

template <bool kWhite>
struct TSide {
    static constexpr TPieceCode OWN = kWhite ? COLOR_WHITE : COLOR_BLACK;
    static constexpr TPieceCode ENEMY = kWhite ? COLOR_BLACK : COLOR_WHITE;
    static constexpr TPieceCode PAWN = OWN | KIND_PAWN;
    static constexpr TPieceCode ROOK = OWN | KIND_ROOK;
    static constexpr TPieceCode ENEMY_PAWN = ENEMY | KIND_PAWN;
    static constexpr int FORWARD = kWhite ? 8 : -8;
    static constexpr int HOME = kWhite ? 4 : 60;
    static constexpr int SECOND_RANK = kWhite ? 1 : 6;
    static constexpr int FIFTH_RANK = kWhite ? 4 : 3;
    static constexpr int LAST_RANK = kWhite ? 7 : 0;
};

// A pawn of the side on `from` attacks `target`.
template <bool kWhite>
constexpr bool PawnAttacks(int from, int target)
{
    int df = (target & 7) - (from & 7);
    return (df == 1 || df == -1) && (target >> 3) - (from >> 3) == (kWhite ? 1 : -1);
}

// A man of the colour attacks the target on the given squares (pins ignored).
inline bool IsAttackedOnSquares(const TPieceCode* sq, int target, bool bWhite)
{
    const TPieceCode own = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const int f = target & 7, r = target >> 3;
    const int pawnRank = bWhite ? r - 1 : r + 1;
    if (pawnRank >= 0 && pawnRank < 8) {
        for (int df = -1; df <= 1; df += 2) {
            int pf = f + df;
            if (pf >= 0 && pf < 8 && (sq[pf + 8 * pawnRank] & ~PIECE_MARK) == (own | KIND_PAWN))
                return true;
        }
    }
    const TKnightTargets& jumps = g_KnightTargets[target];
    for (int i = 0; i < jumps.m_nTargets; ++i)
        if (sq[jumps.m_targets[i]] == (own | KIND_KNIGHT))
            return true;
    const uint64_t occupied = OccupiedSquares(sq);
    for (int d = 0; d < DIR_COUNT; ++d) {
        int p = FirstOnRay(occupied, target, d);
        if (p < 0)
            continue;
        TPieceCode code = sq[p];
        if (code == (own | KIND_KING) && IsAdjacent(p, target))
            return true;
        TPieceCode need = static_cast<TPieceCode>(own | SliderBit(d));
        if ((code & need) == need && (code & KIND_MASK) != KIND_KING)
            return true;
    }
    return false;
}

// Nothing stands strictly between a and b, which share a line.
inline bool IsClearBetween(uint64_t occupied, int a, int b)
{
    return !(occupied & SquaresBetween(a, b, g_Direction[a][b]));
}

template <bool kWhite, class V>
bool VisitPromotions(const TChessboard& b, int s, int K, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int f = s & 7, one = s + S::FORWARD;
    int targets[3], n = 0;
    if (!sq[one])
        targets[n++] = one;
    if (f > 0 && (sq[one - 1] & S::ENEMY) && one - 1 != K)
        targets[n++] = one - 1;
    if (f < 7 && (sq[one + 1] & S::ENEMY) && one + 1 != K)
        targets[n++] = one + 1;
    for (int i = 0; i < n; ++i) {
        const int t = targets[i];
        const int d = g_Direction[t][K];
        // The pawn's own square is empty once it has moved.
        const bool clear = IsOpenLineBetween(sq, t, K, s);
        const bool rook = clear && !IsDiagonal(d);
        const bool bishop = clear && IsDiagonal(d);
        const uint8_t from = static_cast<uint8_t>(s), to = static_cast<uint8_t>(t);
        if ((rook || bishop) && visit(PackMove(from, to, KIND_QUEEN)))
            return true;
        if (rook && visit(PackMove(from, to, KIND_ROOK)))
            return true;
        if (bishop && visit(PackMove(from, to, KIND_BISHOP)))
            return true;
        if (IsKnightJump(t, K) && visit(PackMove(from, to, KIND_KNIGHT)))
            return true;
    }
    return false;
}

// Which en-passant captures of a pawn the direct checks offer: first those
// that open a line through the taken pawn's square (it shares a diagonal or
// the rank with the king), after the other direct checks those of the pawn
// itself.  One that only unmasks a line through the pawn's own square is a
// discovered check.
enum class TEnPassantCheck : uint8_t { OpensLine, ByThePawn };

// The last move was an enemy man's two-square step along a file that ended
// beside the pawn on s, on its fifth rank: the one case where the pawn may
// take en passant.  Asked for every pawn of every check scan, so that it is
// kept apart from the captures' own test.
template <bool kWhite>
inline bool FollowsDoubleStepBeside(const TChessboard& b, int s)
{
    using S = TSide<kWhite>;
    const TMove& last = b.m_lastMove;
    const int victim = last.m_to;
    return (s >> 3) == S::FIFTH_RANK && (victim == s - 1 || victim == s + 1) && (victim >> 3) == (s >> 3) &&
           last.m_from == victim + 2 * S::FORWARD && b.m_pParent;
}

// En-passant captures of the pawn on s of the given kind that give check.
template <bool kWhite, class V>
bool VisitEnPassantCaptures(const TChessboard& b, int s, int K, TEnPassantCheck kind, V& visit)
{
    using S = TSide<kWhite>;
    if ((s >> 3) != S::FIFTH_RANK || !b.m_pParent)
        return false;
    const TMove& last = b.m_lastMove;
    for (int side = -1; side <= 1; side += 2) {
        const int f = (s & 7) + side;
        if (f < 0 || f > 7)
            continue;
        const int victim = s + side;
        if (b.m_squares[victim] != S::ENEMY_PAWN || last.m_to != victim || last.m_from != victim + 2 * S::FORWARD)
            continue;
        const int t = victim + S::FORWARD;
        const int line = g_Direction[victim][K];
        const bool opens = line != DIR_NONE && (IsDiagonal(line) || (victim >> 3) == (K >> 3));
        const bool byPawn = PawnAttacks<kWhite>(t, K);
        if (kind == TEnPassantCheck::OpensLine ? !opens : (!byPawn || opens))
            continue;
        TPieceCode after[64];
        for (int i = 0; i < 64; ++i)
            after[i] = b.m_squares[i];
        after[t] = after[s];
        after[s] = EMPTY;
        after[victim] = EMPTY;
        if (IsAttackedOnSquares(after, K, kWhite) && visit(PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t))))
            return true;
    }
    return false;
}

template <bool kWhite, class V>
inline bool VisitEnPassant(const TChessboard& b, int s, int K, TEnPassantCheck kind, V& visit)
{
    return FollowsDoubleStepBeside<kWhite>(b, s) && VisitEnPassantCaptures<kWhite>(b, s, K, kind, visit);
}

template <bool kWhite, class V>
bool VisitPawnChecks(const TChessboard& b, int s, int K, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int one = s + S::FORWARD;
    if ((one >> 3) == S::LAST_RANK)
        return VisitPromotions<kWhite>(b, s, K, visit);
    if (VisitEnPassant<kWhite>(b, s, K, TEnPassantCheck::OpensLine, visit))
        return true;
    // The pawn's own checks land on the rank before the king, one step or
    // two ahead of the pawn, beside the king's file: a king farther off
    // leaves only the en-passant captures to look at.
    const int ahead = kWhite ? (K >> 3) - (s >> 3) : (s >> 3) - (K >> 3);
    const int aside = (K & 7) - (s & 7);
    if (ahead < 2 || ahead > 3 || aside < -2 || aside > 2)
        return VisitEnPassant<kWhite>(b, s, K, TEnPassantCheck::ByThePawn, visit);
    const uint8_t from = static_cast<uint8_t>(s);
    if (!sq[one]) {
        if (PawnAttacks<kWhite>(one, K) && visit(PackMove(from, static_cast<uint8_t>(one))))
            return true;
        const int two = one + S::FORWARD;
        if ((s >> 3) == S::SECOND_RANK && !sq[two] && PawnAttacks<kWhite>(two, K) &&
            visit(PackMove(from, static_cast<uint8_t>(two))))
            return true;
    }
    for (int side = -1; side <= 1; side += 2) {
        const int f = (s & 7) + side;
        if (f < 0 || f > 7)
            continue;
        const int t = one + side;
        if ((sq[t] & S::ENEMY) && PawnAttacks<kWhite>(t, K) && visit(PackMove(from, static_cast<uint8_t>(t))))
            return true;
    }
    return VisitEnPassant<kWhite>(b, s, K, TEnPassantCheck::ByThePawn, visit);
}

// The squares one knight's move from both the knight and the king.
template <bool kWhite, class V>
bool VisitKnightChecks(const TChessboard& b, int s, int K, V& visit)
{
    const int f = s & 7, r = s >> 3, kf = K & 7, kr = K >> 3;
    const int t = kf > f ? 1 : kf < f ? -1 : 0;   // file step towards the king
    const int st = kr > r ? 1 : kr < r ? -1 : 0;  // rank step towards the king
    const int df = kf > f ? kf - f : f - kf, dr = kr > r ? kr - r : r - kr;
    int cf[2], cr[2], n = 2;
    switch (df * 8 + dr) {
    case 0 * 8 + 2: cf[0] = f + 2; cr[0] = r + st; cf[1] = f - 2; cr[1] = r + st; break;
    case 2 * 8 + 0: cf[0] = f + t; cr[0] = r + 2; cf[1] = f + t; cr[1] = r - 2; break;
    case 1 * 8 + 1: cf[0] = 2 * kf - f; cr[0] = 2 * r - kr; cf[1] = 2 * f - kf; cr[1] = 2 * kr - r; break;
    case 1 * 8 + 3: cf[0] = 2 * kf - f; cr[0] = r + st; cf[1] = 2 * f - kf; cr[1] = r + 2 * st; break;
    case 3 * 8 + 1: cf[0] = f + 2 * t; cr[0] = 2 * r - kr; cf[1] = f + t; cr[1] = 2 * kr - r; break;
    case 0 * 8 + 4: cf[0] = f + 1; cr[0] = r + 2 * st; cf[1] = f - 1; cr[1] = r + 2 * st; break;
    case 4 * 8 + 0: cf[0] = f + 2 * t; cr[0] = r + 1; cf[1] = f + 2 * t; cr[1] = r - 1; break;
    case 3 * 8 + 3: cf[0] = f + t; cr[0] = r + 2 * st; cf[1] = f + 2 * t; cr[1] = r + st; break;
    case 2 * 8 + 4: cf[0] = f + t; cr[0] = r + 2 * st; n = 1; break;
    case 4 * 8 + 2: cf[0] = f + 2 * t; cr[0] = r + st; n = 1; break;
    default: return false;
    }
    for (int i = 0; i < n; ++i) {
        if (cf[i] < 0 || cf[i] > 7 || cr[i] < 0 || cr[i] > 7)
            continue;
        const int x = cf[i] + 8 * cr[i];
        if (b.m_squares[x] & TSide<kWhite>::OWN)
            continue;
        if (visit(PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(x))))
            return true;
    }
    return false;
}

template <bool kWhite, class V>
bool VisitBishopChecks(const TChessboard& b, int s, int K, uint64_t occupied, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int f = s & 7, r = s >> 3, kf = K & 7, kr = K >> 3;
    if (((f + r) ^ (kf + kr)) & 1)
        return false;
    const uint8_t from = static_cast<uint8_t>(s);
    const int d = g_Direction[s][K];
    if (d != DIR_NONE && IsDiagonal(d)) {
        // Only the capture of the one man that blocks the diagonal.
        int p = FirstOnRay(occupied, s, d);
        if (p >= 0 && p != K && (sq[p] & S::ENEMY) && IsClearBetween(occupied, p, K))
            return visit(PackMove(from, static_cast<uint8_t>(p)));
        return false;
    }
    const int adf = kf > f ? kf - f : f - kf, adr = kr > r ? kr - r : r - kr;
    int steps[2][2];
    if (adf > adr) {
        const int t = kf > f ? 1 : -1;
        steps[0][0] = t; steps[0][1] = -1;
        steps[1][0] = t; steps[1][1] = 1;
    } else {
        const int t = kr > r ? 1 : -1;
        steps[0][0] = -1; steps[0][1] = t;
        steps[1][0] = 1; steps[1][1] = t;
    }
    for (const auto& step : steps) {
        for (int xf = f + step[0], xr = r + step[1]; xf >= 0 && xf < 8 && xr >= 0 && xr < 8; xf += step[0], xr += step[1]) {
            const int x = xf + 8 * xr;
            if (sq[x] & S::OWN)
                break;
            const int ef = xf - kf, er = xr - kr;
            if (ef == er || ef == -er) {
                if (x != K && IsClearBetween(occupied, x, K) && visit(PackMove(from, static_cast<uint8_t>(x))))
                    return true;
                break;
            }
            if (sq[x])
                break;
        }
    }
    return false;
}

template <bool kWhite, class V>
bool VisitRookChecks(const TChessboard& b, int s, int K, uint64_t occupied, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const uint8_t from = static_cast<uint8_t>(s);
    const int d = g_Direction[s][K];
    if (d != DIR_NONE && !IsDiagonal(d)) {
        int p = FirstOnRay(occupied, s, d);
        if (p >= 0 && p != K && (sq[p] & S::ENEMY) && IsClearBetween(occupied, p, K))
            return visit(PackMove(from, static_cast<uint8_t>(p)));
        return false;
    }
    const int targets[2] = {(s & 7) + (K & ~7), (K & 7) + (s & ~7)};
    for (int x : targets) {
        if (sq[x] & S::OWN)
            continue;
        if (IsClearBetween(occupied, s, x) && IsClearBetween(occupied, x, K) && visit(PackMove(from, static_cast<uint8_t>(x))))
            return true;
    }
    return false;
}

// The directions of the check table, in its order.
inline constexpr uint8_t kQueenCheckOrder[DIR_COUNT] = {DIR_DOWN_LEFT, DIR_LEFT,       DIR_UP_LEFT, DIR_DOWN,
                                                        DIR_UP,        DIR_DOWN_RIGHT, DIR_RIGHT,   DIR_UP_RIGHT};

// For a king on K and a queen on q, the directions the queen's checks off its
// line to the king are looked for along, as bits of their places in the check
// table's order: those whose ray crosses a line of the king, but neither way
// along the line the two share (the queen checks nowhere new on it).  Fixed
// by the two squares alone, so that the scan spends no test on the others.
constexpr std::array<uint8_t, 64 * 64> BuildQueenCheckDirections()
{
    std::array<uint8_t, 64 * 64> t{};
    for (int K = 0; K < 64; ++K)
        for (int q = 0; q < 64; ++q) {
            const int line = g_Direction[q][K];
            const uint64_t kingLines = g_StraightLines[K] | g_DiagonalLines[K];
            for (int i = 0; i < DIR_COUNT; ++i) {
                const int d = kQueenCheckOrder[i];
                if ((d | 1) != (line | 1) && (g_RayMask[q][d] & kingLines))
                    t[K * 64 + q] |= static_cast<uint8_t>(1 << i);
            }
        }
    return t;
}
inline constexpr std::array<uint8_t, 64 * 64> kQueenCheckDirections = BuildQueenCheckDirections();

// The queen's checks off its line to the king, in the order of the check
// table (directions as it lists them, each walked from the queen outwards):
// the squares the queen reaches, an enemy man that stops it included, that
// lie on a line of the king with nothing between.
template <bool kWhite, class V>
bool VisitQueenChecks(const TChessboard& b, int q, int K, uint64_t occupied, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const uint16_t entry = QueenCheckIndex[K * 64 + q];
    if (entry == QUEEN_CHECK_NO_LIST)
        return false;
    const uint8_t from = static_cast<uint8_t>(q);
    if (entry & QUEEN_CHECK_SHARES_LINE) {
        // A single enemy man between queen and king is taken.
        const int line = g_Direction[q][K];
        int p = FirstOnRay(occupied, q, line);
        if (p >= 0 && p != K && (sq[p] & S::ENEMY) && IsClearBetween(occupied, p, K) && visit(PackMove(from, static_cast<uint8_t>(p))))
            return true;
    }
    const uint64_t kingLines = g_StraightLines[K] | g_DiagonalLines[K];
    for (unsigned dirs = kQueenCheckDirections[K * 64 + q]; dirs; dirs &= dirs - 1) {
        const int d = kQueenCheckOrder[std::countr_zero(dirs)];
        uint64_t reach = g_RayMask[q][d];
        const int p = FirstOnRay(occupied, q, d);
        if (p >= 0) {
            reach ^= g_RayMask[p][d];
            if (sq[p] & S::OWN)
                reach &= ~(uint64_t{1} << p);
        }
        for (uint64_t xs = reach & kingLines; xs;) {
            const int x = StepsUp(d) ? std::countr_zero(xs) : 63 - std::countl_zero(xs);
            xs &= ~(uint64_t{1} << x);
            if (IsClearBetween(occupied, x, K) && visit(PackMove(from, static_cast<uint8_t>(x))))
                return true;
        }
    }
    return false;
}

// After the king castles from `home` to `kingTo` the rook, landing between
// the two, checks the king K along its file or the home rank.
inline bool DoesCastledRookCheck(const TPieceCode* sq, int home, int kingTo, int K)
{
    const int rookTo = (home + kingTo) / 2;
    const int d = g_Direction[rookTo][K];
    if (d == DIR_NONE || IsDiagonal(d))
        return false;
    for (int x = rookTo + kDirStep[d]; x != K; x += kDirStep[d])
        if (x == kingTo || (sq[x] && x != home))
            return false;
    return true;
}

// Castling after which the rook checks along its file.  A rook that checks
// along the home rank does so because the king left that rank's line to the
// enemy king: that castling is among the king's discovered checks.
template <bool kWhite, class V>
bool VisitCastlingChecks(const TChessboard& b, int K, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    constexpr int home = S::HOME;
    if ((kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker) >= 0)
        return false;
    auto checksOnFile = [&](int kingTo) {
        const int rookTo = (home + kingTo) / 2;
        return (rookTo & 7) == (K & 7) && DoesCastledRookCheck(sq, home, kingTo, K);
    };
    const bool kingSide = sq[home + 3] == S::ROOK && !sq[home + 1] && !sq[home + 2] && checksOnFile(home + 2);
    const bool queenSide = sq[home - 4] == S::ROOK && !sq[home - 1] && !sq[home - 2] && !sq[home - 3] &&
                           checksOnFile(home - 2);
    if (!kingSide && !queenSide)
        return false;
    // The king's generator decides whether castling is allowed.
    TMove moves[16];
    const int n = kWhite ? b.GenerateWhiteKingMoves(home & 7, home >> 3, moves) : b.GenerateBlackKingMoves(home & 7, home >> 3, moves);
    for (int want : {home + 2, home - 2}) {
        if (want == home + 2 ? !kingSide : !queenSide)
            continue;
        for (int i = 0; i < n; ++i)
            if (moves[i].m_to == want && visit(PackMove(static_cast<uint8_t>(home), static_cast<uint8_t>(want))))
                return true;
    }
    return false;
}

// The pseudo-legal moves of one man in its generator's order, castling and
// en passant included (a white pawn's moves that stay on a line of the black
// king left out).
template <bool kWhite>
int PieceMoves(const TChessboard& b, int s, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    const int f = s & 7, r = s >> 3;
    switch (sq[s] & KIND_MASK) {
    case KIND_KING: return kWhite ? b.GenerateWhiteKingMoves(f, r, out) : b.GenerateBlackKingMoves(f, r, out);
    case KIND_PAWN: return kWhite ? GenerateWhitePawnMovesOffKingLine(b, f, r, out) : GenerateBlackPawnMoves(b, f, r, out);
    case KIND_KNIGHT: return kWhite ? GenerateWhiteKnightMoves(b, f, r, out) : GenerateBlackKnightMoves(b, f, r, out);
    case KIND_BISHOP: return kWhite ? GenerateWhiteBishopMoves(b, s, out) : GenerateBlackBishopMoves(b, s, out);
    case KIND_ROOK: return kWhite ? GenerateWhiteRookMoves(b, s, out) : GenerateBlackRookMoves(b, s, out);
    case KIND_QUEEN: {
        int n = kWhite ? GenerateWhiteRookMoves(b, s, out) : GenerateBlackRookMoves(b, s, out);
        return n + (kWhite ? GenerateWhiteBishopMoves(b, s, out + n) : GenerateBlackBishopMoves(b, s, out + n));
    }
    default: return 0;
    }
}

// The moves by which the man on s may unmask a line: a black king or pawn
// has generators of its own that leave out the steps along its line to the
// white king; every other man offers all its moves.
template <bool kWhite>
int UnmaskingMoves(const TChessboard& b, int s, TMove* out)
{
    if constexpr (!kWhite) {
        const int kind = b.m_squares[s] & KIND_MASK;
        if (kind == KIND_KING)
            return GenerateBlackKingDiscoveringMoves(b, s & 7, s >> 3, out);
        if (kind == KIND_PAWN)
            return GenerateBlackPawnDiscoveringMoves(b, s & 7, s >> 3, out);
    }
    return PieceMoves<kWhite>(b, s, out);
}

// The checking moves of the man on s: its direct checks when bDirect, then
// its discovered checks.  `occupied` holds the board's occupied squares: a
// visitor that changes the board puts it back before it answers.
template <bool kWhite, bool kOncePerMan = true, class V>
bool VisitManChecks(const TChessboard& b, int s, int K, bool bDirect, uint64_t occupied, V& visit)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    TMove direct[48];
    int nDirect = 0;
    auto note = [&](const TMove& m) {
        direct[nDirect++] = m;
        return visit(m, true);
    };
    if (bDirect) {
        bool stop = false;
        switch (sq[s] & KIND_MASK) {
        case KIND_PAWN: stop = VisitPawnChecks<kWhite>(b, s, K, note); break;
        case KIND_KNIGHT: stop = VisitKnightChecks<kWhite>(b, s, K, note); break;
        case KIND_BISHOP: stop = VisitBishopChecks<kWhite>(b, s, K, occupied, note); break;
        case KIND_ROOK: stop = VisitRookChecks<kWhite>(b, s, K, occupied, note); break;
        case KIND_QUEEN: stop = VisitQueenChecks<kWhite>(b, s, K, occupied, note); break;
        case KIND_KING: stop = s == S::HOME && VisitCastlingChecks<kWhite>(b, K, note); break;
        default: break;
        }
        if (stop)
            return true;
    }

    // Discovered checks: the man masks a line from the king to an own line
    // piece of that line's kind.
    const int d = g_Direction[K][s];
    if (d == DIR_NONE)
        return false;
    if (occupied & SquaresBetween(K, s, d))
        return false;
    const int p = FirstOnRay(occupied, s, d);
    const TPieceCode need = static_cast<TPieceCode>(S::OWN | SliderBit(d));
    if (p < 0 || (sq[p] & need) != need || (sq[p] & KIND_MASK) == KIND_KING)
        return false;
    TMove moves[32];
    const int n = UnmaskingMoves<kWhite>(b, s, moves);
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        const bool castling = (sq[s] & KIND_MASK) == KIND_KING && (m.m_to == s + 2 || m.m_to == s - 2);
        if (g_Direction[K][m.m_to] == d && !castling)
            continue; // still on the line (a castled rook may still check)
        bool seen = false;
        for (int j = 0; j < nDirect && !seen && kOncePerMan; ++j)
            seen = direct[j] == m;
        if (!seen && visit(PackMove(m.m_from, m.m_to, m.m_flags & MOVE_PROMOTION_MASK), false))
            return true;
    }
    return false;
}

template <bool kWhite, class V>
bool VisitManChecks(const TChessboard& b, int s, int K, bool bDirect, V& visit)
{
    return VisitManChecks<kWhite>(b, s, K, bDirect, OccupiedSquares(b.m_squares), visit);
}

// Every man of the side from a1 to h8; direct checks for all men when
// bAllKinds, else for pawns only.  True when the visitor ended the scan.
template <bool kWhite, bool kOncePerMan = true, class V>
bool VisitCheckingMoves(const TChessboard& b, bool bAllKinds, V& visit)
{
    const int K = kWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    const uint64_t occupied = OccupiedSquares(b.m_squares);
    for (uint64_t men = SquaresWithBit(b.m_squares, TSide<kWhite>::OWN); men; men &= men - 1) {
        const int s = std::countr_zero(men);
        const bool bDirect = bAllKinds || (b.m_squares[s] & KIND_MASK) == KIND_PAWN;
        if (VisitManChecks<kWhite, kOncePerMan>(b, s, K, bDirect, occupied, visit))
            return true;
    }
    return false;
}

} // namespace checking_moves
