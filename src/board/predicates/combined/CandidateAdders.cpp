// White candidate moves of the forced-mate searches beyond the checks:
// promotions, pawn steps that threaten a checking promotion, ways out of
// check that keep the attack going, and retreats of a battery's rear piece.
// Each adder appends only moves not among the first `start` entries.

#include "board/predicates/combined/CandidateAdders.h"

#include "board/predicates/reach/ReachingLists.h"

#include <algorithm>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/scans/PawnTests.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

bool IsListed(const TMove* list, uint8_t start, const TMove& m)
{
    return std::find(list, list + start, m) != list + start;
}

// The pawn on s may not go to t: pinned against the white king off the line.
bool LeavesPin(const TChessboard& b, int s, int t) { return attacker_scan::IsPinnedFor<true>(b, s, t); }

bool IsBlackMan(TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; }

// t on a line of the black king with nothing between once `vacated` has left.
bool SeesBlackKing(const TChessboard& b, int t, int vacated)
{
    return IsOpenLineBetween(b.m_squares, t, b.BlackKingSquare(), vacated);
}

// The promotion targets of a white pawn on s (push, then captures towards
// the a-file and the h-file), as the adders try them.
template <class F>
bool ForPromotionTargets(const TChessboard& b, int s, bool bKingTargets, F&& take)
{
    const int f = s & 7;
    auto capturable = [&](int t) { return bKingTargets ? IsBlackPiece(b.m_squares[t]) : IsBlackMan(b.m_squares[t]); };
    return (b.m_squares[s + 8] == EMPTY && take(s + 8)) || (f > 0 && capturable(s + 7) && take(s + 7)) ||
           (f < 7 && capturable(s + 9) && take(s + 9));
}

} // namespace

uint8_t AddWhitePawnPromotions(TChessboard& b, uint8_t start, TMove* list)
{
    const int checker = b.m_whiteKingChecker;
    if (checker == DOUBLE_CHECK)
        return start;
    const int wk = b.WhiteKingSquare();
    uint8_t n = start;
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        ForPromotionTargets(b, s, true, [&](int t) {
            if (LeavesPin(b, s, t))
                return false;
            if (checker != NO_CHECK && t != checker &&
                !((checker >> 3) == 7 && (wk >> 3) == 7 && IsSquareStrictlyBetween(t, checker, wk)))
                return false;
            // The black men that can take on the square now, pins respected.
            uint8_t attackers[20];
            const int na = ListBlackPiecesReachingSquareExt(b, t & 7, t >> 3, attackers);
            for (int i = 0; i < na; ++i) {
                const int q = attackers[i] & 63;
                if (b.m_squares[q] == BLACK_QUEEN && HasBlackQueenAtMostTwoMoves(b, q))
                    return false;
            }
            const TMove m = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t), KIND_QUEEN);
            if (!IsListed(list, start, m) && n < MOVE_LIST_SIZE)
                list[n++] = m;
            return false;
        });
    }
    return n;
}

uint8_t GenerateWhitePawnAdvances(TChessboard& b, uint8_t start, TMove* list)
{
    const int checker = b.m_whiteKingChecker;
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    uint8_t n = start;
    for (int s = 40; s < 48; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = s & 7;
        auto tryStep = [&](int S) {
            // The seventh-rank square must hold: Black cannot take there, and
            // next to the black king White still guards it without the pawn.
            {
                board_scratch::TLiftedMan pawn(b, s);
                uint8_t reacher[2];
                if (b.FindBlackPieceReachingSquare(S & 7, S >> 3, reacher))
                    return;
                if (IsAdjacent(S, bk) && !CanWhiteManTakeOn(b, S & 7, S >> 3))
                    return;
            }
            // The threat: a promotion from S that checks from a square Black
            // cannot take.
            const bool bThreat = ForPromotionTargets(b, S, false, [&](int P) {
                board_scratch::TLiftedMan pawn(b, s);
                board_scratch::TLiftedMan onS(b, S);
                if (!SeesBlackKing(b, P, -1))
                    return false;
                uint8_t reacher[2];
                if (b.FindBlackPieceReachingSquare(P & 7, P >> 3, reacher))
                    return false;
                return !IsAdjacent(P, bk) || CanWhiteManTakeOn(b, P & 7, P >> 3);
            });
            const TMove m = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(S));
            if (bThreat && !IsListed(list, start, m) && n < MOVE_LIST_SIZE)
                list[n++] = m;
        };
        const bool bPinned = g_Direction[wk][s] != DIR_NONE && IsPinnedToWhiteKing(b, f, s >> 3);
        if (b.m_squares[s + 8] == EMPTY && checker == NO_CHECK && (!bPinned || f == (wk & 7)))
            tryStep(s + 8);
        for (int t : {s + 7, s + 9}) {
            if (((t & 7) == f - 1 || (t & 7) == f + 1) && IsBlackMan(b.m_squares[t]) && (checker == NO_CHECK || t == checker) &&
                !LeavesPin(b, s, t))
                tryStep(t);
        }
    }
    return n;
}

