#include "board/checks/CheckingMoveExistence.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/checks/BlackQueenChecks.h"
#include "board/checks/CheckingMoveScan.h"
#include "board/checks/SinglePieceChecks.h"
#include "board/movegen/LineLeaving.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using board_scratch::TSquareOverride;

// Whether the side to move has a legal move that checks the enemy king,
// found without move lists.  One body serves both colours: kWhite is the
// side that moves; ranks are mirrored for Black so that its pawns advance
// towards relative rank 7.
namespace {

template <bool kWhite>
struct TSide {
    static constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    static constexpr TPieceCode enemy = kWhite ? COLOR_BLACK : COLOR_WHITE;
    static constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    static constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    static constexpr TPieceCode enemyKing = kWhite ? BLACK_KING : WHITE_KING;
    static constexpr int forward = kWhite ? 8 : -8;

    static int Rel(int rank) { return kWhite ? rank : 7 - rank; }
    static int Square(int file, int relRank) { return file + 8 * Rel(relRank); }
    static int OwnKing(const TChessboard& b) { return kWhite ? b.WhiteKingSquare() : b.BlackKingSquare(); }
    static int EnemyKing(const TChessboard& b) { return kWhite ? b.BlackKingSquare() : b.WhiteKingSquare(); }
    static int OwnChecker(const TChessboard& b) { return kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker; }
    static bool IsEnemyMan(TPieceCode code) { return (code & enemy) && code != enemyKing; }
    static bool EnPassantIllegal(TChessboard& b, int from, int to)
    {
        TMove m = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
        return kWhite ? b.IsWhiteEnPassantIllegal(m) : b.IsBlackEnPassantIllegal(m);
    }
    static bool EnPassantDiscovers(TChessboard& b, int from)
    {
        return kWhite ? b.DoesWhiteEnPassantDiscoverCheck(from & 7, from >> 3) : b.DoesBlackEnPassantDiscoverCheck(from & 7, from >> 3);
    }
    static bool QueenChecks(const TChessboard& b, int s)
    {
        return kWhite ? CanWhiteQueenCheckFromSquare(b, s) : HasBlackQueenCheckingMove(b, s);
    }
    static bool LeavesLine(TChessboard& b, int s, int d)
    {
        int f = s & 7, r = s >> 3;
        return kWhite ? TestKnightOrPieceReach(b, f, r, kDirFile[d], kDirRank[d]) : CanBlackPieceLeaveLine(b, f, r, kDirFile[d], kDirRank[d]);
    }
};

// A man of the side with code `code` standing on s attacks the king square
// k, the square `vacated` counting as empty.
template <bool kWhite>
bool AttacksFrom(const TPieceCode* sq, TPieceCode code, int s, int k, int vacated)
{
    switch (code & KIND_MASK) {
    case KIND_PAWN: return checking_moves::PawnAttacks<kWhite>(s, k);
    case KIND_KNIGHT: return IsKnightJump(s, k);
    case KIND_KING: return IsAdjacent(s, k);
    default: {
        int d = g_Direction[s][k];
        return d != DIR_NONE && (code & SliderBit(d)) && IsOpenLineBetween(sq, s, k, vacated);
    }
    }
}

// The man moving from `from` to `to` checks the king k directly from `to`
// (a pawn reaching the last rank as a queen or a knight, whichever checks)
// or uncovers a slider of its side behind it.
template <bool kWhite>
bool MoveChecks(const TPieceCode* sq, int from, int to, int k)
{
    using S = TSide<kWhite>;
    TPieceCode code = sq[from];
    if (code == S::pawn && S::Rel(to >> 3) == 7) {
        if (AttacksFrom<kWhite>(sq, S::own | KIND_QUEEN, to, k, from) || IsKnightJump(to, k))
            return true;
    } else if (AttacksFrom<kWhite>(sq, code, to, k, from)) {
        return true;
    }
    return board_scratch::DoesMoveUncover(sq, k, from, to, S::own);
}

// The squares where the lines of a slider on `from` cross those of the king
// (a rook: its rank at the king's file and its file at the king's rank; a
// bishop: where its diagonals cross the king's, when both stand on squares
// of one colour).  Returns the number written.
int CrossingSquares(int from, int king, bool diagonal, int* out)
{
    int pf = from & 7, pr = from >> 3, kf = king & 7, kr = king >> 3, n = 0;
    auto put = [&](int f, int r) {
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && f + 8 * r != from && f + 8 * r != king)
            out[n++] = f + 8 * r;
    };
    if (!diagonal) {
        put(kf, pr);
        put(pf, kr);
        return n;
    }
    if (((pf + pr) & 1) != ((kf + kr) & 1))
        return 0;
    put((pf - pr + kf + kr) / 2, (kf + kr - pf + pr) / 2);
    put((pf + pr + kf - kr) / 2, (pf + pr - kf + kr) / 2);
    return n;
}

