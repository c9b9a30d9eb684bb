#include "board/predicates/figures/ReplyCaptureTests.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/figures/ProfitableCaptures.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

#include <algorithm>

using namespace geometry;
using attacker_scan::IsPinnedFor;

int CaptureClassOfKind(int kind)
{
    switch (kind) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT: return 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    case KIND_KING: return 5;
    default: return 0;
    }
}

namespace {

// Black can take back on d after a capture there: the black king beside it
// where White does not cover d, or (unless Black must answer a check from
// elsewhere) another black man reaching d.
bool CanBlackRetake(TChessboard& node, int d)
{
    return !IsSquareSafeFromBlack(node, d);
}

} // namespace

bool CanLastMovedPieceBeWon(TChessboard& node)
{
    // White to move: Black's man just moved; Black to move: White's.
    return node.IsWhiteToMove() ? CompareCaptureValue(node) : IsLastMovedPieceEnPrise(node);
}

uint8_t RateWhiteCapturesInList(const TChessboard& node, const TMove* moves, int count, bool bKeepMinorClass)
{
    const bool bNoHeavy = node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks == 0;
    const int king = node.WhiteKingSquare();
    int best = 0;
    for (int i = 0; i < count; ++i) {
        const int from = moves[i].m_from, to = moves[i].m_to;
        const TPieceCode victim = node.m_squares[to];
        if (!IsBlackPiece(victim))
            continue;
        if (from == king) {
            if (const_cast<TChessboard&>(node).IsSquareAttackedByBlackWithout(to & 7, to >> 3, king))
                continue;
        } else if (IsPinnedFor<true>(node, from, to)) {
            continue;
        }
        int c = CaptureClassOfKind(PieceKind(victim));
        if (c == 2 && bNoHeavy && !bKeepMinorClass)
            c = 3;
        if (c > best)
            best = c;
    }
    return static_cast<uint8_t>(best);
}

uint8_t TestKnightForkSquares(TChessboard& node, int square)
{
    uint8_t listed[16];
    int n = 0;
    const int bk = node.BlackKingSquare(), wk = node.WhiteKingSquare();
    const bool bWhiteFree = node.m_whiteKingChecker == NO_CHECK;

    // Black officers a knight's jump from the square that a white knight
    // takes for good.
    const TKnightTargets& jumps = g_KnightTargets[square];
    for (int i = 0; i < jumps.m_nTargets; ++i) {
        const int d = jumps.m_targets[i];
        if (!IsBlackOfficer(node.m_squares[d]))
            continue;
        if (!CanWhiteKnightCaptureOn(node, d & 7, d >> 3))
            continue;
        if (!bWhiteFree && node.m_whiteKingChecker != d)
            continue;
        if (!CanBlackRetake(node, d))
            listed[n++] = static_cast<uint8_t>(d);
    }
    // The first man on each line from the square, when black: taken for good
    // by a white line piece of the line's kind, or by the white king beside
    // both.
    for (int dir = 0; dir < DIR_COUNT; ++dir) {
        const int d = FirstPieceOnRay(node.m_squares, square, dir);
        if (d < 0 || !IsBlackPiece(node.m_squares[d]) || d == bk)
            continue;
        bool bTaken = IsDiagonal(dir) ? CanWhiteDiagonalPieceCaptureOn(node, d & 7, d >> 3)
                                      : CanWhiteStraightPieceCaptureOn(node, d & 7, d >> 3);
        if (!bTaken && IsAdjacent(d, square) && IsAdjacent(d, wk) && !IsSquareAttackedByBlack(node, square & 7, square >> 3))
            bTaken = !node.IsSquareAttackedByBlackWithout(d & 7, d >> 3, wk);
        if (bTaken && !CanBlackRetake(node, d))
            listed[n++] = static_cast<uint8_t>(d);
    }
    if (n == 0)
        return 0;
    const int blackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    uint8_t result = 1;
    for (int i = 0; i < n; ++i) {
        const TPieceCode code = node.m_squares[listed[i]];
        if (!IsBlackOfficer(code))
            continue;
        const bool bHeavy = PieceKind(code) == KIND_ROOK || PieceKind(code) == KIND_QUEEN;
        if (blackOfficers == 1 || (bHeavy && node.m_nBlackRooks + node.m_nBlackQueens == 1))
            return 3;
        result = 2;
    }
    return result;
}

uint8_t FindSinglePieceSquare(const TChessboard& node)
{
    const bool bTracked = node.m_bWhitePieceSquaresValid != 0;
    auto find = [&](TPieceCode code, int tracked) -> uint8_t {
        if (bTracked)
            return static_cast<uint8_t>(tracked);
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == code)
                return static_cast<uint8_t>(s);
        return 255;
    };
    if (node.m_nWhiteQueens)
        return node.m_nWhiteQueens == 1 ? find(WHITE_QUEEN, node.m_whiteQueenSquare) : 255;
    if (node.m_nWhiteRooks)
        return node.m_nWhiteRooks == 1 ? find(WHITE_ROOK, node.m_whiteRookSquares[0]) : 255;
    if (node.m_nWhiteBishops + node.m_nWhiteKnights != 1)
        return 255;
    return node.m_nWhiteBishops ? find(WHITE_BISHOP, node.m_whiteBishopSquares[0])
                                : find(WHITE_KNIGHT, node.m_whiteKnightSquares[0]);
}

