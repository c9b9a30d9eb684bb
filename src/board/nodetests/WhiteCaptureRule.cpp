#include "board/nodetests/WhiteCaptureRule.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

constexpr int kFifthRank = 4;

} // namespace

// The king takes on the square: it stands next to it and Black does not
// attack the square once the king has left its own (so that a line through
// the king's square counts).
bool CanWhiteKingTakeOn(TChessboard& b, int square)
{
    const int king = b.WhiteKingSquare();
    if (!IsNextTo(king, square))
        return false;
    TLiftedMan lifted(b, king);
    return !IsSquareAttackedByBlack(b, SquareFile(square), SquareRank(square));
}

int WhiteEnPassantTakers(TChessboard& b, int square, int* pawns)
{
    const int file = SquareFile(square);
    if (SquareRank(square) != kFifthRank || !b.IsWhiteToMove() || b.m_squares[square] != BLACK_PAWN)
        return 0;
    const TMove& last = b.m_lastMove;
    if (last.m_to != square || last.m_from != square + 16)
        return 0;
    int n = 0;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7 || b.m_squares[square + df] != WHITE_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(square + df), static_cast<uint8_t>(square + 8));
        if (!b.IsWhiteEnPassantIllegal(capture))
            pawns[n++] = square + df;
    }
    return n;
}

bool DoesWhiteTakeOnSquare(TChessboard& b, int square)
{
    const int file = SquareFile(square), rank = SquareRank(square);
    if (CanWhiteKingTakeOn(b, square))
        return true;
    uint8_t attacker;
    if (b.FindWhitePieceAttackingSquare(file, rank, &attacker))
        return true;
    int pawns[2];
    return WhiteEnPassantTakers(b, square, pawns) > 0;
}

bool CanWhiteCaptureWithTwoRemoved(TChessboard& node, int file, int rank, int squareA, int squareB)
{
    const int8_t checker = node.m_whiteKingChecker;
    bool bAnswer;
    {
        // B is put back before A: the node's bytes come back exactly.
        TLiftedMan liftedA(node, squareA);
        TLiftedMan liftedB(node, squareB);
        node.m_whiteKingChecker = NO_CHECK;
        bAnswer = DoesWhiteTakeOnSquare(node, MakeSquare(file, rank));
        node.m_whiteKingChecker = checker;
    }
    return bAnswer;
}
