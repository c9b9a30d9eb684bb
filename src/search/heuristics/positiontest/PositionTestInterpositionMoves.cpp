// Black's interpositions against a line check.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"

uint8_t ListInterpositionMoves(const TChessboard& node, int checker, int king, TMove* out)
{
    const int df = (king & 7) > (checker & 7) ? 1 : (king & 7) < (checker & 7) ? -1 : 0;
    const int dr = (king >> 3) > (checker >> 3) ? 1 : (king >> 3) < (checker >> 3) ? -1 : 0;
    const int step = df + 8 * dr;
    int n = 0;
    for (int g = checker + step; g != king && g >= 0 && g < 64; g += step) {
        TAttackerSquare movers[MAX_ATTACKERS];
        const uint8_t count = node.ListBlackPiecesReachingEmptySquare(g & 7, g >> 3, movers);
        for (uint8_t i = 0; i < count; ++i) {
            const uint8_t from = static_cast<uint8_t>(movers[i].m_file + 8 * movers[i].m_rank);
            if ((g >> 3) == 0 && node.m_squares[from] == BLACK_PAWN) {
                for (const uint8_t kind : {uint8_t{KIND_QUEEN}, uint8_t{KIND_ROOK}, uint8_t{KIND_BISHOP}, uint8_t{KIND_KNIGHT}})
                    out[n++] = PackMove(from, static_cast<uint8_t>(g), kind);
            } else {
                out[n++] = PackMove(from, static_cast<uint8_t>(g));
            }
        }
    }
    return static_cast<uint8_t>(n);
}
