#include "board/predicates/UncapturableCheck.h"

#include "board/BoardScratch.h"
#include "board/CheckingMoveScan.h"
#include "board/Chessboard.h"

namespace {

using board_scratch::IsNextTo;

// White covers the square once the black king has left its own.
bool IsCoveredWithBlackKingLifted(TChessboard& b, int square)
{
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return b.IsSquareCoveredByWhite(SquareFile(square), SquareRank(square));
}

// A white pawn's double step to t may be taken en passant by a black pawn
// beside it without exposing the black king.
bool CanBlackTakeDoubleStepEnPassant(TChessboard& b, const TMove& move)
{
    const int t = move.m_to;
    if (b.m_squares[t] != WHITE_PAWN || move.m_from + 16 != t || SquareRank(t) != 3)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(t) + df;
        if (f < 0 || f > 7 || b.m_squares[t + df] != BLACK_PAWN)
            continue;
        if (!b.IsBlackEnPassantIllegal(MakeMove(static_cast<uint8_t>(t + df), static_cast<uint8_t>(t - 8))))
            return true;
    }
    return false;
}

// The candidate, made on the scratch ply, checks and leaves its checking
// man standing.
bool GivesUncapturableCheck(TChessboard& node, TMove move)
{
    TChessboard& copy = board_scratch::CopyToChildSlot(node);
    if (!copy.MakeWhiteMove(move))
        return false;
    const int t = move.m_to;
    const int blackKing = copy.BlackKingSquare();
    const int8_t checker = copy.m_blackKingChecker;
    if (checker == NO_CHECK || checker == t) {
        uint8_t taker;
        const bool bTakenBack =
            (IsNextTo(blackKing, t) && !IsCoveredWithBlackKingLifted(copy, t)) ||
            copy.FindBlackPieceAttackingSquare(SquareFile(t), SquareRank(t), &taker) ||
            CanBlackTakeDoubleStepEnPassant(copy, move);
        return !bTakenBack;
    }
    // A discovered or double check: Black must answer the other man, so only
    // the king could take the moved one.
    return SquareDistance(blackKing, t) > 1 || IsCoveredWithBlackKingLifted(copy, t);
}

} // namespace

bool CanPieceGiveUncapturableCheck(TChessboard& node, int square)
{
    const TPieceCode code = node.m_squares[square];
    if (!IsWhitePiece(code) || !IsValidPieceCode(code))
        return false;
    if (!node.IsWhiteToMove()) {
        // Not defined with Black in check: no pass can be made there.
        if (node.m_blackKingChecker != NO_CHECK)
            return false;
        TChessboard& copy = board_scratch::CopyToChildSlot(node);
        if (!copy.MakeBlackPassMove())
            return false;
        return CanPieceGiveUncapturableCheck(copy, square);
    }
    auto visit = [&](const TMove& m, bool) { return GivesUncapturableCheck(node, m); };
    return checking_moves::VisitManChecks<true>(node, square, node.BlackKingSquare(), true, visit);
}
