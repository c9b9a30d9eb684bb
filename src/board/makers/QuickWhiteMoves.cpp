#include "board/makers/QuickWhiteMoves.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/makers/MoveMakerSteps.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using board_scratch::IsSliderFor;

namespace {

// White has no queen, rook or knight, its bishops share one colour, which
// is not the colour of the promotion square of its pawns, and all its pawns
// stand on one rook file.
bool IsWrongBishopEnding(const TChessboard& b)
{
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteKnights != 0 || b.m_nWhiteBishops == 0 || b.m_nWhitePawns == 0)
        return false;
    int bishopColor = -1, pawnFile = -1;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] == WHITE_BISHOP) {
            if (bishopColor >= 0 && SquareColor(s) != bishopColor)
                return false;
            bishopColor = SquareColor(s);
        } else if (b.m_squares[s] == WHITE_PAWN) {
            if (pawnFile >= 0 && (s & 7) != pawnFile)
                return false;
            pawnFile = s & 7;
        }
    }
    if (pawnFile != 0 && pawnFile != 7)
        return false;
    return bishopColor != SquareColor(pawnFile + 56);
}

} // namespace

bool TChessboard::MakeWhiteMoveQuick(TMove& move)
{
    const int from = move.m_from, to = move.m_to;
    const int kind = m_squares[from] & KIND_MASK;

    if ((m_moveFlags & MF_ONE_COLOR_MASK) && !PassesOneColorRules(from, to, kind))
        return false;
    move_maker::TWhiteMenMoved done;
    if (!move_maker::MoveWhiteMen(*this, move, done))
        return false;

    if (const TPieceCode captured = done.m_captured) {
        if (!move_maker::RecordWhiteCapture(*this, captured, done.m_captureSquare, to))
            return false;
        // The wrong-bishop flag: a pawn capture off the rook files ends it; a
        // capture that may have left a rook-pawn ending tests for it.
        bool pawnCapture = kind == KIND_PAWN;
        bool onRookFile = (to & 7) == 0 || (to & 7) == 7;
        if (pawnCapture && (m_kingFlags & KF_WRONG_BISHOP)) {
            if (!onRookFile)
                m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
        } else if ((pawnCapture && onRookFile) || (!pawnCapture && m_nWhitePawns)) {
            if (IsWrongBishopEnding(*this))
                m_kingFlags |= KF_WRONG_BISHOP;
        }
    }

    m_lastMove = done.m_made;
    m_blackKingChecker =
        static_cast<int8_t>(move_maker::KingCheckerAfterMove<true>(*this, done.m_occupied, from, to, m_squares[to], done.m_vacated, done.m_rookTo));
    m_whiteKingChecker = NO_CHECK;
    --m_shPliesLeft;
    return true;
}

namespace {

// The copying tests: the move made with the quick maker on the child slot
// checks and Black cannot escape.
bool IsMateAfter(TChessboard& node, int from, int to, uint8_t kind)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove m = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), kind);
    return child.MakeWhiteMoveQuick(m) && child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
}

} // namespace

bool IsMateByMoveSquares(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateAfter(node, fromFile + 8 * fromRank, toFile + 8 * toRank, 0);
}

bool IsMateByMove(TChessboard& node, int from, int to)
{
    return IsMateAfter(node, from, to, 0);
}

bool IsMateByMoveWithPromotion(TChessboard& node, int from, int to, uint8_t kind)
{
    return IsMateAfter(node, from, to, kind);
}

bool IsMateByCastling(TChessboard& node, int to)
{
    return IsMateAfter(node, 4, to, 0);
}

namespace {

// A quiet direct check by a queen, rook, bishop or knight tested on the node itself:
// the man moves, the checker is set, Black's escape is asked, and everything
// is put back.  `uncovers` holds the slider bits whose line the vacated
// square may open onto the black king.
bool IsMateInPlace(TChessboard& b, int from, int to, TPieceCode uncovers)
{
    TPieceCode* sq = b.m_squares;
    // A capture is made by the maker: its filters (pass mode, forbidden
    // squares, the single-queen rule, the material left) may refuse it,
    // which the in-place test would not see.
    if (sq[to] != EMPTY)
        return IsMateAfter(b, from, to, 0);
    int king = b.WhiteKingSquare();
    int d = g_Direction[king][from];
    if (d != DIR_NONE && !attacker_scan::OnLineThrough(king, from, to) && IsPinnedToWhiteKing(b, from & 7, from >> 3))
        return false;

    TPieceCode piece = sq[from];
    uint8_t* slots = nullptr;
    int slot = -1;
    if (b.m_bWhitePieceSquaresValid) {
        if (piece == WHITE_QUEEN) {
            slots = &b.m_whiteQueenSquare;
            slot = 0;
        } else {
            slots = piece == WHITE_ROOK ? b.m_whiteRookSquares : piece == WHITE_BISHOP ? b.m_whiteBishopSquares : b.m_whiteKnightSquares;
            slot = slots[0] == from ? 0 : 1;
        }
        slots[slot] = static_cast<uint8_t>(to);
    }
    sq[from] = EMPTY;
    sq[to] = piece;
    int8_t savedChecker = b.m_blackKingChecker;
    int checker = to;
    int bk = b.BlackKingSquare();
    int line = g_Direction[bk][from];
    if (line != DIR_NONE && (SliderBit(line) & uncovers)) {
        int p = FirstPieceOnRay(sq, bk, line);
        if (p >= 0 && p != to && IsSliderFor(sq[p], COLOR_WHITE, line))
            checker = DOUBLE_CHECK;
    }
    b.m_blackKingChecker = static_cast<int8_t>(checker);
    bool escapes = b.CanBlackEscapeCheck();
    b.m_blackKingChecker = savedChecker;
    sq[to] = EMPTY;
    sq[from] = piece;
    if (slots)
        slots[slot] = static_cast<uint8_t>(from);
    return !escapes;
}

} // namespace

bool IsMateByRookMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(node, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_BISHOP);
}

bool IsMateByBishopMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(node, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_ROOK);
}

bool IsMateByKnightMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(node, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_BISHOP | KIND_ROOK);
}

bool IsMateByQueenMove(TChessboard& node, int from, int to)
{
    return IsMateInPlace(node, from, to, KIND_BISHOP | KIND_ROOK);
}
