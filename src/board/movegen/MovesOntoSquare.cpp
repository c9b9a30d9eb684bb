#include "board/movegen/MovesOntoSquare.h"

#include <initializer_list>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

namespace {

// One side's moves onto the square t, pseudo-legal: in check, when t neither
// holds the checker nor lies between it and the king, only the king's step;
// otherwise knights, the line pieces, pawns (promotions as queen, rook,
// bishop, knight; en passant onto the square behind the pawn that has just
// stepped twice), the king last.  White reads its tracked piece squares when
// they are valid (queen, bishops, rooks), the rays of t otherwise.
template <bool kWhite>
uint8_t GenerateMovesOntoSquareOf(const TChessboard& b, int t, TMove* out)
{
    const TPieceCode* sq = b.m_squares;
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    const TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK, enemy = kWhite ? COLOR_BLACK : COLOR_WHITE;
    const TPieceCode knight = own | KIND_KNIGHT, bishop = own | KIND_BISHOP, rook = own | KIND_ROOK;
    const TPieceCode queen = own | KIND_QUEEN, pawn = own | KIND_PAWN, enemyPawn = enemy | KIND_PAWN;
    int n = 0;
    auto putKing = [&] {
        if (IsAdjacent(king, t))
            Put(out + n++, king, t);
        return static_cast<uint8_t>(n);
    };
    if (checker != NO_CHECK && checker != t && (checker == DOUBLE_CHECK || !IsSquareStrictlyBetween(t, king, checker)))
        return putKing();

    if (kWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        const TKnightJumps& jumps = g_KnightJumps[t];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (sq[t + jumps.m_offsets[i]] == knight)
                Put(out + n++, t + jumps.m_offsets[i], t);
    }

    bool bTracked = false;
    if constexpr (kWhite) {
        bTracked = b.m_bWhitePieceSquaresValid;
        if (bTracked) {
            if (b.m_nWhiteQueens && sq[b.m_whiteQueenSquare] == WHITE_QUEEN && SlidesTo(sq, b.m_whiteQueenSquare, t, KIND_QUEEN))
                Put(out + n++, b.m_whiteQueenSquare, t);
            for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
                if (SlidesTo(sq, b.m_whiteBishopSquares[i], t, KIND_BISHOP))
                    Put(out + n++, b.m_whiteBishopSquares[i], t);
            for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
                if (SlidesTo(sq, b.m_whiteRookSquares[i], t, KIND_ROOK))
                    Put(out + n++, b.m_whiteRookSquares[i], t);
        }
    }
    if (!bTracked) {
        const int queens = kWhite ? b.m_nWhiteQueens : b.m_nBlackQueens;
        auto walk = [&](std::initializer_list<int> directions, TPieceCode slider) {
            for (int d : directions) {
                const int p = FirstPieceOnRay(sq, t, d);
                if (p >= 0 && (sq[p] == slider || sq[p] == queen))
                    Put(out + n++, p, t);
            }
        };
        if ((kWhite ? b.m_nWhiteBishops : b.m_nBlackBishops) + queens)
            walk({DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}, bishop);
        if ((kWhite ? b.m_nWhiteRooks : b.m_nBlackRooks) + queens)
            walk({DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP}, rook);
    }

    // Ranks as the side sees them: 0 its first, 7 the promotion rank.
    const int tf = t & 7, tr = kWhite ? t >> 3 : 7 - (t >> 3);
    const int back = kWhite ? -8 : 8; // one step towards the side's first rank
    if (tr >= 2 && (kWhite ? b.m_nWhitePawns : b.m_nBlackPawns)) {
        auto putPawn = [&](int from) { n += tr == 7 ? PutPromotions(out + n, from, t) : (Put(out + n, from, t), 1); };
        if (sq[t] == EMPTY) {
            if (sq[t + back] == pawn) {
                putPawn(t + back);
            } else if (tr == 3 && sq[t + back] == EMPTY && sq[t + 2 * back] == pawn) {
                Put(out + n++, t + 2 * back, t);
            } else if (tr == 5 && sq[t + back] == enemyPawn && IsLastMoveFromTo(b, t - back, t + back)) {
                if (tf > 0 && sq[t + back - 1] == pawn)
                    Put(out + n++, t + back - 1, t);
                if (tf < 7 && sq[t + back + 1] == pawn)
                    Put(out + n++, t + back + 1, t);
            }
        } else if (sq[t] & enemy) {
            if (tf > 0 && sq[t + back - 1] == pawn)
                putPawn(t + back - 1);
            if (tf < 7 && sq[t + back + 1] == pawn)
                putPawn(t + back + 1);
        }
    }
    return putKing();
}

} // namespace

uint8_t GenerateWhiteMovesOntoSquare(const TChessboard& node, int t, TMove* out)
{ return GenerateMovesOntoSquareOf<true>(node, t, out); }

uint8_t GenerateBlackMovesToSquare(const TChessboard& node, int t, TMove* out)
{ return GenerateMovesOntoSquareOf<false>(node, t, out); }

// White's moves that end on the square, or take en passant the black pawn
// standing there after its double step; pseudo-legal, the maker judges.
uint8_t GenerateWhiteMovesToSquare(const TChessboard& node, int square, TMove* out)
{
    // Out of check the pawns would only answer the check; castling comes from
    // the node itself, whose generator tests the check.
    TChessboard scratch = node;
    scratch.m_whiteKingChecker = NO_CHECK;
    const bool bPassedPawn = square < 56 && node.m_squares[square] == BLACK_PAWN;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & COLOR_WHITE))
            continue;
        TMove own[64];
        const int k = code == WHITE_KING ? node.GenerateWhiteMovesFromSquare(s, own) : scratch.GenerateWhiteMovesFromSquare(s, own);
        for (int i = 0; i < k; ++i) {
            const int to = own[i].m_to;
            const bool bEnPassant = code == WHITE_PAWN && ((s ^ to) & 7) && node.m_squares[to] == EMPTY;
            if (to == square || (bPassedPawn && bEnPassant && to == square + 8))
                out[n++] = own[i];
        }
    }
    return static_cast<uint8_t>(n);
}
