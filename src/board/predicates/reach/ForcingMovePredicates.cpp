#include "board/predicates/reach/ForcingMovePredicates.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"

uint8_t FindWinnableWhitePiece(const TChessboard& node)
{
    const int whiteKing = node.WhiteKingSquare();
    const auto winnable = [&](int s) {
        const int f = s & 7, r = s >> 3;
        const int value = board_scratch::PieceValueOf(node.m_squares[s]);
        uint8_t takers[MAX_ATTACKERS * 2 + 2], defenders[MAX_ATTACKERS * 2 + 2];
        const uint8_t nTakers = node.ListBlackPiecesAttackingSquareExt(f, r, takers);
        const uint8_t nDefenders = node.ListWhitePiecesAttackingSquareExt(f, r, defenders);
        bool bKingOnly = nDefenders > 0;
        for (uint8_t i = 0; i < nDefenders; ++i)
            bKingOnly = bKingOnly && (defenders[i] & 63) == whiteKing;
        // A pinned man may not take, nor may the rear man of a battery at once.
        constexpr uint8_t kCannotTake = TChessboard::ATTACKER_PINNED | TChessboard::ATTACKER_BEHIND;
        int legalTakers = 0;
        for (uint8_t i = 0; i < nTakers; ++i)
            legalTakers += (takers[i] & kCannotTake) == 0;
        const bool bDefended = nDefenders > 0 && !(bKingOnly && legalTakers >= 2);
        for (uint8_t i = 0; i < nTakers; ++i) {
            if (takers[i] & kCannotTake)
                continue;
            const TPieceCode taker = node.m_squares[takers[i] & 63];
            if (taker == BLACK_KING) {
                if (nDefenders == 0)
                    return true;
                continue;
            }
            if (board_scratch::PieceValueOf(taker) < value || !bDefended)
                return true;
        }
        return false;
    };
    for (const int kind : {int{KIND_QUEEN}, int{KIND_ROOK}, -1})
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = node.m_squares[s];
            const bool bKind = kind < 0 ? code == WHITE_BISHOP || code == WHITE_KNIGHT : code == (COLOR_WHITE | kind);
            if (bKind && winnable(s))
                return static_cast<uint8_t>(s);
        }
    return 255;
}

bool HasBlackPawnNearPromotion(const TChessboard& node, int file)
{
    int lowest = -1;
    for (int s = 0; s < 64 && lowest < 0; ++s)
        if (node.m_squares[s] == BLACK_PAWN && (s & 7) != file)
            lowest = s;
    if (lowest < 0 || (lowest >> 3) > 2)
        return false;
    for (const int side : {-1, 1}) {
        const int f = file + side;
        uint8_t found[2];
        if (f >= 0 && f < 8 && node.m_squares[f + 16] == BLACK_PAWN && node.FindBlackPieceReachingSquare(f, 0, found))
            return true;
    }
    return false;
}
