// The black-king move rule of SH_KEEPKINGONTHEEDGE ("don't let the black
// king move unless White mates at once"): after a black king move the line is
// cut unless White has just won material, the king only stepped back, or a
// short probe finds the mate; with exceptions allowed, other black moves are
// looked at too.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/pawns/PromotionWins.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/scans/KingSurroundCounts.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "search/short/QueenAgainstRook.h"
#include "board/nodetests/SquareReach.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using endgame_material::BlackOfficers;
using namespace position_test;

namespace {

int8_t Verdict(bool bMate)
{
    return bMate ? PT_PASSES : PT_REJECTED;
}

// The king went back where it stood at the root, both sides undoing their
// previous moves.
bool IsShuffleBack(const TChessboard& node, const TSolveState& st)
{
    const TChessboard* root = st.m_pRootBoard;
    return root && node.BlackKingSquare() == root->BlackKingSquare() && node.m_pParent && IsLastMoveReversal(node) &&
           IsLastMoveReversal(*node.m_pParent);
}

// The king left the eighth rank from above a white pawn, and no other black
// man covers the square it left.
bool DidKingLeavePawnSquare(TChessboard& node)
{
    const int from = node.m_lastMove.m_from;
    if ((from >> 3) != 7 || node.m_squares[from - 8] != WHITE_PAWN ||
        IsSquareAttackedByBlackExceptKing(node, from & 7, from >> 3))
        return false;
    return IsSquareAttackedByWhite(node, from & 7, from >> 3) ||
           (BlackOfficers(node) <= 1 && CanWhiteCoverSquareInOneMove(node, from & 7, from >> 3));
}

// Black's heavy pieces are gone since the analysis and White kept its own.
bool HasBlackLostHeavyPieces(const TChessboard& node, const TSolveState& st)
{
    return st.m_nBlackHeavyFigures > 0 && node.m_nBlackQueens + node.m_nBlackRooks == 0 &&
           node.m_nBlackBishops + node.m_nBlackKnights <= 1 &&
           node.m_nWhiteQueens + node.m_nWhiteRooks >= st.m_nWhiteHeavyFigures &&
           node.m_nWhiteBishops + node.m_nWhiteKnights >= st.m_nWhiteMinorFigures;
}

// The flank rule: the king on the eighth rank above a white pawn, without a
// flight square, with a black man beside it whose cover White can remove.
bool IsFlankPieceOpen(TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    if ((bk >> 3) != 7 || node.m_squares[bk - 8] != WHITE_PAWN || HasKingFlightSquare(node, bk & 7, bk >> 3))
        return false;
    for (int s : {bk - 1, bk + 1}) {
        if ((s >> 3) != 7 || !IsBlackPiece(node.m_squares[s]))
            continue;
        if (IsAttackedWithSquareVacated(node, s & 7, s >> 3, bk - 8) && IsFlankPieceCapturable(node, s & 7, s >> 3, bk - 8))
            return true;
    }
    return false;
}

// A king move: 0 or 1 from the probes, PT_CONTINUE when an exception holds.
int8_t AfterKingMove(TChessboard& node, const TSolveState& st)
{
    const int bk = node.BlackKingSquare();
    if (st.m_bKeepKingAlmostStrict && DoesLastMoveTouchRootBlackKingSquare(node))
        return PT_CONTINUE;
    if (IsShuffleBack(node, st))
        return PT_CONTINUE;
    if (DidWhiteJustWinBlackMan(node) &&
        (PliesBelowRoot(node) <= 2 || !DidBlackTakeBeforeLastMove(node, (node.m_specialHeuristics & SH_SEASNAKE) != 0)))
        return PT_CONTINUE;
    if ((node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && st.m_bQuickerMateMode && (bk >> 3) != 0 && node.m_nWhiteQueens &&
        node.BlackKingEdgeDistance() <= 1)
        return PT_CONTINUE;
    if (DidKingLeavePawnSquare(node))
        return PT_CONTINUE;
    if (HasBlackLostHeavyPieces(node, st)) {
        if (node.BlackKingEdgeDistance() == 0)
            return PT_CONTINUE;
        return Verdict(FindMateInOne(node));
    }
    if (FindMateInOne(node))
        return PT_PASSES;
    if (node.m_shPliesLeft > 1 && CanPromoteWithAttack(node))
        return Verdict(ProbeNinePlies(node));
    if (IsFlankPieceOpen(node))
        return Verdict(ProbeNinePlies(node));
    const bool bPromotes = HasSafeSeventhRankPromotion(node);
    if (!node.m_nWhiteQueens && !bPromotes) {
        if (ProbeThreePlies(node))
            return PT_PASSES;
        if (node.m_shPliesLeft >= 5 && HeavyWhitePieces(node) && node.m_nBlackQueens + node.m_nBlackRooks == 0)
            return Verdict(FindForcedKingNetMate(node));
        return PT_REJECTED;
    }
    const bool bNear = node.BlackKingEdgeDistance() == 0 && SquareDistance(node.WhiteKingSquare(), bk) == 2;
    return Verdict(BlackOfficers(node) == 0 || bNear ? ProbeFivePlies(node) : ProbeThreePlies(node));
}

// Another black move, looked at only with exceptions allowed.
int8_t AfterOtherMove(TChessboard& node, const TSolveState& st)
{
    const TChessboard* root = st.m_pRootBoard;
    if (!st.m_bKeepKingAlmostStrict || (root && node.BlackKingSquare() == root->BlackKingSquare()))
        return PT_CONTINUE;
    if (IsBlackPawnAdvanceHarmless(node))
        return PT_CONTINUE;
    const int to = node.m_lastMove.m_to;
    if (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        for (uint8_t s : node.m_dontLetFigureUnblockSquares)
            if (s == to && DoesLastMoveHangPiece(node))
                return PT_CONTINUE;
    }
    if (InterpositionPasses(node))
        return PT_CONTINUE;
    if (FindMateInOne(node))
        return PT_PASSES;
    int quick = -1;
    if (node.m_pParent && CanBlackOfficersBeBlocked(*node.m_pParent)) {
        quick = LookForQuickerMate<13>(node) ? 1 : 0;
        if (quick == 1)
            return PT_PASSES;
    }
    if ((node.m_lastMove.m_flags & MOVE_PROMOTION_MASK) && RunKingFreedomSubSearch(node))
        return PT_CONTINUE;
    if (quick == 0 || !node.m_nWhiteQueens || node.BlackKingEdgeDistance() != 0 ||
        SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) > 2)
        return PT_REJECTED;
    return Verdict(SearchWhiteMovesVariant(node));
}

} // namespace

