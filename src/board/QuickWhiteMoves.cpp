#include "board/AttackerScan.h"
#include "board/BoardScratch.h"
#include "board/MoveMakerSteps.h"

using namespace geometry;
using board_scratch::IsSliderFor;

namespace {

// The first man seen from `from` in the direction of s is a slider of the
// colour for that line (s need not be empty: it is looked through only
// when it is).
bool SliderSeenThrough(const TPieceCode* sq, int from, int s, TPieceCode color)
{
    int d = g_Direction[from][s];
    if (d == DIR_NONE)
        return false;
    int p = FirstPieceOnRay(sq, from, d);
    return p >= 0 && IsSliderFor(sq[p], color, d);
}

// The man on s attacks t by its kind (sliders along an empty line).
bool Attacks(const TPieceCode* sq, int s, int t)
{
    TPieceCode code = sq[s];
    switch (code & KIND_MASK) {
    case KIND_PAWN:
        return (code & COLOR_WHITE) ? (t == s + 7 && (s & 7) != 0) || (t == s + 9 && (s & 7) != 7)
                                    : (t == s - 7 && (s & 7) != 7) || (t == s - 9 && (s & 7) != 0);
    case KIND_KNIGHT:
        return IsKnightJump(s, t);
    case KIND_KING:
        return IsAdjacent(s, t);
    default: {
        int d = g_Direction[s][t];
        return d != DIR_NONE && (code & SliderBit(d)) && IsLineClear(sq, s, t);
    }
    }
}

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
    TPieceCode* sq = m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    TPieceCode captured = sq[to];
    int captureSquare = to;

    if ((m_moveFlags & MF_ONE_COLOR_MASK) && !PassesOneColorRules(from, to, kind))
        return false;
    if (captured == BLACK_KING) [[unlikely]]
        return false;
    const bool enPassant = kind == KIND_PAWN && ((from ^ to) & 7) != 0 && captured == EMPTY;
    const TMove made = MakeMove(move.m_from, move.m_to, move.m_flags, enPassant ? 1 : 0);
    move = made;
    move_maker::PutWhiteMan(*this, made, piece);

    const bool inCheck = m_whiteKingChecker >= 0;
    int rookTo = -1;
    if (kind == KIND_KING) {
        if (!move_maker::MoveWhiteKing(*this, from, to, rookTo))
            return false;
    } else {
        if (enPassant) {
            captureSquare = to - 8;
            captured = sq[captureSquare];
            sq[captureSquare] = EMPTY;
        } else if (kind != KIND_PAWN) {
            move_maker::FollowTrackedWhitePiece(*this, kind, from, to);
        }
        int king = WhiteKingSquare();
        if (inCheck) {
            if (IsSquareAttackedByBlack(m_whiteKingFile, m_whiteKingRank))
                return false;
        } else if ((enPassant && SliderSeenThrough(sq, king, captureSquare, COLOR_BLACK)) || SliderSeenThrough(sq, king, from, COLOR_BLACK)) {
            return false;
        }
    }

    if (captured) {
        if (!move_maker::RecordWhiteCapture(*this, captured, captureSquare, to))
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

    m_lastMove = made;
    int bk = BlackKingSquare();
    move_maker::TCheckers checkers;
    if (Attacks(sq, to, bk))
        checkers.Add(to);
    if (rookTo >= 0 && Attacks(sq, rookTo, bk))
        checkers.Add(rookTo);
    auto uncovered = [&](int through) {
        int d = g_Direction[bk][through];
        if (d == DIR_NONE)
            return;
        int p = FirstPieceOnRay(sq, bk, d);
        if (p >= 0 && p != to && IsSliderFor(sq[p], COLOR_WHITE, d))
            checkers.Add(p);
    };
    if (enPassant && checkers.m_value == NO_CHECK)
        uncovered(captureSquare);
    uncovered(from);
    m_blackKingChecker = static_cast<int8_t>(checkers.m_value);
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
    TMove m = MakeMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), kind);
    return child.MakeWhiteMoveQuick(m) && child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
}

} // namespace

bool TChessboard::IsMateByMoveSquares(int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateAfter(*this, fromFile + 8 * fromRank, toFile + 8 * toRank, 0);
}

bool TChessboard::IsMateByMove(int from, int to)
{
    return IsMateAfter(*this, from, to, 0);
}

bool TChessboard::IsMateByMoveWithPromotion(int from, int to, uint8_t kind)
{
    return IsMateAfter(*this, from, to, kind);
}

bool TChessboard::IsMateByCastling(int to)
{
    return IsMateAfter(*this, 4, to, 0);
}

namespace {

// A quiet direct check by a rook, bishop or knight tested on the node itself:
// the man moves, the checker is set, Black's escape is asked, and everything
// is put back.  `uncovers` holds the slider bits whose line the vacated
// square may open onto the black king.
bool IsMateInPlace(TChessboard& b, int from, int to, TPieceCode uncovers)
{
    TPieceCode* sq = b.m_squares;
    if (sq[to])
        return IsMateAfter(b, from, to, 0);
    int king = b.WhiteKingSquare();
    int d = g_Direction[king][from];
    if (d != DIR_NONE && !attacker_scan::OnLineThrough(king, from, to) && b.IsPinnedToWhiteKing(from & 7, from >> 3))
        return false;

    TPieceCode piece = sq[from];
    uint8_t* slots = nullptr;
    int slot = -1;
    if (b.m_bWhitePieceSquaresValid) {
        slots = piece == WHITE_ROOK ? b.m_whiteRookSquares : piece == WHITE_BISHOP ? b.m_whiteBishopSquares : b.m_whiteKnightSquares;
        slot = slots[0] == from ? 0 : 1;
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

bool TChessboard::IsMateByRookMove(int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(*this, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_BISHOP);
}

bool TChessboard::IsMateByBishopMove(int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(*this, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_ROOK);
}

bool TChessboard::IsMateByKnightMove(int fromFile, int fromRank, int toFile, int toRank)
{
    return IsMateInPlace(*this, fromFile + 8 * fromRank, toFile + 8 * toRank, KIND_BISHOP | KIND_ROOK);
}
