#include "support/BruteForce.h"

namespace test_support {

namespace {

// The men that attack s, or only the first one found when firstOnly.
uint64_t FindAttackersByMoves(const TChessboard& node, int s, bool byWhite, bool withKing, bool firstOnly)
{
    uint64_t attackers = 0;
    TChessboard scratch = node;
    scratch.m_squares[s] = byWhite ? BLACK_KNIGHT : WHITE_KNIGHT;
    scratch.m_whiteKingChecker = NO_CHECK;
    scratch.m_blackKingChecker = NO_CHECK;
    TMove moves[64];
    for (int p = 0; p < 64; ++p) {
        TPieceCode code = scratch.m_squares[p];
        if (!(code & (byWhite ? COLOR_WHITE : COLOR_BLACK)) || (code & PIECE_MARK))
            continue;
        bool king = (code & KIND_MASK) == KIND_KING;
        if (king && !withKing)
            continue;
        int n = byWhite ? scratch.GenerateWhiteMovesFromSquare(p, moves) : scratch.GenerateBlackMovesFromSquare(p, moves);
        for (int i = 0; i < n; ++i) {
            int from = moves[i].m_from, to = moves[i].m_to;
            bool straightPawn = (code & KIND_MASK) == KIND_PAWN && ((from ^ to) & 7) == 0;
            bool castling = king && ((from & 7) - (to & 7) > 1 || (to & 7) - (from & 7) > 1);
            if (to == s && !straightPawn && !castling) {
                attackers |= uint64_t{1} << p;
                if (firstOnly)
                    return attackers;
                break;
            }
        }
    }
    return attackers;
}

} // namespace

bool AttackedByMoves(const TChessboard& node, int s, bool byWhite, bool withKing)
{
    return FindAttackersByMoves(node, s, byWhite, withKing, true) != 0;
}

uint64_t AttackersByMoves(const TChessboard& node, int s, bool byWhite)
{
    return FindAttackersByMoves(node, s, byWhite, true, false);
}

bool MayRefuseForMaterial(const TChessboard& node)
{
    int black = node.m_nBlackPawns + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens + node.m_nBlackKnights;
    if (black <= 1 && node.m_nWhitePawns + node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nWhiteKnights == 0)
        return true;
    return node.m_nWhitePawns + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && node.m_nWhiteKnights <= 2 &&
           node.m_nBlackPawns + node.m_nBlackBishops + node.m_nBlackKnights <= 1;
}

} // namespace test_support
