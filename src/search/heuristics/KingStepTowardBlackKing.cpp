#include "search/heuristics/KingStepTowardBlackKing.h"

#include "board/Chessboard.h"
#include "board/predicates/MovesCoveringSquare.h"
#include "board/predicates/PawnScans.h"
#include "search/heuristics/KingRoutes.h"

uint8_t FindWhiteKingStepTowardBlackKing(TChessboard& b)
{
    const int blackKing = b.BlackKingSquare(), whiteKing = b.WhiteKingSquare();
    uint8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        map[s] = 1;
        if (IsWhitePiece(code) && code != WHITE_KING) {
            map[s] = 0;
            continue;
        }
        if (s == blackKing)
            continue;
        if (b.IsSquareAttackedByBlackExceptKing(SquareFile(s), SquareRank(s)) && CanPawnPromoteOnSquare(b, s) == 0) {
            map[s] = 0;
            continue;
        }
        TMove covers[MOVE_LIST_SIZE];
        const uint8_t n = ListAllBlackMovesToCoverSquare(b, SquareFile(s), SquareRank(s), covers);
        for (uint8_t i = 0; i < n; ++i) {
            // A black king step beside the square keeps away from a white
            // king standing there.
            if (covers[i].m_from == blackKing && SquareDistance(covers[i].m_to, s) == 1)
                continue;
            map[s] = 0;
            break;
        }
    }
    uint8_t route[64];
    const int8_t length = FindKingPath(b, whiteKing, blackKing, map, route);
    return length > 0 ? route[1] : 0xFF;
}
