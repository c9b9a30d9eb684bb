// The White moves that the quick mate test tries at deep nodes: checks, and
// quiet moves or captures after which a Black pass would be mated.

#include "search/short/QuickMateMoves.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/MaterialValue.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/short/NodeTests.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using namespace endgame_material;
using board_scratch::PieceValueOf;

namespace {

// Some white man other than the king, pins respected, can move to s.
bool WhiteManReaches(const TChessboard& b, int s)
{
    uint8_t list[40];
    const int n = b.ListWhitePiecesAttackingSquareExceptKing(s & 7, s >> 3, list);
    for (int i = 0; i < n; ++i)
        if (!(list[i] & TChessboard::ATTACKER_PINNED))
            return true;
    return false;
}

// The white king can take the man on s: next to it, s unguarded once the
// king has left its square.
bool WhiteKingTakes(const TChessboard& b, int s)
{
    const int wk = b.WhiteKingSquare();
    if (!geometry::IsAdjacent(wk, s))
        return false;
    TChessboard lifted = b;
    lifted.m_squares[wk] = EMPTY;
    return !IsSquareAttackedByBlack(lifted, s & 7, s >> 3);
}

// White can win a black queen at once.
bool CanWinBlackQueenNow(const TChessboard& b)
{
    const int checker = b.m_whiteKingChecker;
    for (int q = 0; q < 64; ++q) {
        if (b.m_squares[q] != BLACK_QUEEN)
            continue;
        if (checker < 0 || checker == q) {
            if (WhiteKingTakes(b, q) || WhiteManReaches(b, q))
                return true;
        } else if (WhiteKingTakes(b, q)) {
            return true;
        }
    }
    return false;
}

// A failed threat still keeps the move when Black is nearly out of moves and
// White is ahead in material.  The capturing man is judged where it now
// stands, in the child.
bool KeepDespiteFailedThreat(TChessboard& child, const TMove& m, TPieceCode captured)
{
    if (child.m_shPliesLeft < 3 || material::WhiteValue(child) <= material::BlackValue(child))
        return false;
    const int flights = CountBlackKingFlightSquares(child);
    const bool bCaptureOfOfficer = captured != EMPTY && ((captured & KIND_MASK) != KIND_PAWN || IsSoleGuardOfBlackPromotion(child, m.m_to));
    if (!(flights == 0 || (flights == 1 && bCaptureOfOfficer)))
        return false;
    return FindCapturableWhitePiece(child) == 255 && HasBlackSafeMoveAfterPass(child) == (flights != 0);
}

} // namespace

bool IsMateInTwoAfterBlackPass(TChessboard& node)
{
    if (node.m_blackKingChecker >= 0 || !node.m_pContext || node.m_shPliesLeft == 0)
        return false;
    TChessboard& passed = board_scratch::MakePassChild(node, node.BlackKingSquare());
    if (FindMateInOne(passed))
        return true;
    if (passed.m_shPliesLeft < 3)
        return false;
    if (passed.m_shPliesLeft == 3)
        return FindMateInTwo(passed);
    TChessboard& capped = board_scratch::CopyToChildSlot(passed);
    capped.m_pParent = &node;
    capped.m_shPliesLeft = 3;
    return FindMateInTwo(capped);
}

uint8_t ListWhiteMovesForQuickMateTest(TChessboard& node, uint8_t, TMove* out)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    const int blackOfficersBefore = BlackOfficers(node);
    const bool bWinQueen = node.m_nBlackQueens && (node.m_nWhiteRooks + node.m_nWhiteQueens) && blackOfficersBefore <= 4 && CanWinBlackQueenNow(node);
    uint8_t count = 0;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        const TMove m = moves[walk.Index()];
        const TPieceCode captured = m.IsPass() ? TPieceCode(EMPTY) : node.m_squares[m.m_to];
        TChessboard& child = walk.Child();
        bool bKeep = child.m_blackKingChecker >= 0;
        if (!bKeep) {
            const bool bQueenTest = captured != EMPTY && bWinQueen && PieceValueOf(captured) <= 3;
            if (!bQueenTest && IsWhiteMoveSafeFromCapture(child, m))
                bKeep = IsMateInTwoAfterBlackPass(child);
            else
                bKeep = IsMateInOneAfterBlackPass(child);
            if (!bKeep)
                bKeep = KeepDespiteFailedThreat(child, m, captured);
        }
        if (bKeep)
            out[count++] = m;
    }
    return count;
}

uint8_t AddSafeWhiteCapturesThreateningMate(TChessboard& node, int square, uint8_t count, TMove* out)
{
    if (square < 0 || square > 63 || (node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker != square))
        return count;
    uint8_t takers[40];
    const int nTakers = node.ListWhitePiecesAbleToCapture(square & 7, square >> 3, takers);
    const uint8_t listed = count;
    for (int i = 0; i < nTakers; ++i) {
        const int from = takers[i] & 0x3F;
        const TPieceCode mover = node.m_squares[from];
        const uint8_t kind = mover == WHITE_PAWN && square >= 56 ? KIND_QUEEN : 0;
        const TMove m = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(square), kind);
        if (std::find(out, out + listed, m) != out + listed)
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = m;
        if (!child.MakeWhiteMove(made))
            continue;
        if (mover != WHITE_PAWN && mover != WHITE_KING) {
            const int bk = child.BlackKingSquare(), checker = child.m_blackKingChecker;
            bool bCovered = true;
            if (geometry::IsAdjacent(bk, square)) {
                TChessboard lifted = child;
                lifted.m_squares[bk] = EMPTY;
                bCovered = IsSquareCoveredByWhite(lifted, square & 7, square >> 3);
            }
            uint8_t taker[2];
            const bool bRetaken = !bCovered || ((checker < 0 || checker == square) && child.FindBlackPieceReachingSquare(square & 7, square >> 3, taker));
            if (bRetaken)
                continue;
        }
        if (IsMateInTwoAfterBlackPass(child))
            out[count++] = m;
    }
    return count;
}
