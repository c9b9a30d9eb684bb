#include "board/checks/SingleMoveChecks.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using attacker_scan::OnLineThrough;
using board_scratch::IsSliderFor;
using board_scratch::TLiftedMan;

bool DoesWhiteMoveGiveCheck(TChessboard& node, const TMove& move)
{
    const TPieceCode* sq = node.m_squares;
    int from = move.m_from, to = move.m_to, bk = node.BlackKingSquare();
    int d = g_Direction[to][bk];
    switch (sq[from]) {
    case WHITE_KING: {
        int df = (to & 7) - (from & 7);
        if (df >= -1 && df <= 1)
            return board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
        return checking_moves::DoesCastledRookCheck(sq, from, to, bk);
    }
    case WHITE_PAWN:
        if ((to >> 3) == 7)
            return DoesWhiteMoveCheckIndirectly(node, move) != 0;
        if ((bk == to + 7 && (to & 7) != 0) || (bk == to + 9 && (to & 7) != 7))
            return true;
        if (((from ^ to) & 7) && sq[to] == EMPTY)
            return IsEnPassantDiscoveredCheck(node, move);
        return board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    case WHITE_BISHOP:
        if (d != DIR_NONE && IsDiagonal(d) && IsOpenLineBetween(sq, to, bk, from))
            return true;
        return board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    case WHITE_ROOK:
        if (d != DIR_NONE && !IsDiagonal(d) && IsOpenLineBetween(sq, to, bk, from))
            return true;
        return board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    case WHITE_QUEEN:
        return IsOpenLineBetween(sq, to, bk, from);
    case WHITE_KNIGHT:
        return IsKnightJump(to, bk) || board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    default:
        return board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    }
}

bool IsEnPassantDiscoveredCheck(TChessboard& node, const TMove& move)
{
    int from = move.m_from, to = move.m_to, bk = node.BlackKingSquare();
    if ((bk == to + 7 && (to & 7) != 0) || (bk == to + 9 && (to & 7) != 7))
        return true;
    int captured = (to & 7) + (from & ~7);
    TLiftedMan pawn(node, from);
    TLiftedMan victim(node, captured);
    if (board_scratch::DoesMoveUncover(node.m_squares, bk, from, to, COLOR_WHITE))
        return true;
    int d = g_Direction[bk][captured];
    if (d == DIR_NONE || d == DIR_UP || d == DIR_DOWN || !IsLineClear(node.m_squares, bk, captured))
        return false;
    int p = FirstPieceOnRay(node.m_squares, captured, d);
    return p >= 0 && IsSliderFor(node.m_squares[p], COLOR_WHITE, d);
}

// Where the man goes, the square it leaves counts as empty.
bool DoesBlackMoveAttackSquare(const TChessboard& node, int a, const TMove& move)
{
    const TPieceCode* sq = node.m_squares;
    int from = move.m_from, to = move.m_to;
    TPieceCode code = sq[from];
    int kind = code & KIND_MASK;
    if (to == a && kind != KIND_PAWN)
        return false;
    int d = g_Direction[to][a];
    bool direct;
    switch (kind) {
    case KIND_KING: direct = SquareDistance(to, a) == 1; break;
    case KIND_PAWN: direct = (a == to - 7 && (to & 7) != 7) || (a == to - 9 && (to & 7) != 0); break;
    case KIND_BISHOP: direct = d != DIR_NONE && IsDiagonal(d) && IsOpenLineBetween(sq, to, a, from); break;
    case KIND_ROOK:
        if (d != DIR_NONE && !IsDiagonal(d))
            return IsOpenLineBetween(sq, to, a, from) || DoesMoveUncoverBlackLine(sq, move, a);
        direct = false;
        break;
    case KIND_QUEEN: return IsOpenLineBetween(sq, to, a, from);
    case KIND_KNIGHT: direct = IsKnightJump(to, a); break;
    default: return false;
    }
    return direct || DoesMoveUncoverBlackLine(sq, move, a);
}