// The knight, bishop, rook or queen of the side on s has a legal move that
// checks the enemy king k directly: a slider by taking the one enemy man
// between it and the king or by moving to a crossing of its lines with the
// king's.
template <bool kWhite>
bool CanOfficerCheck(const TChessboard& b, int s, int k)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    switch (sq[s] & KIND_MASK) {
    case KIND_KNIGHT: {
        const TKnightTargets& jumps = g_KnightTargets[s];
        for (int i = 0; i < jumps.m_nTargets; ++i) {
            int x = jumps.m_targets[i];
            if (IsKnightJump(x, k) && !(sq[x] & S::own) && !IsPinnedFor<kWhite>(b, s, x))
                return true;
        }
        return false;
    }
    case KIND_QUEEN: return S::QueenChecks(b, s);
    case KIND_BISHOP:
    case KIND_ROOK: break;
    default: return false;
    }
    const bool diagonal = (sq[s] & KIND_MASK) == KIND_BISHOP;
    int d = g_Direction[s][k];
    if (d != DIR_NONE && IsDiagonal(d) == diagonal) {
        int between = -1, count = 0;
        for (int t = s + kDirStep[d]; t != k; t += kDirStep[d])
            if (sq[t]) {
                between = t;
                ++count;
            }
        return count == 1 && S::IsEnemyMan(sq[between]) && !IsPinnedFor<kWhite>(b, s, between);
    }
    int crossing[2];
    const int n = CrossingSquares(s, k, diagonal, crossing);
    for (int i = 0; i < n; ++i) {
        int x = crossing[i];
        if (!(sq[x] & S::own) && IsOpenLineBetween(sq, s, x) && IsOpenLineBetween(sq, x, k, s) && !IsPinnedFor<kWhite>(b, s, x))
            return true;
    }
    return false;
}

template <bool kWhite>
bool HasCheckingMove(TChessboard& b)
{
    using S = TSide<kWhite>;
    if (S::OwnChecker(b) >= 0)
        return kWhite ? HasWhiteCheckingEvasion(b) : HasBlackCheckingEvasion(b);
    const TPieceCode* sq = b.m_squares;
    const int k = S::EnemyKing(b), kf = k & 7, kr = S::Rel(k >> 3);
    auto legal = [&](int from, int to) { return !IsPinnedFor<kWhite>(b, from, to); };

    // Pawn checks beside the enemy king: a pawn step, double step or capture
    // onto a square diagonally in front of it.
    if (kr >= 3) {
        for (int tf : {kf - 1, kf + 1}) {
            if (tf < 0 || tf > 7)
                continue;
            int t = S::Square(tf, kr - 1);
            TPieceCode target = sq[t];
            if (S::IsEnemyMan(target)) {
                for (int pf : {tf - 1, tf + 1})
                    if (pf >= 0 && pf <= 7 && sq[S::Square(pf, kr - 2)] == S::pawn && legal(S::Square(pf, kr - 2), t))
                        return true;
            } else if (target == EMPTY) {
                int p = S::Square(tf, kr - 2);
                if (sq[p] == S::pawn && legal(p, t))
                    return true;
                p = S::Square(tf, 1);
                if (kr == 4 && sq[S::Square(tf, 2)] == EMPTY && sq[p] == S::pawn && legal(p, t))
                    return true;
            }
        }
    }

    // En passant beside the enemy king.
    if (kr == 6 && b.m_pParent) {
        int last = b.m_lastMove.m_to, lf = last & 7;
        if (sq[last] == S::enemyPawn && S::Rel(last >> 3) == 4 && IsLastMoveFromTo(b, last + 2 * S::forward, last) &&
            (lf == kf - 1 || lf == kf + 1)) {
            for (int pf : {lf - 1, lf + 1}) {
                int p = last + (pf - lf);
                if (pf >= 0 && pf <= 7 && sq[p] == S::pawn && !S::EnPassantIllegal(b, p, last + S::forward))
                    return true;
            }
        }
    }

    for (int s = 0; s < 64; ++s) {
        TPieceCode code = sq[s];
        if (!(code & S::own) || !(code & KIND_MASK) || (code & PIECE_MARK))
            continue;
        switch (code & KIND_MASK) {
        case KIND_PAWN:
            if (S::Rel(s >> 3) == 6) {
                int straight = s + S::forward;
                if (sq[straight] == EMPTY && MoveChecks<kWhite>(sq, s, straight, k) && legal(s, straight))
                    return true;
                for (int df : {-1, 1}) {
                    int f = (s & 7) + df, t = straight + df;
                    if (f >= 0 && f <= 7 && S::IsEnemyMan(sq[t]) && legal(s, t) &&
                        (AttacksFrom<kWhite>(sq, S::own | KIND_QUEEN, t, k, s) || IsKnightJump(t, k)))
                        return true;
                }
            }
            break;
        case KIND_KNIGHT:
        case KIND_BISHOP:
        case KIND_ROOK:
        case KIND_QUEEN:
            if (CanOfficerCheck<kWhite>(b, s, k))
                return true;
            break;
        case KIND_KING: {
            // Castling after which the rook checks; the generator gives it only when allowed.
            if (s != S::Square(4, 0))
                break;
            TMove moves[16];
            int n = kWhite ? b.GenerateWhiteKingMoves(s & 7, s >> 3, moves) : b.GenerateBlackKingMoves(s & 7, s >> 3, moves);
            for (int i = 0; i < n; ++i) {
                int to = moves[i].m_to;
                if ((to == s + 2 || to == s - 2) && checking_moves::DoesCastledRookCheck(sq, s, to, k))
                    return true;
            }
            break;
        }
        default:
            break;
        }
        // Discovered check: the man stands between the enemy king and a
        // slider of its side and can leave the line.
        if (board_scratch::IsLineBehindOpenTo(sq, k, s, S::own) && S::LeavesLine(b, s, g_Direction[k][s]))
            return true;
    }

    // En passant that uncovers a check.
    int last = b.m_lastMove.m_to;
    if (b.m_pParent && sq[last] == S::enemyPawn && S::Rel(last >> 3) == 4 && IsLastMoveFromTo(b, last + 2 * S::forward, last)) {
        int lf = last & 7;
        for (int pf : {lf - 1, lf + 1}) {
            int p = last + (pf - lf);
            if (pf >= 0 && pf <= 7 && sq[p] == S::pawn && S::EnPassantDiscovers(b, p) &&
                !S::EnPassantIllegal(b, p, last + S::forward))
                return true;
        }
    }
    return false;
}

