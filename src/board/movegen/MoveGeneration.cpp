#include "board/movegen/PieceMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using move_writing::kMaxMovesOfKind;
using move_writing::Put;
using move_writing::PutPromotions;

namespace {

// A list would pass its capacity.  Positions that passed the set-up checks
// never get here; anything else is refused loudly rather than written past
// the end of a list.
[[noreturn, gnu::noinline, gnu::cold]] void ThrowMoveListOverflow()
{
    throw ChessException("Too many moves in one position.");
}

inline void Reserve(int n, int more)
{
    if (n + more > MAX_MOVES) [[unlikely]]
        ThrowMoveListOverflow();
}

} // namespace

namespace {

// The moves of the white man on `square`; none for an empty or marked
// square or a black man.  The generators of the men but the king run
// inline: this is called once per man of every node.
uint8_t WhiteMovesFromSquare(const TChessboard& b, int square, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    int f = square & 7, r = square >> 3;
    switch (sq[square]) {
    case WHITE_KING:
        // Castling is looked for from the king's home square only.
        if (square != 4)
            return static_cast<uint8_t>(piece_moves::KingSteps(sq, f, r, COLOR_WHITE, false, out));
        return b.GenerateWhiteKingMoves(f, r, out);
    case WHITE_PAWN: return GenerateWhitePawnMoves(b, f, r, out);
    case WHITE_KNIGHT: return piece_moves::KnightMoves(sq, square, COLOR_WHITE, out);
    case WHITE_BISHOP: return piece_moves::BishopMoves(sq, square, COLOR_BLACK, out);
    case WHITE_ROOK: return piece_moves::RookMoves(sq, square, COLOR_BLACK, out);
    case WHITE_QUEEN: {
        uint8_t n = piece_moves::RookMoves(sq, square, COLOR_BLACK, out);
        return static_cast<uint8_t>(n + piece_moves::BishopMoves(sq, square, COLOR_BLACK, out + n));
    }
    default: return 0;
    }
}

// A black bishop's moves on their own: the bishop is the officer the search
// asks for most near the leaves, and alone its rays need no register that
// the call must save.
[[gnu::noinline]] uint8_t BlackBishopMoves(const TPieceCode* sq, int square, TMove* out)
{
    return piece_moves::BishopMoves(sq, square, COLOR_WHITE, out);
}

// The moves of the black man on `square` that is not an unmarked pawn
// (`code` its code).  Tested kind by kind rather than through a jump table:
// the search asks man by man with much work in between, so an indirect jump
// here finds no history to predict it and its table is often out of the
// cache.  A queen's moves are a rook's, then a bishop's, so the two bits of
// the slider kinds pick the ray sets.
[[gnu::noinline]] uint8_t BlackOfficerMoves(const TChessboard& b, int square, TPieceCode code, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    if (code == BLACK_BISHOP)
        return BlackBishopMoves(sq, square, out);
    if ((code & ~TPieceCode{KIND_QUEEN}) == COLOR_BLACK && (code & KIND_QUEEN) != 0) {
        uint8_t n = 0;
        if (code & KIND_ROOK)
            n = piece_moves::RookMoves(sq, square, COLOR_WHITE, out);
        if (code & KIND_BISHOP)
            n = static_cast<uint8_t>(n + piece_moves::BishopMoves(sq, square, COLOR_WHITE, out + n));
        return n;
    }
    if (code == BLACK_KNIGHT)
        return piece_moves::KnightMoves(sq, square, COLOR_BLACK, out);
    if (code != BLACK_KING)
        return 0;
    // Castling is looked for from the king's home square only.
    if (square != 60)
        return static_cast<uint8_t>(piece_moves::KingSteps(sq, square & 7, square >> 3, COLOR_BLACK, false, out));
    return b.GenerateBlackKingMoves(square & 7, square >> 3, out);
}

} // namespace

uint8_t TChessboard::GenerateWhiteMovesFromSquare(int square, TMove* out) const
{
    return WhiteMovesFromSquare(*this, square, out);
}

