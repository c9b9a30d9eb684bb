// The SH_REDUCTIONTOGLOBREGPOS / SH_ZUGZWANGTRIANGLES block of the position
// test: with little material left and a long way to go, the endgame tables
// judge the position once the black pawns White wins are gone.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"

bool HasBlackPawnNextToBlackKing(const TChessboard& node)
{
    for (int r = node.m_blackKingRank + 1; r >= node.m_blackKingRank - 1; --r)
        for (int f = node.m_blackKingFile - 1; f <= node.m_blackKingFile + 1; ++f)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && PieceKind(node.m_squares[f + 8 * r]) == KIND_PAWN &&
                IsBlackPiece(node.m_squares[f + 8 * r]))
                return true;
    return false;
}

int8_t TestReductionBlock(TChessboard& node, TMove*, bool&)
{
    if (node.m_nBlackPawns > 3 || endgame_material::WhiteOfficers(node) + endgame_material::BlackOfficers(node) > 4 ||
        node.m_nWhiteKnights > 1 || HasBlackPawnNextToBlackKing(node))
        return PT_CONTINUE;
    // The table probe strips the node: it works on the node itself, which is
    // put back whole afterwards.
    const TChessboard saved = node;
    const bool bNoMate = IsReducedPositionNoMateInTables(node);
    node = saved;
    return bNoMate ? PT_REJECTED : PT_CONTINUE;
}