template <bool kWhite>
bool HasCheckingEvasion(TChessboard& b)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int k = S::EnemyKing(b);
    const int own = S::OwnKing(b);
    const int c = S::OwnChecker(b);
    if (c < 0)
        return false;

    if (c != DOUBLE_CHECK) {
        // Captures of the checker.  The king may take only an unguarded checker.
        uint8_t takers[40];
        int n = kWhite ? b.ListWhitePiecesAbleToCapture(c & 7, c >> 3, takers) : b.ListBlackPiecesAbleToCapture(c & 7, c >> 3, takers);
        for (int i = 0; i < n; ++i) {
            int s = takers[i] & 63;
            if (s == own) {
                TSquareOverride lifted(b, own, EMPTY);
                bool guarded = kWhite ? IsSquareAttackedByBlack(b, c & 7, c >> 3) : IsSquareAttackedByWhite(b, c & 7, c >> 3);
                if (guarded)
                    continue;
            }
            if (MoveChecks<kWhite>(sq, s, c, k))
                return true;
        }

        // En passant of a checking pawn that has just made its double step.
        if (sq[c] == S::enemyPawn && S::Rel(c >> 3) == 4 && IsLastMoveFromTo(b, c + 2 * S::forward, c)) {
            for (int pf : {(c & 7) - 1, (c & 7) + 1}) {
                int p = c + (pf - (c & 7));
                int to = c + S::forward;
                if (pf < 0 || pf > 7 || sq[p] != S::pawn || S::EnPassantIllegal(b, p, to))
                    continue;
                if (checking_moves::PawnAttacks<kWhite>(to, k) || S::EnPassantDiscovers(b, p))
                    return true;
            }
        }

        // Interpositions on the line of a slider.
        int d = g_Direction[own][c];
        if ((sq[c] & 0x0C) && d != DIR_NONE) {
            for (int t = own + kDirStep[d]; t != c; t += kDirStep[d]) {
                TAttackerSquare movers[32];
                int m = kWhite ? b.ListWhitePiecesReachingEmptySquare(t & 7, t >> 3, movers)
                               : b.ListBlackPiecesReachingEmptySquare(t & 7, t >> 3, movers);
                for (int i = 0; i < m; ++i)
                    if (MoveChecks<kWhite>(sq, movers[i].m_file + 8 * movers[i].m_rank, t, k))
                        return true;
            }
        }
    }

    // The king steps off a line of its own slider onto the enemy king.
    if (board_scratch::IsLineBehindOpenTo(sq, k, own, S::own))
        return S::LeavesLine(b, own, g_Direction[k][own]);
    return false;
}

} // namespace

bool CanBlackPieceGiveCheck(const TChessboard& node)
{
    if (node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens == 0)
        return false;
    const int king = node.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if ((code == BLACK_KNIGHT || code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN) &&
            CanOfficerCheck<false>(node, s, king))
            return true;
    }
    return false;
}

bool HasBlackCheckingMove(TChessboard& node)
{
    return HasCheckingMove<false>(node);
}

bool HasBlackCheckingEvasion(TChessboard& node)
{
    return HasCheckingEvasion<false>(node);
}

bool HasWhiteCheckingMove(TChessboard& node)
{
    return HasCheckingMove<true>(node);
}

bool HasWhiteCheckingEvasion(TChessboard& node)
{
    return HasCheckingEvasion<true>(node);
}