// Pawns are most of the black men asked for, and many of them cannot move:
// their test runs here, before any set-up of the other kinds' generators.
uint8_t TChessboard::GenerateBlackMovesFromSquare(int square, TMove* out) const
{
    const TPieceCode code = m_squares[square];
    if (code == BLACK_PAWN)
        return piece_moves::PawnMoves<false>(*this, square & 7, square >> 3, out);
    return BlackOfficerMoves(*this, square, code, out);
}

bool TChessboard::GenerateWhiteMovesFrom(TMove* out, uint8_t& count, uint8_t& next) const
{
    if (m_whiteKingChecker >= 0) {
        count = static_cast<uint8_t>(count + GenerateWhiteMovesOutOfCheck(out));
        return false;
    }
    uint64_t men = next < 64 ? SquaresWithBit(m_squares, COLOR_WHITE) & (~uint64_t{0} << next) : 0;
    for (; men; men &= men - 1) {
        int s = std::countr_zero(men);
        uint8_t n = GenerateWhiteMovesFromSquare(s, out);
        if (n) {
            count = n;
            next = static_cast<uint8_t>(s + 1);
            return true;
        }
    }
    return false;
}

uint8_t TChessboard::GenerateBlackMoves(TMove* out)
{
    int n;
    if (m_blackKingChecker >= 0) {
        n = GenerateBlackMovesOutOfCheck(out);
        return FilterLegalBlackMoves(*this, out, static_cast<uint8_t>(n));
    }
    n = 0;
    bool filtered = false; // the moves before n are already legal
    for (uint64_t men = SquaresWithBit(m_squares, COLOR_BLACK); men; men &= men - 1) {
        int s = std::countr_zero(men);
        TPieceCode code = m_squares[s];
        if (!filtered && n + kMaxMovesOfKind[code & KIND_MASK] > MAX_MOVES) [[unlikely]] {
            // Crowded list: keep only legal moves from here on.
            n = FilterLegalBlackMoves(*this, out, static_cast<uint8_t>(n));
            filtered = true;
        }
        if (filtered) [[unlikely]] {
            TMove batch[32];
            uint8_t k = FilterLegalBlackMoves(*this, batch, GenerateBlackMovesFromSquare(s, batch));
            Reserve(n, k);
            for (int i = 0; i < k; ++i)
                out[n++] = batch[i];
            continue;
        }
        n += GenerateBlackMovesFromSquare(s, out + n);
    }
    if (!filtered)
        n = FilterLegalBlackMoves(*this, out, static_cast<uint8_t>(n));
    if (m_moveFlags & MF_ONE_COLOR_MASK) {
        int king = BlackKingSquare();
        // The pass, with its score byte written: nothing makes it, so the
        // byte would be what the list held.  Room for it is kept beyond MAX_MOVES.
        out[n++] = PackMove(static_cast<uint8_t>(king), static_cast<uint8_t>(king));
    }
    return static_cast<uint8_t>(n);
}

