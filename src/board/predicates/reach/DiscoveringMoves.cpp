#include "board/predicates/reach/DiscoveringMoves.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"

namespace {

int Put(TMove* out, int n, int from, int to, int kind = 0)
{
    out[n] = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(kind));
    return n + 1;
}

} // namespace

uint8_t GenerateWhitePawnQueenPromotions(const TChessboard& b, TMove* out, int square)
{
    if (b.m_squares[square] != WHITE_PAWN || SquareRank(square) != 6)
        return 0;
    const int checker = b.m_whiteKingChecker, king = b.WhiteKingSquare();
    int n = 0;
    const int ahead = square + 8;
    if (b.m_squares[ahead] == EMPTY && !attacker_scan::IsPinnedFor<true>(b, square, ahead) &&
        (checker == NO_CHECK || (checker != DOUBLE_CHECK && geometry::IsSquareStrictlyBetween(ahead, checker, king))))
        n = Put(out, n, square, ahead, KIND_QUEEN);
    for (int df : {-1, 1}) {
        const int f = SquareFile(square) + df;
        if (f < 0 || f > 7)
            continue;
        const int t = ahead + df;
        const TPieceCode code = b.m_squares[t];
        if (!IsBlackPiece(code) || code == BLACK_KING || code == MARKED_EMPTY)
            continue;
        if ((checker == NO_CHECK || checker == t) && !attacker_scan::IsPinnedFor<true>(b, square, t))
            n = Put(out, n, square, t, KIND_QUEEN);
    }
    return static_cast<uint8_t>(n);
}