bool TestWhiteMovesRecursively(TChessboard& node)
{
    return CanWhiteGiveSafeCheck(node, 0);
}

namespace {

int CountRealEntries(const uint8_t* list, int n)
{
    int real = 0;
    for (int i = 0; i < n; ++i)
        real += list[i] < 64 ? 1 : 0;
    return real;
}

// The white men that can move to the square; the king only where Black
// does not cover it, as it could not step there.
int CountWhiteMenReaching(const TChessboard& b, int square)
{
    uint8_t list[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(b, SquareFile(square), SquareRank(square), list);
    const bool bKingBarred = IsSquareAttackedByBlack(b, SquareFile(square), SquareRank(square));
    int real = 0;
    for (int i = 0; i < n; ++i)
        real += list[i] < 64 && !(bKingBarred && b.m_squares[list[i]] == WHITE_KING) ? 1 : 0;
    return real;
}

// The white man on s beside the king is one of the pawns that keep the
// king's shelter without being a target: on the king's file with its square
// ahead empty, or diagonally ahead where the edge or a black man beyond
// closes the diagonal.
bool IsShelterPawnPassedOver(const TChessboard& b, int s, int wk)
{
    if (b.m_squares[s] != WHITE_PAWN)
        return false;
    const int kf = SquareFile(wk);
    if (SquareFile(s) == kf)
        return s + 8 < 64 && b.m_squares[s + 8] == EMPTY;
    if (s == wk + 7)
        return kf == 1 || (kf >= 2 && s + 7 < 64 && IsBlackPiece(b.m_squares[s + 7]));
    if (s == wk + 9)
        return kf == 6 || (kf <= 5 && s + 9 < 64 && IsBlackPiece(b.m_squares[s + 9]));
    return false;
}

// A black queen among the attackers, or a bishop for a man at an odd
// distance in squares from the king (the diagonals, and the rank beside
// it), a rook for one at an even distance (above or below it).
bool HasPinningKindAmong(const TChessboard& b, const uint8_t* attackers, int n, int s, int wk)
{
    const bool bDiagonal = ((s - wk) & 1) != 0;
    for (int i = 0; i < n; ++i) {
        if (attackers[i] >= 64)
            continue;
        const TPieceCode code = b.m_squares[attackers[i]];
        if (code == BLACK_QUEEN || code == (bDiagonal ? BLACK_BISHOP : BLACK_ROOK))
            return true;
    }
    return false;
}

// The value of the white man beside the king that Black's last mover now
// wins: pinned to the king, not defended, attacked twice, with the man
// that moved itself safe from White, and no White resource (a cover by a
// move, a check Black cannot meet) left.
uint8_t RateKingNeighbours(TChessboard& b, bool bNeedPinner)
{
    const int wk = b.WhiteKingSquare(), last = b.m_lastMove.m_to;
    if (!b.m_pParent || last >= 64 || wk < 0 || wk >= 64)
        return 0;
    int best = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(wk) + df, r = SquareRank(wk) + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            const int s = f + 8 * r;
            const TPieceCode code = b.m_squares[s];
            if (!IsWhitePiece(code) || IsShelterPawnPassedOver(b, s, wk))
                continue;
            if (!IsPinnedOnLineToWhiteKing(b, f, r) || !b.CanPieceReach(s, last))
                continue;
            if (CountWhiteMenReaching(b, s) != 0)
                continue;
            uint8_t attackers[MAX_ATTACKERS + 2];
            const int na = b.ListBlackPiecesAttackingSquare(f, r, attackers);
            const int realAttackers = CountRealEntries(attackers, na);
            if (realAttackers < 2)
                continue;
            if (CountWhiteMenReaching(b, last) != 0)
                continue;
            uint8_t cover[MAX_ATTACKERS + 2];
            if (SquareDistance(last, wk) == 1 && !b.FindBlackPieceCoveringSquare(SquareFile(last), SquareRank(last), cover))
                continue;
            if (bNeedPinner && !HasPinningKindAmong(b, attackers, na, s, wk))
                continue;
            int q = -1;
            for (int i = 0; i < na; ++i)
                if (attackers[i] < 64 && attackers[i] != last)
                    q = attackers[i];
            const bool bHeld = realAttackers > 2 || (q >= 0 && !IsSquareAttackedByWhite(b, SquareFile(q), SquareRank(q)));
            if (!bHeld || CanWhiteMoveAttackSquare(b, f, r) || TestWhiteMovesRecursively(b))
                continue;
            best = std::max(best, board_scratch::PieceValueOf(code));
        }
    return static_cast<uint8_t>(best);
}

} // namespace

uint8_t RateWhiteKingNeighbours(TChessboard& node)
{
    return RateKingNeighbours(node, false);
}

uint8_t RateWhiteKingNeighboursB(TChessboard& node)
{
    return RateKingNeighbours(node, true);
}