int8_t TestBlackKingMoveRule(TChessboard& node)
{
    const TSolveState& st = SolveStateOf(node);
    const TMove& last = node.m_lastMove;
    const bool bKingMove = last.m_from != last.m_to && last.m_to == node.BlackKingSquare();
    return bKingMove ? AfterKingMove(node, st) : AfterOtherMove(node, st);
}

bool CanPromoteWithAttack(TChessboard& node)
{
    for (int p = 48; p < 56; ++p) {
        if (!CanWhitePawnPromote(node, p))
            continue;
        // Only a queen Black cannot take at once keeps the attack going.
        const int f = p & 7;
        TMove promotions[3];
        uint8_t n = 0;
        const auto add = [&](int to) {
            if (!IsBlackMoveLegal(node, to & 7, to >> 3, p))
                promotions[n++] = PackMove(static_cast<uint8_t>(p), static_cast<uint8_t>(to), KIND_QUEEN);
        };
        if (node.m_squares[p + 8] == EMPTY)
            add(p + 8);
        if (f > 0 && IsBlackPiece(node.m_squares[p + 7]))
            add(p + 7);
        if (f < 7 && IsBlackPiece(node.m_squares[p + 9]))
            add(p + 9);
        for (TLegalWhiteMoves walk(node, promotions, n); walk.Next();) {
            // A check, or after a Black pass White mates at once.
            if (walk.Child().m_blackKingChecker != NO_CHECK || CreateChildNode(walk.Child()))
                return true;
        }
    }
    return false;
}

bool FindForcedKingNetMate(TChessboard& node)
{
    TMove net;
    if (!FindSingleReplyCheck(node, net))
        return false;
    TChessboard& child = CopyToChildSlot(node);
    if (!child.MakeWhiteMove(net))
        return false;
    // Black's one way out: the king's only flight, or the only interposition
    // against a line check.
    const int bk = child.BlackKingSquare();
    uint8_t flights;
    {
        board_scratch::TLiftedMan lifted(child, bk);
        flights = CollectBlackKingFlightSquares(child);
    }
    TMove candidates[MOVE_LIST_SIZE];
    uint8_t n = 0;
    if (flights == 0) {
        const int checker = child.m_blackKingChecker;
        if (checker >= 0 && checker < 64 && (child.m_squares[checker] & (KIND_BISHOP | KIND_ROOK)))
            n = ListInterpositionMoves(child, checker, node.BlackKingSquare(), candidates);
    } else {
        candidates[0] = PackMove(static_cast<uint8_t>(bk), child.m_pContext->Fields().m_blackKingFlightSquares[0]);
        n = flights;
    }
    if (n != 1)
        return false;
    TChessboard& answer = CopyToChildSlot(child);
    TMove reply = candidates[0];
    if (answer.MakeBlackMove(reply, false) != BLACK_MOVE_MADE || CountFlightsKingLifted(answer) >= 2)
        return false;
    if (answer.m_shPliesLeft <= 1)
        return FindMateInOne(answer);
    return answer.m_shPliesLeft > 3 ? FindSelectiveMateInTwo(CopyWithPlies(answer, 3)) : FindSelectiveMateInTwo(answer);
}

bool CanBlackOfficersBeBlocked(const TChessboard& parent)
{
    const TChessboard* before = parent.m_pParent;
    const TMove& move = parent.m_lastMove;
    if (!before || move.m_from == move.m_to || !IsBlackOfficer(before->m_squares[move.m_to]))
        return false;
    return BlackOfficers(parent) == 0 || AreBlackOfficersImmobile(parent);
}

bool IsFlankPieceCapturable(TChessboard& node, int file, int rank, int emptied)
{
    board_scratch::TSquareOverride gone(node, emptied, EMPTY);
    return CanWinCoverOfSquare(node, file, rank);
}