bool DoesMoveUncoverBlackLine(const TPieceCode* sq, const TMove& move, int a)
{
    int from = move.m_from;
    int d = g_Direction[a][from];
    if (d == DIR_NONE || !IsLineClear(sq, a, from))
        return false;
    int p = FirstPieceOnRay(sq, from, d);
    if (p < 0 || !IsSliderFor(sq[p], COLOR_BLACK, d))
        return false;
    switch (sq[from] & KIND_MASK) {
    case KIND_BISHOP: return !IsDiagonal(d);
    case KIND_ROOK: return IsDiagonal(d);
    case KIND_QUEEN: return false;
    default: return !OnLineThrough(a, from, move.m_to);
    }
}

uint8_t ListWhiteKingBatteryMoves(TChessboard& node, int file, int rank, TMove* out)
{
    int s = file + 8 * rank, king = node.WhiteKingSquare();
    int d = g_Direction[king][s];
    if (d == DIR_NONE || !IsLineClear(node.m_squares, king, s))
        return 0;
    int behind = FirstPieceOnRay(node.m_squares, king, Opposite(d));
    if (behind < 0 || !IsSliderFor(node.m_squares[behind], COLOR_WHITE, d))
        return 0;
    board_scratch::TSquareOverride lifted(node, king, EMPTY);
    int n = 0;
    for (int f = (king & 7) - 1; f <= (king & 7) + 1; ++f)
        for (int r = (king >> 3) - 1; r <= (king >> 3) + 1; ++r) {
            int t = f + 8 * r;
            if (!OnBoard(f, r) || t == king || OnLineThrough(king, s, t))
                continue;
            // The king never steps onto its own man.
            if (!(node.m_squares[t] & COLOR_WHITE) && !IsSquareAttackedByBlack(node, f, r))
                out[n++] = PackMove(static_cast<uint8_t>(king), static_cast<uint8_t>(t));
        }
    return static_cast<uint8_t>(n);
}

bool IsOnOpenLinesToOwnKingAndSquare(const TChessboard& node, int p, int a)
{
    if (g_Direction[p][a] == DIR_NONE)
        return false;
    int king = (node.m_squares[p] & COLOR_WHITE) ? node.WhiteKingSquare() : node.BlackKingSquare();
    if (g_Direction[king][p] == DIR_NONE || !IsLineClear(node.m_squares, king, p))
        return false;
    return IsLineClear(node.m_squares, p, a);
}

namespace {

// A man of the promotion kind on `to` would check the black king.
bool PromotedManChecks(const TChessboard& b, int to, int kind)
{
    const int king = b.BlackKingSquare();
    if (kind == KIND_KNIGHT)
        return geometry::IsKnightJump(to, king);
    const int d = g_Direction[to][king];
    if (d == DIR_NONE)
        return false;
    const uint8_t lines = kind == KIND_QUEEN ? 0x0C : kind == KIND_ROOK ? 0x08 : kind == KIND_BISHOP ? 0x04 : 0;
    return (geometry::SliderBit(d) & lines) != 0 && geometry::IsLineClear(b.m_squares, to, king);
}

} // namespace

uint8_t DoesWhiteMoveCheckIndirectly(TChessboard& b, const TMove& move)
{
    const int from = move.m_from, to = move.m_to;
    if (move.PromotionKind() != 0) {
        board_scratch::TLiftedMan lifted(b, from);
        if (PromotedManChecks(b, to, move.PromotionKind()))
            return 1;
    }
    if (b.m_squares[from] == WHITE_PAWN && SquareFile(from) != SquareFile(to) && b.m_squares[to] == EMPTY)
        return b.DoesWhiteEnPassantDiscoverCheck(move) ? 1 : 0;
    const int king = b.BlackKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE || !geometry::IsLineClear(b.m_squares, king, from))
        return 0;
    if (attacker_scan::OnLineThrough(king, from, to))
        return 0;
    const int behind = geometry::FirstPieceOnRay(b.m_squares, from, d);
    return behind >= 0 && board_scratch::IsSliderFor(b.m_squares[behind], COLOR_WHITE, d) ? 1 : 0;
}
