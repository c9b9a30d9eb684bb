// Material values, the thin-force test and three small patterns of reply
// ordering and the position tests.

#include "board/predicates/figures/StaticPatterns.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/MaterialValue.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"

TMaterialCount CountPiecesByColorAndKind(const TChessboard& b)
{
    TMaterialCount count;
    for (TPieceCode code : b.m_squares) {
        const int kind = code & KIND_MASK;
        if (code == EMPTY || kind == 0)
            continue;
        const bool white = (code & COLOR_WHITE) != 0;
        if (kind == KIND_PAWN) {
            ++count.m_nPawns;
            count.m_nWhitePawns = static_cast<uint8_t>(count.m_nWhitePawns + white);
        } else {
            ++count.m_nPieces;
            count.m_nWhitePieces = static_cast<uint8_t>(count.m_nWhitePieces + white);
        }
    }
    return count;
}

uint8_t WhiteMaterialValue(const TChessboard& b)
{
    return static_cast<uint8_t>(material::WhiteOfficerValue(b));
}

uint8_t BlackMaterialValue(const TChessboard& b)
{
    return static_cast<uint8_t>(material::BlackOfficerValue(b));
}

bool IsWhiteForceLimited(const TChessboard& b)
{
    const int officers = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    const bool bNoPawns = b.m_nWhitePawns + b.m_nBlackPawns == 0;
    if (officers <= 1)
        return true;
    if (officers == 2)
        return b.m_nWhiteBishops == 2 || bNoPawns;
    const bool bNoHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks == 0;
    if (bNoHeavy && b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights >= 3) {
        if (CountBlackPiecesNearBlackKing(b) <= 3 && CountWhitePawnsNearBlackKing(b) <= 2)
            return true;
    }
    return bNoPawns && b.m_nBlackBishops + b.m_nBlackKnights == 0 && bNoHeavy && officers <= 3;
}

bool AreSquaresOnDiagonal(int s, uint16_t w)
{
    const int da = static_cast<int8_t>(s - (w & 0xFF)), db = static_cast<int8_t>(s - (w >> 8));
    return (da % 9 == 0 && db % 9 == 0) || (da % 7 == 0 && db % 7 == 0);
}

bool IsQueenAndPawnSeventhRankWin(const TChessboard& b)
{
    auto pattern = [&](int king, int queen, int pawn, int above, int escort) {
        return b.BlackKingSquare() == king && b.m_squares[queen] == WHITE_QUEEN && b.m_squares[pawn] == WHITE_PAWN &&
               b.m_squares[above] == EMPTY && SquareDistance(b.WhiteKingSquare(), escort) <= 2 &&
               !IsSquareAttackedByBlackExceptKing(b, queen & 7, queen >> 3) && !IsSquareAttackedByBlackExceptKing(b, pawn & 7, pawn >> 3);
    };
    return pattern(55, 53, 54, 62, 46) || pattern(48, 50, 49, 57, 41);
}

bool HasBlackQueenCheckedRepeatedly(const TChessboard& b)
{
    if (b.m_whiteKingChecker == NO_CHECK)
        return false;
    const TChessboard* x = &b;
    for (int step = 0; step < 3; ++step) {
        if (!x->m_pParent || x->m_squares[x->m_lastMove.m_to] != BLACK_QUEEN)
            return false;
        const TChessboard* g = x->m_pParent->m_pParent;
        if (!g || !g->m_pParent)
            return false;
        if (g->m_whiteKingChecker != DOUBLE_CHECK && g->m_whiteKingChecker != x->m_lastMove.m_from)
            return false;
        x = g;
    }
    return true;
}

void UpdateWrongBishopFlag(TChessboard& b)
{
    using namespace endgame_material;
    const bool bWrong = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteKnights == 0 && b.m_nWhitePawns && b.m_nWhiteBishops &&
                        AreWhiteBishopsOfOneColor(b) && AreWhitePawnsOnOneRookFile(b) &&
                        FirstWhiteBishopColor(b) != PromotionSquareColor(FirstSquareHolding(b, WHITE_PAWN));
    if (bWrong)
        b.m_kingFlags |= KF_WRONG_BISHOP;
    else
        b.m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
}