namespace {

// Out-of-check moves of either side: the shared steps, with the colour's
// generators plugged in.
template <bool kWhite>
uint8_t GenerateOutOfCheck(const TChessboard& b, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    int kf = kWhite ? b.m_whiteKingFile : b.m_blackKingFile;
    int kr = kWhite ? b.m_whiteKingRank : b.m_blackKingRank;
    int king = kf + 8 * kr;
    int n = kWhite ? b.GenerateWhiteKingMoves(kf, kr, out) : b.GenerateBlackKingMoves(kf, kr, out);
    if (checker < 0 || checker >= 64)
        return static_cast<uint8_t>(n);

    constexpr int lastRank = kWhite ? 7 : 0;
    constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    auto addMove = [&](int from, int to) {
        if (sq[from] == pawn && (to >> 3) == lastRank) {
            Reserve(n, 4);
            n += PutPromotions(out + n, from, to);
        } else {
            Reserve(n, 1);
            Put(out + n++, from, to);
        }
    };

    // Captures of the checking piece.
    TAttackerSquare attackers[MAX_ATTACKERS];
    uint64_t nAttackers = 0;
    if (kWhite)
        b.FindWhiteAttackers(checker & 7, checker >> 3, attackers, &nAttackers);
    else
        b.FindBlackAttackers(checker & 7, checker >> 3, attackers, &nAttackers);
    for (uint64_t i = 0; i < nAttackers; ++i)
        addMove(attackers[i].m_file + 8 * attackers[i].m_rank, checker);

    // Interpositions on the line of a distant slider.
    int d = g_Direction[king][checker];
    if (d != DIR_NONE && !IsAdjacent(king, checker)) {
        int step = kDirStep[d];
        for (int t = king + step; t != checker; t += step) {
            TAttackerSquare movers[32];
            uint8_t k = kWhite ? b.ListWhitePiecesForInterposition(t & 7, t >> 3, movers)
                               : b.ListBlackPiecesForInterposition(t & 7, t >> 3, movers);
            for (int i = 0; i < k; ++i)
                addMove(movers[i].m_file + 8 * movers[i].m_rank, t);
        }
    }

    // En passant capture of a checking pawn that has just made its double step.
    constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    constexpr int epRank = kWhite ? 4 : 3;
    constexpr int forward = kWhite ? 8 : -8;
    if ((checker >> 3) == epRank && sq[checker] == enemyPawn && IsLastMoveFromTo(b, checker + 2 * forward, checker)) {
        int cf = checker & 7;
        if (cf > 0 && sq[checker - 1] == pawn) {
            Reserve(n, 1);
            Put(out + n++, checker - 1, checker + forward);
        }
        if (cf < 7 && sq[checker + 1] == pawn) {
            Reserve(n, 1);
            Put(out + n++, checker + 1, checker + forward);
        }
    }
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t TChessboard::GenerateWhiteMovesOutOfCheck(TMove* out) const
{
    return GenerateOutOfCheck<true>(*this, out);
}

uint8_t TChessboard::GenerateBlackMovesOutOfCheck(TMove* out) const
{
    return GenerateOutOfCheck<false>(*this, out);
}

bool TChessboard::IsMoveValid(const TMove& move) const
{
    int from = move.m_from, to = move.m_to;
    if (from > 63 || to > 63)
        return false;
    bool whiteToMove = IsWhiteToMove();
    if (from == to)
        return !whiteToMove && (m_moveFlags & MF_ONE_COLOR_MASK) != 0; // only Black passes
    TPieceCode piece = m_squares[from], target = m_squares[to];
    bool white = (piece & COLOR_WHITE) != 0;
    if (!(piece & (COLOR_WHITE | COLOR_BLACK)) || white != whiteToMove)
        return false;
    // The target is empty or holds a man of the other side other than its king.
    if (target) {
        bool capturable = white ? (target >= BLACK_PAWN && target <= BLACK_KNIGHT) || target == BLOCKED_BLACK_PAWN
                                : target >= WHITE_PAWN && target <= WHITE_KNIGHT;
        if (!capturable)
            return false;
    }
    int df = (to & 7) - (from & 7), dr = (to >> 3) - (from >> 3);
    int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    switch (piece & KIND_MASK) {
    case KIND_KING: {
        if (adf <= 1 && adr <= 1)
            return true;
        int home = white ? 4 : 60;
        if (from != home || dr != 0 || adf != 2)
            return false;
        int corner = df > 0 ? home + 3 : home - 4;
        if (m_squares[corner] != (white ? WHITE_ROOK : BLACK_ROOK))
            return false;
        return IsLineClear(m_squares, from, corner);
    }
    case KIND_PAWN: {
        int forward = white ? 1 : -1;
        int rank = from >> 3;
        if (rank == 0 || rank == 7 || adf > 1)
            return false;
        if (df == 0) {
            if (target)
                return false;
            if (dr == forward)
                return true;
            return dr == 2 * forward && rank == (white ? 1 : 6) && m_squares[from + 8 * forward] == EMPTY;
        }
        if (dr != forward)
            return false;
        if (target)
            return true;
        // En passant: the pawn beside has just made its double step.
        int victim = to - 8 * forward;
        return rank == (white ? 4 : 3) && m_squares[victim] == (white ? BLACK_PAWN : WHITE_PAWN) &&
               IsLastMoveFromTo(*this, victim + 16 * forward, victim);
    }
    case KIND_BISHOP:
        return adf == adr && IsLineClear(m_squares, from, to);
    case KIND_ROOK:
        return (df == 0 || dr == 0) && IsLineClear(m_squares, from, to);
    case KIND_QUEEN:
        return (df == 0 || dr == 0 || adf == adr) && IsLineClear(m_squares, from, to);
    case KIND_KNIGHT:
        return adf * adr == 2;
    default:
        return false;
    }
}

bool TChessboard::CanBlackEscapeCheck()
{
    int c = m_blackKingChecker;
    int kf = m_blackKingFile, kr = m_blackKingRank, king = kf + 8 * kr;

    // Flight squares; for a line check the king leaves its square for the
    // test so that squares behind it on the line count as attacked.
    bool lift = c == DOUBLE_CHECK || (m_squares[c] & 0x0C) != 0;
    if (lift)
        m_squares[king] = EMPTY;
    const TKingTargets& steps = g_KingTargets[king];
    bool flight = false;
    for (int i = 0; i < steps.m_nTargets && !flight; ++i) {
        int s = steps.m_targets[i];
        flight = !(m_squares[s] & COLOR_BLACK) && !IsSquareAttackedByWhite(*this, s & 7, s >> 3);
    }
    if (lift)
        m_squares[king] = BLACK_KING;
    if (flight)
        return true;
    if (c == DOUBLE_CHECK)
        return false;

    // Capture of the checking piece by a man that is free to leave its square.
    auto mayLeave = [&](int p, int target) {
        if (g_Direction[king][p] == DIR_NONE)
            return true;
        int pf = p & 7, pr = p >> 3;
        bool onEdge = pf == 0 || pf == 7 || pr == 0 || pr == 7;
        if (onEdge) {
            bool kingOnEdge = BlackKingEdgeDistance() == 0;
            bool sharesEdge = kingOnEdge && ((pf == kf && (pf == 0 || pf == 7)) || (pr == kr && (pr == 0 || pr == 7)));
            if (!sharesEdge)
                return true;
        }
        int d = g_Direction[king][p], t = g_Direction[king][target];
        if (t == d)
            return true; // the move keeps the line to the king
        return !IsPinnedToBlackKing(*this, pf, pr);
    };
    TAttackerSquare attackers[MAX_ATTACKERS];
    uint64_t nAttackers = 0;
    FindBlackAttackers(c & 7, c >> 3, attackers, &nAttackers);
    for (uint64_t i = 0; i < nAttackers; ++i)
        if (mayLeave(attackers[i].m_file + 8 * attackers[i].m_rank, c))
            return true;

    // Interposition on the line of a distant slider.
    int d = g_Direction[king][c];
    if (d != DIR_NONE && !IsAdjacent(king, c)) {
        int step = kDirStep[d];
        for (int t = king + step; t != c; t += step) {
            uint8_t found[2];
            if (FindUnpinnedBlackPieceReachingSquare(*this, t & 7, t >> 3, found))
                return true;
        }
    }

    // En passant capture of a checking pawn that has just made its double step.
    if ((c >> 3) == 3 && m_squares[c] == WHITE_PAWN) {
        if (!IsLastMoveFromTo(*this, c - 16, c))
            return false;
        for (int side = -1; side <= 1; side += 2) {
            int cf = (c & 7) + side;
            if (cf < 0 || cf > 7 || m_squares[c + side] != BLACK_PAWN)
                continue;
            if (mayLeave(c + side, c - 8) && !DoesBlackEnPassantExposeKing(PackMove(static_cast<uint8_t>(c + side), static_cast<uint8_t>(c - 8))))
                return true;
        }
    }
    return false;
}
