#include "search/heuristics/common/KeyFigureFilter.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"

namespace {

// The walk from the square next to the black king towards the figure, on to
// the board's edge: a black man of the masking kinds first (others end it,
// white men are passed over), then the first target piece.
uint8_t WalkPastMask(const TChessboard& node, int df, int dr, TPieceCode maskA, TPieceCode maskB, TPieceCode target)
{
    bool bMasked = false;
    for (int f = node.m_blackKingFile + df, r = node.m_blackKingRank + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += df, r += dr) {
        const TPieceCode code = node.m_squares[MakeSquare(f, r)];
        if (code == EMPTY)
            continue;
        if (!bMasked) {
            if (code == maskA || code == maskB)
                bMasked = true;
            else if (IsBlackPiece(code))
                return 255;
        } else if (code == target) {
            return static_cast<uint8_t>(MakeSquare(f, r));
        }
    }
    return 255;
}

} // namespace

TKeyLinePiece FindKeyLinePiece(TChessboard& node)
{
    TKeyLinePiece out;
    if (!node.m_pContext)
        return out;
    const TKeyFigureRecord& record = SolveStateOf(node).m_keyFigure;
    const int k = record.m_sqKey;
    if (k > 63)
        return out;
    const bool bRook = record.m_bRook != 0;
    const int F = node.m_blackKingFile, R = node.m_blackKingRank;
    const int dx = SquareFile(k) - F, dy = SquareRank(k) - R;
    if (dx == 0 && dy == 0)
        return out;
    if (bRook && (dx == 0 || dy == 0)) {
        out.m_square = WalkPastMask(node, Sign(dx), Sign(dy), BLACK_KNIGHT, BLACK_BISHOP, WHITE_ROOK);
        return out;
    }
    if (!bRook && (dx == dy || dx == -dy)) {
        out.m_square = WalkPastMask(node, Sign(dx), Sign(dy), BLACK_ROOK, BLACK_KNIGHT, WHITE_BISHOP);
        return out;
    }
    // A rook whose rank or file the black king has just stepped off, while
    // White still has a line of moves against the king.
    const TChessboard* parent = node.m_pParent;
    if (bRook && dx != 0 && dy != 0 && node.m_squares[k] == WHITE_ROOK && parent &&
        node.m_squares[node.m_lastMove.m_to] == BLACK_KING &&
        (parent->m_blackKingFile == SquareFile(k) || parent->m_blackKingRank == SquareRank(k))) {
        TMove buffer[MOVE_LIST_SIZE];
        if (node.m_pContext->CountMoveSequences(node, buffer) != 0) {
            out.m_square = static_cast<uint8_t>(k);
            out.m_bFromKingStep = 1;
        }
    }
    return out;
}

bool DoesMoveLeaveKeyFigureLine(const TChessboard& node, int square, const TMove& move)
{
    if (!node.m_pContext || move.m_from != square)
        return false;
    const bool bRook = SolveStateOf(node).m_keyFigure.m_bRook != 0;
    const int dx = node.m_blackKingFile - SquareFile(square), dy = node.m_blackKingRank - SquareRank(square);
    if (bRook ? (dx != 0 && dy != 0) : (dx != dy && dx != -dy))
        return false;
    const int mf = SquareFile(move.m_to) - SquareFile(square), mr = SquareRank(move.m_to) - SquareRank(square);
    const bool bLeaves = (dx == 0 && mf != 0) || (dy == 0 && mr != 0) || Sign(mr) * Sign(dx) != Sign(mf) * Sign(dy);
    // A second line piece of the kind on the ray beyond the king keeps the line.
    return bLeaves && !HasWhiteBatteryOnKingRay(node, -Sign(dx), -Sign(dy));
}
