#include "board/movegen/SquareOccupation.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/movegen/AttackTests.h"

uint8_t TChessboard::GenerateWhiteCapturesOnSquare(int square, TMove* out)
{
    const int wk = WhiteKingSquare();
    if (m_whiteKingChecker != NO_CHECK && m_whiteKingChecker != square) {
        if (SquareDistance(wk, square) != 1)
            return 0;
        board_scratch::TSquareOverride lifted(*this, wk, EMPTY);
        if (IsSquareAttackedByBlack(*this, square & 7, square >> 3))
            return 0;
        out[0] = PackMove(static_cast<uint8_t>(wk), static_cast<uint8_t>(square));
        return 1;
    }
    uint8_t men[32];
    const uint8_t n = ListWhitePiecesAbleToCapture(square & 7, square >> 3, men);
    uint8_t written = 0;
    for (uint8_t i = 0; i < n && written < 16; ++i) {
        const uint8_t from = men[i] & 63;
        const bool bPromotion = m_squares[from] == WHITE_PAWN && square >= 56;
        out[written++] = PackMove(from, static_cast<uint8_t>(square), bPromotion ? KIND_KNIGHT : 0);
    }
    return written;
}

bool CanWhiteOccupySquareSafely(TChessboard& node, int tf, int tr)
{
    const int t = tf + 8 * tr, wk = node.WhiteKingSquare();
    if (SquareDistance(wk, t) <= 1) {
        board_scratch::TSquareOverride lifted(node, wk, EMPTY);
        if (!IsSquareAttackedByBlack(node, tf, tr))
            return true;
    }
    if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != t)
        return false;

    uint8_t candidates[40];
    uint8_t n = node.ListWhitePiecesAttackingSquareDirect(tf, tr, candidates);
    // A black pawn that has just double-stepped may be taken en passant.
    n += ListWhiteEnPassantTakers(node, t, TEnPassantTest::Legal, candidates + n);
    // The en-passant candidates, decided at once or dropped.
    const int arrival = t + 8;
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const int e = candidates[i];
        if (!(node.m_squares[e] == WHITE_PAWN && (e >> 3) == tr)) {
            candidates[kept++] = static_cast<uint8_t>(e);
            continue;
        }
        const TMove capture = PackMove(static_cast<uint8_t>(e), static_cast<uint8_t>(arrival));
        if (node.IsWhiteEnPassantIllegal(capture))
            continue;
        const bool bDiscovers = node.DoesWhiteEnPassantDiscoverCheck(capture);
        board_scratch::TSquareOverride pawn(node, e, EMPTY);
        if (!bDiscovers) {
            board_scratch::TSquareOverride taken(node, t, EMPTY);
            uint8_t found[2];
            if (node.FindBlackPieceAttackingSquare(arrival & 7, arrival >> 3, found))
                continue;
        }
        const int bk = node.BlackKingSquare();
        if (SquareDistance(bk, arrival) != 1)
            return true;
        board_scratch::TSquareOverride king(node, bk, EMPTY);
        board_scratch::TSquareOverride taken(node, t, EMPTY);
        if (IsSquareCoveredByWhite(node, arrival & 7, arrival >> 3))
            return true;
    }
    n = kept;
    for (uint8_t i = 0; i < n; ++i) {
        const int e = candidates[i];
        bool bDiscovered;
        if (node.m_squares[e] == WHITE_PAWN && (e & 7) != tf && node.m_squares[t] == EMPTY)
            bDiscovered = node.DoesWhiteEnPassantDiscoverCheck(PackMove(static_cast<uint8_t>(e), static_cast<uint8_t>(t)));
        else
            bDiscovered = board_scratch::DoesMoveUncover(node.m_squares, node.BlackKingSquare(), e, t, COLOR_WHITE);
        if (!bDiscovered) {
            board_scratch::TLiftedMan lifted(node, e);
            uint8_t found[2];
            if (node.FindBlackPieceAttackingSquare(tf, tr, found))
                continue;
        }
        if (n != 1 || SquareDistance(node.BlackKingSquare(), t) != 1)
            return true;
        uint8_t men[40];
        if (node.ListWhitePiecesAttackingSquareExt(tf, tr, men) > 1)
            return true;
    }
    return false;
}
