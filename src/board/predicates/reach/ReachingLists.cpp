// The men of one side, the king left out, that can take on a square now:
// pawns from their capturing squares first, then knights and line pieces,
// each line piece only where nothing stands between, and a man pinned
// against its own king only along the line of its pin.

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"

uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListBlackPiecesAttackingSquareDirect(file, rank, out);
}

uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListWhitePiecesAttackingSquareDirect(file, rank, out);
}

uint8_t CountBlackKingFlightsByReach(TChessboard& b)
{
    uint64_t seen = 0;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    for (int f = kf - 1; f <= kf + 1; ++f)
        for (int r = kr - 1; r <= kr + 1; ++r) {
            if (f < 0 || f > 7 || r < 0 || r > 7 || (f == kf && r == kr))
                continue;
            uint8_t reaching[64];
            const uint8_t n = ListWhitePiecesReachingSquareExt(b, f, r, reaching);
            for (uint8_t i = 0; i < n; ++i) {
                const int s = reaching[i] & 63;
                if (PieceKind(b.m_squares[s]) != KIND_PAWN)
                    seen |= uint64_t{1} << s;
            }
        }
    return static_cast<uint8_t>(__builtin_popcountll(seen));
}
