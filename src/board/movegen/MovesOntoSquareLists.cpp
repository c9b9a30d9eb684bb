#include "board/movegen/MovesOntoSquareLists.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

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

uint8_t ListBlackMovesOntoSquare(const TChessboard& node, int t, TMove* out)
{ return ListMovesOntoSquare<false>(node, t, out); }
uint8_t ListWhiteMovesOntoSquare(const TChessboard& node, int t, TMove* out)
{ return ListMovesOntoSquare<true>(node, t, out); }
