#include "board/makers/ReachPrimitives.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using board_scratch::IsSliderFor;
using board_scratch::TSquareOverride;

bool TChessboard::CanPieceReach(int target, int from) const
{
    TPieceCode code = m_squares[from];
    switch (code & KIND_MASK) {
    case KIND_KING: return SquareDistance(from, target) <= 1;
    case KIND_PAWN: {
        if (!(code & (COLOR_WHITE | COLOR_BLACK)))
            return false;
        int forward = (code & COLOR_WHITE) ? 8 : -8;
        int df = (target & 7) - (from & 7);
        return (df == 1 || df == -1) && target == from + forward + df;
    }
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN: {
        int d = g_Direction[from][target];
        return d != DIR_NONE && (code & SliderBit(d)) && IsLineClear(m_squares, from, target);
    }
    case KIND_KNIGHT: return IsKnightJump(from, target);
    default: return false;
    }
}

bool TChessboard::CanPieceReachWithSquareEmptied(int target, int from, int emptied)
{
    TSquareOverride vacated(*this, emptied, EMPTY);
    return CanPieceReach(target, from);
}

bool TChessboard::IsWhitePieceMoveLegal(int from, int to) const
{
    if (m_squares[to] & COLOR_WHITE)
        return false;
    TPieceCode code = m_squares[from];
    if (code == WHITE_KNIGHT)
        return IsKnightJump(from, to) && !IsPinnedOnLineToWhiteKing(*this, from & 7, from >> 3);
    if (code != WHITE_ROOK && code != WHITE_BISHOP && code != WHITE_QUEEN)
        return false;
    int d = g_Direction[from][to];
    if (d == DIR_NONE || !(code & SliderBit(d)) || !IsLineClear(m_squares, from, to))
        return false;
    return !IsPinnedFor<true>(*this, from, to);
}

uint8_t CountBlackPawnMoves(const TChessboard& node, int file, int rank)
{
    int s = file + 8 * rank, n = 0;
    int weight = rank == 1 ? 4 : 1;
    if (node.m_squares[s - 8] == EMPTY && !IsPinnedFor<false>(node, s, s - 8))
        n += rank == 6 && node.m_squares[s - 16] == EMPTY ? 2 : weight;
    for (int side : {-1, 1}) {
        int f = file + side, t = s - 8 + side;
        if (f >= 0 && f <= 7 && (node.m_squares[t] & COLOR_WHITE) && !IsPinnedFor<false>(node, s, t))
            n += weight;
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CountAllBlackPawnMoves()
{
    int c = m_blackKingChecker;
    if (c == DOUBLE_CHECK)
        return 0;
    int n = 0;
    if (c < 0) {
        for (int s = 8; s < 56; ++s)
            if (m_squares[s] == BLACK_PAWN)
                n += CountBlackPawnMoves(*this, s & 7, s >> 3);
        return static_cast<uint8_t>(n);
    }
    TMove moves[MOVE_LIST_SIZE];
    int k = FilterLegalBlackMoves(*this, moves, GenerateBlackMovesOutOfCheck(moves));
    for (int i = 0; i < k; ++i)
        n += m_squares[moves[i].m_from] == BLACK_PAWN;
    return static_cast<uint8_t>(n);
}

bool TChessboard::HasSingleBlackLegalMove()
{
    int legal = 0;
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = m_squares[s];
        if (!(code & COLOR_BLACK) || !(code & KIND_MASK))
            continue;
        TMove moves[40];
        int n = GenerateBlackMovesFromSquare(s, moves);
        for (int i = 0; i < n; ++i) {
            int from = moves[i].m_from, to = moves[i].m_to;
            bool ok;
            bool castling = code == BLACK_KING && SquareDistance(from, to) == 2;
            bool enPassant = (code & KIND_MASK) == KIND_PAWN && ((from ^ to) & 7) && m_squares[to] == EMPTY;
            if (castling || enPassant) {
                TChessboard& child = board_scratch::CopyToChildSlot(*this);
                TMove m = moves[i];
                ok = child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED;
            } else if (code == BLACK_KING) {
                ok = !IsSquareAttackedByWhite(*this, to & 7, to >> 3);
            } else {
                ok = !IsPinnedFor<false>(*this, from, to);
            }
            if (ok && ++legal > 1)
                return false;
        }
    }
    return legal == 1;
}

bool TChessboard::DoesMoveUncoverWhiteLine(const TMove& move, int square) const
{
    int from = move.m_from;
    if (from == square || g_Direction[square][from] == DIR_NONE || !IsLineClear(m_squares, square, from))
        return false;
    int p = board_scratch::FirstManBeyond(m_squares, square, from);
    return p >= 0 && IsSliderFor(m_squares[p], COLOR_WHITE, g_Direction[square][from]);
}

bool IsLastMoveByPromotedBlackPiece(const TChessboard& node)
{
    int from = node.m_lastMove.m_from;
    if (!node.m_pParent || (from >> 3) != 0)
        return false;
    for (const TChessboard* n = node.m_pParent->m_pParent; n && n->m_pParent; n = n->m_pParent->m_pParent) {
        if (n->m_lastMove.m_to == from)
            return n->m_pParent->m_squares[n->m_lastMove.m_from] == BLACK_PAWN;
    }
    return false;
}

bool HasBlackPawnOnFile(const TChessboard& node, int file)
{
    if (node.m_nBlackPawns == 0)
        return false;
    for (int r = 1; r <= 6; ++r)
        if (node.m_squares[file + 8 * r] == BLACK_PAWN)
            return true;
    return false;
}

bool IsWhiteKingNextToPawnPath(const TChessboard& node, int file, int rank)
{
    int df = node.m_whiteKingFile - file;
    if (rank < 5 || (df != 1 && df != -1))
        return false;
    return rank == 5 ? node.m_whiteKingRank == 6 : node.m_whiteKingRank >= 6;
}

uint8_t CountBlackPawnsOnFileAbove(const TChessboard& node, int file, int rank)
{
    int n = 0;
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7)
            continue;
        for (int r = f == file ? rank + 1 : rank + 2; r <= 6; ++r)
            n += node.m_squares[f + 8 * r] == BLACK_PAWN;
    }
    return static_cast<uint8_t>(n);
}

bool HasBlackPawnAbove(const TChessboard& node, int file, int rank)
{
    if (rank >= 6)
        return false;
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7)
            continue;
        for (int r = rank + 1; r <= 6; ++r)
            if (node.m_squares[f + 8 * r] == BLACK_PAWN)
                return true;
    }
    return false;
}

bool HasBlackPawnNearLowKing(const TChessboard& node)
{
    if (node.m_blackKingRank >= 4)
        return false;
    int bk = node.BlackKingSquare();
    for (int s = 0; s < 24; ++s) {
        if (node.m_squares[s] != BLACK_PAWN)
            continue;
        int distance = SquareDistance(s, bk);
        if (distance < 2)
            return true;
        if (distance == 2 && s < 16 && (IsSquareAttackedByBlack(node, s & 7, s >> 3) || !IsSquareAttackedByWhite(node, s & 7, s >> 3)))
            return true;
    }
    return false;
}

void TChessboard::KeepWhiteRookSquares(uint8_t* list, uint8_t& count) const
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (m_squares[list[i] & 63] == WHITE_ROOK)
            list[kept++] = list[i];
    count = static_cast<uint8_t>(kept);
}
