#include "board/predicates/figures/WhitePieceSafeMoves.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/nodetests/SquareReach.h"
#include "board/nodetests/WhiteCaptureRule.h"
#include "board/nodetests/WinningWhitePieces.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

bool Allowed(const TChessboard& b, int s, int to)
{
    return !attacker_scan::IsPinnedFor<true>(b, s, to);
}

// The value of the cheapest plain entry of a list; the side's king (10)
// stands in for an empty list.
int CheapestValue(const TChessboard& b, const uint8_t* list, int n)
{
    int best = 10;
    bool bAny = false;
    for (int i = 0; i < n; ++i) {
        if (list[i] >= 64)
            continue;
        const int v = PieceValueOf(b.m_squares[list[i]]);
        if (!bAny || v < best)
            best = v;
        bAny = true;
    }
    return best;
}

// A black pawn takes on the square, its pin allowing.
bool IsPawnAttacked(const TChessboard& b, int square)
{
    if (b.m_nBlackPawns == 0 || SquareRank(square) > 5)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(square) + df;
        if (f < 0 || f > 7)
            continue;
        const int pawn = square + 8 + df;
        if (b.m_squares[pawn] == BLACK_PAWN && !attacker_scan::IsPinnedFor<false>(b, pawn, square))
            return true;
    }
    return false;
}

// The exchange on a square the mover (worth moverValue) would go to: true
// when it holds there.  0 when the square is not worth trying, -1 to go on.
int JudgeSquare(TChessboard& b, int t, int moverValue, bool bLifted, int from)
{
    const TPieceCode c = b.m_squares[t];
    if (IsPawnAttacked(b, t))
        return 0;
    uint8_t attackers[32], defenders[32];
    const int nA = ListBlackPiecesReachingSquareExt(b, SquareFile(t), SquareRank(t), attackers);
    const int i = nA + (IsNextTo(b.BlackKingSquare(), t) ? 1 : 0);
    if (i == 0)
        return 1;
    int nD;
    if (bLifted) {
        nD = ListWhitePiecesReachingSquareExt(b, SquareFile(t), SquareRank(t), defenders);
    } else {
        board_scratch::TLiftedMan lifted(b, from);
        nD = ListWhitePiecesReachingSquareExt(b, SquareFile(t), SquareRank(t), defenders);
    }
    if (nD == 0 && !IsNextTo(b.WhiteKingSquare(), t))
        return 0;
    if (nA == 0 && nD > 0)
        return 1;
    return CheapestValue(b, defenders, nD) + moverValue < CheapestValue(b, attackers, nA) + PieceValueOf(c) ? 1 : -1;
}

bool SliderHasSafeMove(TChessboard& b, int s, TPieceCode code)
{
    const int value = code == WHITE_BISHOP ? 3 : PieceValueOf(code);
    // What the mover takes outright.
    auto outright = [&](TPieceCode c) {
        return code == WHITE_BISHOP ? c > 0x83 && IsBlackPiece(c) && c != MARKED_EMPTY
             : code == WHITE_ROOK   ? c > 0x87 && IsBlackPiece(c) && c != MARKED_EMPTY
                                    : c == BLACK_QUEEN;
    };
    board_scratch::TLiftedMan lifted(b, s);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const bool bDiagonal = df != 0 && dr != 0;
            if ((!df && !dr) || (code == WHITE_BISHOP && !bDiagonal) || (code == WHITE_ROOK && bDiagonal))
                continue;
            int f = SquareFile(s) + df, r = SquareRank(s) + dr;
            if (!OnBoard(f, r) || !Allowed(b, s, MakeSquare(f, r)))
                continue;
            for (; OnBoard(f, r); f += df, r += dr) {
                const int t = MakeSquare(f, r);
                const TPieceCode c = b.m_squares[t];
                if (IsWhitePiece(c))
                    break;
                if (outright(c))
                    return true;
                const int verdict = JudgeSquare(b, t, value, true, s);
                if (verdict == 1)
                    return true;
                if (verdict == 0 || c != EMPTY)
                    break;
            }
        }
    return false;
}

bool KnightHasSafeMove(TChessboard& b, int s)
{
    const geometry::TKnightJumps& jumps = g_KnightJumps[s];
    for (int i = 0; i < jumps.m_nJumps; ++i) {
        const int t = s + jumps.m_offsets[i];
        const TPieceCode c = b.m_squares[t];
        if (IsWhitePiece(c) || !Allowed(b, s, t))
            continue;
        if (IsBlackPiece(c) && c > 0x83 && c != MARKED_EMPTY)
            return true;
        if (JudgeSquare(b, t, 3, false, s) == 1)
            return true;
    }
    return false;
}

bool PawnHasSafeMove(TChessboard& b, int s)
{
    const int f = SquareFile(s), r = SquareRank(s);
    if (r >= 7)
        return false;
    for (int df : {-1, 1}) {
        const int t = s + 8 + df;
        if (f + df >= 0 && f + df <= 7 && IsBlackPiece(b.m_squares[t]) && b.m_squares[t] != BLACK_KING &&
            b.m_squares[t] != MARKED_EMPTY && Allowed(b, s, t))
            return true;
    }
    const int ahead = s + 8;
    if (b.m_squares[ahead] == EMPTY && Allowed(b, s, ahead)) {
        uint8_t attackers[32], defenders[32];
        int nA, nD;
        {
            board_scratch::TLiftedMan lifted(b, s);
            nA = b.ListBlackPiecesAttackingSquare(f, r + 1, attackers);
            if (nA == 0)
                return true;
            nD = b.ListWhitePiecesAttackingSquareExt(f, r + 1, defenders);
        }
        if (nD > 0 && (nA == 1 || CheapestValue(b, defenders, nD) + 1 < CheapestValue(b, attackers, nA)))
            return true;
    }
    if (r == 4) {
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7)
                continue;
            const int beside = s + df;
            if (b.m_squares[beside] != BLACK_PAWN || !IsLastMoveFromTo(b, beside + 16, beside))
                continue;
            const TMove capture = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(beside + 8));
            if (Allowed(b, s, beside + 8) && !b.IsWhiteEnPassantIllegal(capture))
                return true;
        }
    }
    return false;
}

} // namespace

