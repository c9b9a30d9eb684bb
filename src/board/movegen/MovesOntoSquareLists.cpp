#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

uint8_t TChessboard::GenerateBlackMovesToSquare(int t, TMove* out) const
{
    const TPieceCode* sq = m_squares;
    const int king = BlackKingSquare();
    const int checker = m_blackKingChecker;
    int n = 0;
    auto putKing = [&] {
        if (IsAdjacent(king, t))
            Put(out + n++, king, t);
        return static_cast<uint8_t>(n);
    };
    if (checker != NO_CHECK && checker != t && (checker == DOUBLE_CHECK || !IsSquareStrictlyBetween(t, king, checker)))
        return putKing();

    if (m_nBlackKnights) {
        const TKnightJumps& jumps = g_KnightJumps[t];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (sq[t + jumps.m_offsets[i]] == BLACK_KNIGHT)
                Put(out + n++, t + jumps.m_offsets[i], t);
    }
    auto walk = [&](std::initializer_list<int> directions, TPieceCode kind) {
        for (int d : directions) {
            const int p = FirstPieceOnRay(sq, t, d);
            if (p >= 0 && (sq[p] == kind || sq[p] == BLACK_QUEEN))
                Put(out + n++, p, t);
        }
    };
    if (m_nBlackBishops + m_nBlackQueens)
        walk({DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}, BLACK_BISHOP);
    if (m_nBlackRooks + m_nBlackQueens)
        walk({DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP}, BLACK_ROOK);

    const int tf = t & 7, tr = t >> 3;
    if (m_nBlackPawns && tr <= 5) {
        auto putPawn = [&](int from) { n += tr == 0 ? PutPromotions(out + n, from, t) : (Put(out + n, from, t), 1); };
        if (sq[t] == EMPTY) {
            if (sq[t + 8] == BLACK_PAWN) {
                putPawn(t + 8);
            } else if (tr == 4 && sq[t + 8] == EMPTY && sq[t + 16] == BLACK_PAWN) {
                Put(out + n++, t + 16, t);
            } else if (tr == 2 && sq[t + 8] == WHITE_PAWN && m_pParent && IsLastMoveFromTo(t - 8, t + 8)) {
                if (tf > 0 && sq[t + 7] == BLACK_PAWN)
                    Put(out + n++, t + 7, t);
                if (tf < 7 && sq[t + 9] == BLACK_PAWN)
                    Put(out + n++, t + 9, t);
            }
        } else if (sq[t] & COLOR_WHITE) {
            if (tf > 0 && sq[t + 7] == BLACK_PAWN)
                putPawn(t + 7);
            if (tf < 7 && sq[t + 9] == BLACK_PAWN)
                putPawn(t + 9);
        }
    }
    return putKing();
}

namespace {

// The capturing men come from the attacker scan without king, pinned men and
// batteries; a pawn reaching the last rank is written as a knight promotion,
// the one the callers' exchange sequences try.
template <bool kWhite>
uint8_t ListMovesOntoSquare(const TChessboard& b, int t, TMove* out)
{
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    if (checker != NO_CHECK && checker != t)
        return 0;
    uint8_t men[32];
    const int k = kWhite ? b.ListWhitePiecesAttackingSquareDirect(t & 7, t >> 3, men)
                         : b.ListBlackPiecesAttackingSquareDirect(t & 7, t >> 3, men);
    const TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    const int lastRank = kWhite ? 7 : 0;
    for (int i = 0; i < k; ++i)
        Put(out + i, men[i], t, b.m_squares[men[i]] == pawn && (t >> 3) == lastRank ? KIND_KNIGHT : 0);
    return static_cast<uint8_t>(k);
}

} // namespace

uint8_t TChessboard::ListBlackMovesOntoSquare(int t, TMove* out) const { return ListMovesOntoSquare<false>(*this, t, out); }
uint8_t TChessboard::ListWhiteMovesOntoSquare(int t, TMove* out) const { return ListMovesOntoSquare<true>(*this, t, out); }