uint8_t GenerateWhiteMoves2(TChessboard& b, uint8_t start, TMove* list)
{
    TMove evasions[MOVE_LIST_SIZE];
    const uint8_t count = b.GenerateWhiteMovesOutOfCheck(evasions);
    uint8_t n = start;
    for (int i = 0; i < count; ++i) {
        TMove m = evasions[i];
        if (IsListed(list, start, m) || n >= MOVE_LIST_SIZE)
            continue;
        TChessboard& child = CopyToChildSlot(b);
        TMove made = m;
        if (!child.MakeWhiteMove(made))
            continue;
        bool bKeep = child.m_blackKingChecker != NO_CHECK;
        if (!bKeep) {
            TChessboard& passed = board_scratch::MakePassChild(child, child.BlackKingSquare());
            for (int s = 48; s < 56 && !bKeep; ++s)
                if (passed.m_squares[s] == WHITE_PAWN)
                    bKeep = ForPromotionTargets(passed, s, false, [&](int t) { return IsWhitePromotionSafeCheck(passed, s & 7, s >> 3, t & 7, t >> 3); });
        }
        if (bKeep)
            list[n++] = evasions[i];
    }
    return n;
}

uint8_t GenerateWhiteMoves3(TChessboard& b, uint8_t start, TMove* list)
{
    if (b.m_whiteKingChecker != NO_CHECK)
        return start;
    uint8_t rears[8];
    int nRears = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteRooks); ++i)
            rears[nRears++] = b.m_whiteRookSquares[i];
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteBishops); ++i)
            rears[nRears++] = b.m_whiteBishopSquares[i];
        if (b.m_nWhiteQueens)
            rears[nRears++] = b.m_whiteQueenSquare;
    } else {
        for (TPieceCode kind : {WHITE_ROOK, WHITE_BISHOP, WHITE_QUEEN})
            for (int s = 0; s < 64 && nRears < 8; ++s)
                if (b.m_squares[s] == kind)
                    rears[nRears++] = static_cast<uint8_t>(s);
    }
    const int bk = b.BlackKingSquare();
    uint8_t n = start;
    for (int i = 0; i < nRears; ++i) {
        const int L = rears[i];
        const int d = g_Direction[L][bk];
        if (d == DIR_NONE || !(SliderBit(d) & b.m_squares[L]))
            continue;
        // Exactly one man between L and the king, and a white one.
        int front = -1, between = 0;
        for (int s = L + kDirStep[d]; s != bk; s += kDirStep[d])
            if (b.m_squares[s] && between++ == 0)
                front = s;
        if (between != 1 || !IsWhitePiece(b.m_squares[front]) || !IsSquareExposedToBlack(b, L & 7, L >> 3))
            continue;
        const int back = Opposite(d);
        for (int q = front, left = g_RayLength[front][back]; left > 0; --left) {
            q += kDirStep[back];
            if (q == L)
                continue;
            if (b.m_squares[q])
                break;
            // A rear piece pinned against its own king off this line has no
            // such move; the list holds legal moves only.
            if (IsSquareExposedToBlack(b, q & 7, q >> 3) || LeavesPin(b, L, q))
                continue;
            const TMove m = PackMove(static_cast<uint8_t>(L), static_cast<uint8_t>(q));
            if (!IsListed(list, start, m) && n < MOVE_LIST_SIZE)
                list[n++] = m;
        }
    }
    return n;
}