bool HasWhitePieceSafeMove(TChessboard& b, int s)
{
    if (b.m_whiteKingChecker == DOUBLE_CHECK)
        return false;
    if (b.m_whiteKingChecker != NO_CHECK)
        return CanWhitePieceAnswerCheck(b, s);
    const TPieceCode code = b.m_squares[s];
    switch (code) {
    case WHITE_PAWN: return PawnHasSafeMove(b, s);
    case WHITE_KNIGHT: return KnightHasSafeMove(b, s);
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN: return SliderHasSafeMove(b, s, code);
    default: return false;
    }
}

bool CanWhitePieceAnswerCheck(TChessboard& b, int s)
{
    const int k = b.m_whiteKingChecker, king = b.WhiteKingSquare();
    if (k < 0 || k == DOUBLE_CHECK)
        return false;
    const TPieceCode x = b.m_squares[s], checker = b.m_squares[k];
    const bool bSliderCheck = (checker & 0x0C) != 0 && !IsNextTo(k, king);
    const int d = geometry::g_Direction[k][king];
    // The squares from the checker towards the king, both ends left out.
    auto forBetween = [&](auto&& test) {
        if (!bSliderCheck || d == geometry::DIR_NONE)
            return false;
        for (int t = k + geometry::kDirStep[d]; t != king; t += geometry::kDirStep[d])
            if (Allowed(b, s, t) && test(t))
                return true;
        return false;
    };
    auto sees = [&](int t, uint8_t lines) {
        const int dd = geometry::g_Direction[s][t];
        return dd != geometry::DIR_NONE && (geometry::SliderBit(dd) & lines) && geometry::IsLineClear(b.m_squares, s, t);
    };
    const int sf = SquareFile(s), sr = SquareRank(s);
    switch (x) {
    case WHITE_PAWN:
        if (SquareRank(k) == sr + 1 && std::abs(SquareFile(k) - sf) == 1 && Allowed(b, s, k))
            return true;
        return forBetween([&](int t) {
            const bool bPush = t == s + 8;
            const bool bDouble = sr == 1 && t == s + 16 && b.m_squares[s + 8] == EMPTY;
            return (bPush || bDouble) && !CanBlackWinPawnAfterMove(b, sf, sr, SquareFile(t), SquareRank(t));
        });
    case WHITE_BISHOP:
        if (sees(k, 0x04) && Allowed(b, s, k) && !(checker == BLACK_PAWN && IsBlackMoveLegal(b, SquareFile(k), SquareRank(k), s)))
            return true;
        return forBetween(
            [&](int t) { return sees(t, 0x04) && !CanBlackWinMinorPieceAfterMove(b, sf, sr, SquareFile(t), SquareRank(t)); });
    case WHITE_ROOK:
        if (sees(k, 0x08) && Allowed(b, s, k) &&
            !(checker != BLACK_ROOK && checker != BLACK_QUEEN && IsBlackMoveLegal(b, SquareFile(k), SquareRank(k), s)))
            return true;
        return forBetween(
            [&](int t) { return sees(t, 0x08) && !CanBlackWinRookAfterMove(b, sf, sr, SquareFile(t), SquareRank(t)); });
    case WHITE_QUEEN:
        if (sees(k, 0x0C) && Allowed(b, s, k) &&
            (checker == BLACK_QUEEN || !IsBlackMoveLegal(b, SquareFile(k), SquareRank(k), s)))
            return true;
        if (checker != BLACK_QUEEN)
            return false;
        return forBetween([&](int t) {
            if (!sees(t, 0x0C))
                return false;
            uint8_t capturers[32];
            int n;
            {
                board_scratch::TLiftedMan lifted(b, s);
                n = b.ListBlackPiecesAbleToCapture(SquareFile(t), SquareRank(t), capturers);
            }
            for (int i = 0; i < n; ++i) {
                const int c = capturers[i] & 63;
                if (b.m_squares[c] == BLACK_KING) {
                    board_scratch::TSquareOverride emptied(b, s, EMPTY);
                    if (IsSquareCoveredByWhite(b, SquareFile(t), SquareRank(t)))
                        continue;
                } else if (b.m_squares[c] == BLACK_QUEEN && CanWhiteCaptureWithTwoRemoved(b, SquareFile(t), SquareRank(t), s, c)) {
                    continue;
                }
                return false;
            }
            return true;
        });
    case WHITE_KNIGHT:
        if (geometry::IsKnightJump(s, k) && Allowed(b, s, k) &&
            ((IsBlackPiece(checker) && checker > 0x83) || !IsBlackMoveLegal(b, SquareFile(k), SquareRank(k), s)))
            return true;
        return forBetween([&](int t) {
            return geometry::IsKnightJump(s, t) && !CanBlackWinMinorPieceAfterMove(b, sf, sr, SquareFile(t), SquareRank(t));
        });
    default:
        return false;
    }
}
