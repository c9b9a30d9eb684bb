#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

namespace {

// The king's step onto t, when the square is free of Black's attack with the
// king itself off the board (a slider behind the king still covers t).
int PutSafeKingStep(TChessboard& b, int t, TMove* out)
{
    const int king = b.WhiteKingSquare();
    if (!IsAdjacent(king, t))
        return 0;
    const TPieceCode code = b.m_squares[king];
    b.m_squares[king] = EMPTY;
    const bool bAttacked = IsSquareAttackedByBlack(b, t & 7, t >> 3);
    b.m_squares[king] = code;
    if (bAttacked)
        return 0;
    Put(out, king, t);
    return 1;
}

// The white pawns beside the black pawn on t - 8 that take it en passant
// onto t, when it has just made its double step.  The whole capture is
// judged, so a line opened through the taken pawn's square counts as well
// as a pin of the capturing pawn.
int PutEnPassantCaptures(TChessboard& b, int t, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    if ((t >> 3) != 5 || sq[t] != EMPTY || sq[t - 8] != BLACK_PAWN || !b.m_pParent || !IsLastMoveFromTo(b, t + 8, t - 8))
        return 0;
    int n = 0;
    const int tf = t & 7;
    for (int from : {t - 9, t - 7}) {
        if ((from == t - 9 && tf == 0) || (from == t - 7 && tf == 7) || sq[from] != WHITE_PAWN)
            continue;
        TMove m{};
        Put(&m, from, t);
        if (!b.IsWhiteEnPassantIllegal(m))
            Put(out + n++, from, t);
    }
    return n;
}

} // namespace

uint8_t TChessboard::GenerateLegalWhiteMovesToSquare(int t, TMove* out)
{
    const TPieceCode* sq = m_squares;
    const int king = WhiteKingSquare();
    const int checker = m_whiteKingChecker;
    int n = 0;
    // In check a move that neither takes the checker nor steps between can
    // only be the king's; or the en passant capture of a checking pawn.
    if (checker != NO_CHECK && checker != t && (checker == DOUBLE_CHECK || !IsSquareStrictlyBetween(t, king, checker))) {
        if (checker == t - 8)
            n += PutEnPassantCaptures(*this, t, out);
        n += PutSafeKingStep(*this, t, out + n);
        return static_cast<uint8_t>(n);
    }
    auto free = [&](int from) { return !attacker_scan::IsPinnedFor<true>(*this, from, t); };

    if (m_nWhiteKnights) {
        const TKnightJumps& jumps = g_KnightJumps[t];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int from = t + jumps.m_offsets[i];
            if (sq[from] == WHITE_KNIGHT && free(from))
                Put(out + n++, from, t);
        }
    }

    if (m_bWhitePieceSquaresValid) {
        auto slide = [&](int from, TPieceCode code, uint8_t lines) {
            if (sq[from] == code && SlidesTo(sq, from, t, lines) && free(from))
                Put(out + n++, from, t);
        };
        if (m_nWhiteQueens)
            slide(m_whiteQueenSquare, WHITE_QUEEN, KIND_QUEEN);
        for (int i = 0; i < m_nWhiteBishops && i < 2; ++i)
            slide(m_whiteBishopSquares[i], WHITE_BISHOP, KIND_BISHOP);
        for (int i = 0; i < m_nWhiteRooks && i < 2; ++i)
            slide(m_whiteRookSquares[i], WHITE_ROOK, KIND_ROOK);
    } else {
        auto walk = [&](std::initializer_list<int> directions, TPieceCode kind) {
            for (int d : directions) {
                const int p = FirstPieceOnRay(sq, t, d);
                if (p >= 0 && (sq[p] == kind || sq[p] == WHITE_QUEEN) && free(p))
                    Put(out + n++, p, t);
            }
        };
        if (m_nWhiteBishops + m_nWhiteQueens)
            walk({DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}, WHITE_BISHOP);
        if (m_nWhiteRooks + m_nWhiteQueens)
            walk({DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP}, WHITE_ROOK);
    }

    if (t >= 16 && m_nWhitePawns) {
        const int tf = t & 7, tr = t >> 3;
        auto putPawn = [&](int from) { n += tr == 7 ? PutPromotions(out + n, from, t) : (Put(out + n, from, t), 1); };
        if (sq[t] & COLOR_BLACK) {
            for (int from : {t - 9, t - 7})
                if (!((from == t - 9 && tf == 0) || (from == t - 7 && tf == 7)) && sq[from] == WHITE_PAWN && free(from))
                    putPawn(from);
        } else if (sq[t - 8] == WHITE_PAWN) {
            if (free(t - 8))
                putPawn(t - 8);
        } else if (tr == 3 && sq[t - 8] == EMPTY && sq[t - 16] == WHITE_PAWN && free(t - 16)) {
            Put(out + n++, t - 16, t);
        } else {
            n += PutEnPassantCaptures(*this, t, out + n);
        }
    }

    n += PutSafeKingStep(*this, t, out + n);
    return static_cast<uint8_t>(n);
}
