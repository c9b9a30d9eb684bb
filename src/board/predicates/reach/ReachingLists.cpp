// The men of one side, the king left out, that can take on a square now:
// pawns from their capturing squares first, then knights and line pieces,
// each line piece only where nothing stands between, and a man pinned
// against its own king only along the line of its pin.

#include "board/predicates/reach/ReachingLists.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/WhiteCaptureTests.h"

uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListBlackPiecesAttackingSquareDirect(file, rank, out);
}

uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListWhitePiecesAttackingSquareDirect(file, rank, out);
}

uint8_t ListWhitePiecesReachingSquareForOrdering(TChessboard& b, int file, int rank, uint8_t* out)
{
    const int t = MakeSquare(file, rank);
    const uint8_t man = b.m_squares[t];
    if (IsWhitePiece(man))
        return 0;
    uint8_t takers[64];
    const uint8_t n = ListWhitePiecesReachingSquareExt(b, file, rank, takers);
    int k = 0;
    // A pawn only takes: onto an empty square it steps from below.
    for (uint8_t i = 0; i < n; ++i)
        if (man != EMPTY || b.m_squares[takers[i]] != WHITE_PAWN)
            out[k++] = takers[i];
    if (man != EMPTY)
        return static_cast<uint8_t>(k);
    if (rank >= 2) {
        int pawns[2];
        const int e = WhiteEnPassantTakers(b, t - 8, pawns);
        for (int i = 0; i < e; ++i)
            out[k++] = static_cast<uint8_t>(pawns[i]);
        const int below = t - 8;
        if (b.m_squares[below] == WHITE_PAWN && !attacker_scan::IsPinnedFor<true>(b, below, t))
            out[k++] = static_cast<uint8_t>(below);
        else if (rank == 3 && b.m_squares[below] == EMPTY && b.m_squares[t - 16] == WHITE_PAWN &&
                 !attacker_scan::IsPinnedFor<true>(b, t - 16, t))
            out[k++] = static_cast<uint8_t>(t - 16);
    }
    return static_cast<uint8_t>(k);
}
