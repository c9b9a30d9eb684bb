// Whether Black can bring a man onto a square without being mated in one.

#include "search/heuristics/common/BlackAnswerOnSquare.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/short/ShortSolvers.h"

namespace {

// Black to move: the first unpinned black man (not the king) that attacks
// the square goes there without being mated in one, or with a move after
// which White can no longer force mate.
bool CanBlackManAnswerOnSquare(TChessboard& b, int f, int r)
{
    uint8_t from;
    if (!b.FindBlackPieceAttackingSquare(f, r, &from))
        return false;
    const int target = f + 8 * r;
    TMove moves[32];
    const uint8_t n = b.GenerateBlackMovesFromSquare(from & 63, moves);
    for (int i = 0; i < n; ++i) {
        if (moves[i].m_to != target)
            continue;
        // With no ply left the move would fall past the horizon, where the
        // ply count would wrap and White would be asked to mate with plies
        // it does not have: the man's move onto the square stands.  It is
        // unpinned and Black is not in check, so its move is legal.
        if (b.m_shPliesLeft == 0)
            return true;
        TChessboard& child = CopyToChildSlot(b);
        TMove m = moves[i];
        const uint8_t made = child.MakeBlackMove(m, false);
        if (made == 255 || (made == 1 && !FindMateInOne(child)))
            return true;
    }
    return false;
}

} // namespace

bool CanBlackAnswerOnSquare(TChessboard& node, int file, int rank)
{
    if (!node.IsWhiteToMove())
        return CanBlackManAnswerOnSquare(node, file, rank);
    if (node.m_whiteKingChecker != NO_CHECK) {
        uint8_t from;
        return node.FindBlackPieceAttackingSquare(file, rank, &from);
    }
    // White passes, and Black answers in the position after the pass.
    TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
    return CanBlackManAnswerOnSquare(passed, file, rank);
}
