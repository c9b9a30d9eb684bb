#include "board/predicates/reach/WhiteMenTakingOnSquare.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/WhiteCaptureTests.h"

uint8_t CanBlackPieceDefendSquareExt(TChessboard& node, int file, int rank, uint8_t* out)
{
    const int square = MakeSquare(file, rank);
    const int king = node.WhiteKingSquare();
    const int8_t checker = node.m_whiteKingChecker;
    // A capture elsewhere leaves the checker where it is: only the king,
    // stepping out of the check onto a square Black does not hold, may take.
    if (checker != NO_CHECK && checker != square) {
        if (!CanWhiteKingTakeOn(node, square))
            return 0;
        out[0] = static_cast<uint8_t>(king);
        return 1;
    }
    uint8_t listed[MAX_ATTACKERS * 2];
    const uint8_t nListed = node.ListWhitePiecesAbleToCapture(file, rank, listed);
    uint8_t n = 0;
    for (uint8_t i = 0; i < nListed; ++i) {
        const int from = listed[i] & 63;
        // The capture list names the king beside the square whether or not
        // Black holds it; a king taking a defended man would stand in check.
        if (from == king && !CanWhiteKingTakeOn(node, square))
            continue;
        out[n++] = static_cast<uint8_t>(from);
    }
    int pawns[2];
    for (int i = 0, k = WhiteEnPassantTakers(node, square, pawns); i < k; ++i)
        out[n++] = static_cast<uint8_t>(pawns[i]);
    return n;
}
