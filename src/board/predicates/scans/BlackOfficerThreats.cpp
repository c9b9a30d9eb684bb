// Which black officers White wins, which stand en prise, and whether a
// guarded figure that moved has become active.


#include "board/predicates/scans/BlackOfficerThreats.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using board_scratch::PieceValueOf;

namespace {

bool IsOfficer(TPieceCode c)
{
    return c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT;
}

bool IsHanging(TChessboard& b, int s)
{
    uint8_t list[32];
    uint8_t n = GetWhitePiecesReachingSquare(b, s & 7, s >> 3, list);
    // A pinned rook and the rear of a battery stay: they count among the
    // attackers, though neither is the one that takes.
    if (b.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
        b.KeepWhiteRookSquares(list, n);
    int cheapest = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64 && (cheapest < 0 || PieceValueOf(b.m_squares[list[i]]) < PieceValueOf(b.m_squares[cheapest])))
            cheapest = list[i];
    if (cheapest < 0)
        return false;
    if (PieceValueOf(b.m_squares[cheapest]) < PieceValueOf(b.m_squares[s]))
        return true;
    uint8_t defender;
    bool bDefended;
    if (n == 1) {
        board_scratch::TLiftedMan attacker(b, cheapest);
        bDefended = b.FindBlackPieceAttackingSquare(s & 7, s >> 3, &defender);
    } else {
        bDefended = b.FindBlackPieceAttackingSquare(s & 7, s >> 3, &defender);
    }
    if (bDefended)
        return false;
    return n >= 2 || SquareDistance(s, b.BlackKingSquare()) != 1;
}

// Two free directions (or knight targets) of the man on t.
bool HasRoomOfItsOwn(const TChessboard& b, int t, TPieceCode man)
{
    int free = 0;
    if (man == BLACK_KNIGHT) {
        for (int s = 0; s < 64 && free < 2; ++s)
            free += IsKnightJump(t, s) && !IsBlackPiece(b.m_squares[s]);
        return free >= 2;
    }
    for (int d = 0; d < 8 && free < 2; ++d) {
        if (!(SliderBit(d) & man))
            continue;
        free += g_RayLength[t][d] >= 2 && b.m_squares[t + kDirStep[d]] == EMPTY && b.m_squares[t + 2 * kDirStep[d]] == EMPTY;
    }
    return free >= 2;
}

bool IsDefendedTwice(const TChessboard& b, int s)
{
    uint8_t list[32];
    return b.ListBlackPiecesAttackingSquareExt(s & 7, s >> 3, list) >= 2;
}

} // namespace

// The hanging officers of the most valuable kind that has any, each kind in
// square order from a1; with bFirstOnly the scan ends at the first one.  The
// kinds are queens, rooks, bishops, knights.
static uint8_t ListHangingOfficers(TChessboard& b, uint8_t* out, bool bFirstOnly)
{
    const TPieceCode kinds[4] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT};
    const uint8_t counts[4] = {b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights};
    uint8_t n = 0;
    for (int k = 0; k < 4 && n == 0; ++k) {
        if (counts[k] == 0)
            continue;
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == kinds[k] && IsHanging(b, s)) {
                out[n++] = static_cast<uint8_t>(s);
                if (bFirstOnly)
                    return n;
            }
    }
    return n;
}

uint8_t FindHangingBlackPiece(TChessboard& b)
{
    uint8_t first;
    return ListHangingOfficers(b, &first, true) ? first : NO_SQUARE;
}

void ListWinnableBlackOfficers(TChessboard& node, uint8_t* out)
{
    out[64] = ListHangingOfficers(node, out, false);
}

bool IsBlackOfficerEnPrise(TChessboard& b, bool bCountDefenders)
{
    const int wk = b.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (!IsOfficer(b.m_squares[s]))
            continue;
        const int f = s & 7, r = s >> 3;
        if (bCountDefenders) {
            uint8_t defenders[32], reaching[32];
            const int nd = b.ListBlackPiecesAttackingSquareExt(f, r, defenders);
            if (nd >= 2 || (nd == 1 && defenders[0] < 64 && b.m_squares[defenders[0]] != BLACK_KING))
                continue;
            const int na = GetWhitePiecesReachingSquare(b, f, r, reaching);
            if (na > 0 && na > nd)
                return true;
        } else if (SquareDistance(s, wk) == 1) {
            uint8_t attacker;
            if (!IsSquareAttackedByBlack(b, f, r) || b.FindWhitePieceAttackingSquareMarkPinned(f, r, &attacker))
                return true;
        } else if (IsSquareAttackedByWhite(b, f, r)) {
            return true;
        }
    }
    return false;
}

bool IsMovedBlackFigureActive(const TChessboard& b, const TMove& move)
{
    const int t = move.m_to, from = move.m_from;
    const TPieceCode man = b.m_squares[t];
    if (HasRoomOfItsOwn(b, t, man))
        return false;
    const TPieceCode before = b.m_pParent ? b.m_pParent->m_squares[t] : TPieceCode{EMPTY};
    if (PieceValueOf(before) < 3) {
        const int f = t & 7, r = t >> 3;
        const bool bPawnTakes = r >= 2 && ((f > 0 && b.m_squares[t - 9] == WHITE_PAWN) || (f < 7 && b.m_squares[t - 7] == WHITE_PAWN));
        if (bPawnTakes || (IsSquareAttackedByWhite(b, f, r) && !IsSquareAttackedByBlack(b, f, r)))
            return false;
    }
    static constexpr int kOrder[8] = {DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP, DIR_UP_RIGHT, DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT};
    for (int d : kOrder) {
        if (!(SliderBit(d) & man) || man == BLACK_KNIGHT || g_RayLength[t][d] == 0 || t + kDirStep[d] == from)
            continue;
        int s = t;
        for (int left = g_RayLength[t][d]; left > 0; --left) {
            s += kDirStep[d];
            const TPieceCode c = b.m_squares[s];
            if (IsBlackPiece(c))
                break;
            if (IsWhitePiece(c) && PieceValueOf(c) >= PieceValueOf(man))
                return true;
            const int f = s & 7, r = s >> 3;
            if (!b.CanWhitePawnCaptureOn(f, r) && (!IsSquareAttackedByWhite(b, f, r) || IsDefendedTwice(b, s)))
                return true;
            if (c)
                break;
        }
    }
    return false;
}
