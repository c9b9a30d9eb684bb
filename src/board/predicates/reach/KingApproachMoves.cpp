#include "board/predicates/reach/KingApproachMoves.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/KingZoneBearing.h"

using namespace geometry;

namespace {

bool IsSameMove(const TMove& a, const TMove& b)
{
    return a.m_from == b.m_from && a.m_to == b.m_to && ((a.m_flags ^ b.m_flags) & 0x1F) == 0;
}

} // namespace

uint8_t AddWhiteKingApproachMoves(const TChessboard& b, TMove* moves, uint8_t n)
{
    TMove king[16];
    const uint8_t k = b.GenerateWhiteKingMoves(b.m_whiteKingFile, b.m_whiteKingRank, king);
    const int blackKing = b.BlackKingSquare();
    uint8_t count = n;
    for (uint8_t i = 0; i < k; ++i) {
        if (SquareDistance(king[i].m_to, blackKing) != 2)
            continue;
        bool bListed = false;
        for (uint8_t j = 0; j < n && !bListed; ++j)
            bListed = IsSameMove(moves[j], king[i]);
        if (!bListed && count < MOVE_LIST_SIZE)
            moves[count++] = king[i];
    }
    return count;
}

uint8_t KeepMovesOfOfficersNearBlackKing(const TChessboard& b, TMove* moves, uint8_t n)
{
    uint8_t count = n;
    for (int i = n - 1; i >= 0; --i) {
        const TPieceCode code = b.m_squares[moves[i].m_from];
        const int kind = PieceKind(code);
        if (code == EMPTY || kind == KIND_KING || kind == KIND_PAWN || !DoesWhitePieceBearOnBlackKingZone(b, moves[i].m_from)) {
            for (int j = i; j + 1 < count; ++j)
                moves[j] = moves[j + 1];
            --count;
        }
    }
    return count;
}

uint8_t KeepCapturesOfBlackKingDefenders(const TChessboard& b, TMove* moves, uint8_t n)
{
    uint8_t count = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        // The bearing rule reads only the kind of the man on the square.
        if (IsBlackOfficer(b.m_squares[to]) && DoesWhitePieceBearOnBlackKingZone(b, to))
            moves[count++] = moves[i];
    }
    return count;
}
