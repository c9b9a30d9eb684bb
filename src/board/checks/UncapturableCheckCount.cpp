#include "board/checks/UncapturableCheckCount.h"

#include "board/movegen/BoardScratch.h"
#include "board/checks/MovingPieceCapture.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::IsLineClear;
using geometry::kDirStep;
using geometry::SliderBit;

// A one-step king move that opens a white line piece's line onto the black
// king.
bool KingStepUncoversCheck(const TChessboard& node, const TMove& move)
{
    const int bk = node.BlackKingSquare();
    const int d = g_Direction[bk][move.m_from];
    if (d == DIR_NONE || !IsLineClear(node.m_squares, bk, move.m_from) || g_Direction[bk][move.m_to] == d)
        return false;
    const int step = kDirStep[d];
    int sq = move.m_from;
    for (;;) {
        const int next = sq + step;
        if (next < 0 || next > 63 || SquareDistance(sq, next) != 1)
            return false;
        sq = next;
        const TPieceCode code = node.m_squares[sq];
        if (code != EMPTY)
            return IsWhitePiece(code) && (code & SliderBit(d)) && PieceKind(code) != KIND_KING;
    }
}

bool IsWhiteKingStep(const TChessboard& node, const TMove& move)
{
    return node.m_squares[move.m_from] == WHITE_KING && SquareDistance(move.m_from, move.m_to) == 1;
}

uint8_t CountUncapturableWhiteChecks(TChessboard& node)
{
    if (!node.IsWhiteToMove()) {
        // No pass is possible in check (asking after one would ask this node
        // again), nor without a next slot to make it on.
        if (node.m_blackKingChecker != NO_CHECK || !node.m_pContext || node.m_shPliesLeft == 0)
            return 0;
        return CountUncapturableWhiteChecks(board_scratch::MakePassChild(node, node.BlackKingSquare()));
    }
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalWhiteMoves(node, checks, GenerateWhiteCheckingMoves(node, checks));
    uint8_t count = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& m = checks[i];
        if (IsWhiteKingStep(node, m) && !KingStepUncoversCheck(node, m))
            continue;
        if (!CanBlackCaptureMovingPiece(node, SquareFile(m.m_to), SquareRank(m.m_to), m.m_from))
            ++count;
    }
    return count;
}
