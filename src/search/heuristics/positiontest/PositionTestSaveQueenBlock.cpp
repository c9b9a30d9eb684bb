// The SH_SAVEQUEEN/ROOK block of the position test: a line in which Black
// wins White's queen (or its last rook) is worth following only while White
// mates quickly or gets a new queen in time.  The capture form judges the
// node at once; the deadline form gives White the plies a safe promotion
// needs and marks the reply so that the line below carries the deadline.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/combined/PawnRaces.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/runtime/SearchContext.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/MovesOntoSquareLists.h"
#include "board/makers/HeurParams.h"

using endgame_material::BlackOfficers;
using namespace position_test;

namespace {

// The first of the moves after which Black is nearly without a move:
// ClassifyFewBlackReplies' rating of that position, 0 when none.
int FirstImmobilisingMove(TChessboard& node, const TMove* moves, uint8_t n)
{
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (const int rating = ClassifyFewBlackReplies(child))
            return rating;
    }
    return 0;
}

// White takes back on the capture square (or, without a capture of a rook
// or queen, passes or gets out of check) and leaves Black nearly without a
// move.
int CanWhiteImmobiliseBlackAfter(TChessboard& node, TPieceCode taken)
{
    const int t = node.m_lastMove.m_to;
    TMove moves[MOVE_LIST_SIZE];
    if (node.m_pParent && (taken == WHITE_ROOK || taken == WHITE_QUEEN)) {
        if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != t)
            return 0;
        return FirstImmobilisingMove(node, moves, FilterLegalWhiteMoves(node, moves, ListWhiteMovesOntoSquare(node, moves, t)));
    }
    if (node.m_whiteKingChecker == NO_CHECK) {
        // After White's pass a Black without any move is as held as one with
        // a single move: White need only wait.
        TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
        const int rating = ClassifyFewBlackReplies(passed);
        return rating || HasBlackLegalMove(passed) ? rating : 1;
    }
    return FirstImmobilisingMove(node, moves, FilterLegalWhiteMoves(node, moves, node.GenerateWhiteMovesOutOfCheck(moves)));
}

// After White's loss, the deadline by which a new queen must stand, or the
// switch turned off when a recapture leads into a known mate.
int8_t KeepBooks(TChessboard& node, TMove* pReply, TPieceCode taken)
{
    TSolveState& st = SolveStateOf(node);
    const int p = node.m_shPliesLeft;
    if (CanWhiteWinByCaptureOnLastSquare(node)) {
        if (TChessboard* parent = node.m_pParent) {
            parent->m_specialHeuristics &= ~SH_SAVEQUEENROOK;
            parent->m_heurParams = ComputeHeurParams(*parent);
        }
        return PT_CONTINUE;
    }
    if (CanWhiteImmobiliseBlackAfter(node, taken) == 0) {
        // The moves a white pawn needs to promote by force (captures on
        // the way only with more than three plies left), else the same
        // after the white king takes Black's last officer.
        int n = FindUnstoppableWhitePawn(node, p > 3);
        if (n == 255)
            n = TryWhiteKingStepForPawnRace(node, node.m_lastMove.m_to);
        if (n == 255)
            return PT_REJECTED;
        st.m_bSaveQueenRookLostRook = taken == WHITE_ROOK ? 1 : 0;
        // The deadline is set whoever asks; only an ordering's reply is
        // there to be marked.
        if (pReply)
            MarkReply(pReply, MOVE_MARK_POSITION_TEST);
        st.m_shSaveQueenRookPlies = static_cast<int16_t>(p > 2 * n ? p - 2 * n : 1);
        return PT_CONTINUE;
    }
    if (!(node.m_kingFlags & KF_SAVED_PIECE_LOST)) {
        if (pReply)
            MarkReply(pReply, MOVE_MARK_POSITION_TEST);
        st.m_shSaveQueenRookPlies = 0;
    }
    return PT_CONTINUE;
}

// The loss analysis of the deadline form.
int8_t AnalyseLoss(TChessboard& node, TMove* pReply, TPieceCode taken)
{
    const TChessboard* parent = node.m_pParent;
    const bool bQueenLost = !node.m_nWhiteQueens && parent && parent->m_nWhiteQueens;
    if (!(!node.m_nWhiteQueens && !node.m_nWhiteRooks) && !bQueenLost)
        return PT_CONTINUE;
    if (!(!node.m_nWhiteQueens && (taken == WHITE_ROOK || taken == WHITE_QUEEN)) && !(node.m_kingFlags & KF_SAVED_PIECE_LOST))
        return PT_CONTINUE;
    if (CountFlightsKingLifted(node) > 2)
        return KeepBooks(node, pReply, taken);
    if (FindMateInOne(node))
        return PT_PASSES;
    // White to move: a pawn Black cannot stop gives White its new queen in
    // time, so the line is kept for the books; without one only a forced
    // mate by checks saves it.  With Black to move the checking sub-search
    // would play White's checks in Black's turn: it answers mates that
    // Black's move prevents and stores them as mates of this node.  Without
    // it every outcome of trying Black's moves leads to the books, so the
    // line goes there at once, pawns or none.
    if ((node.m_shPliesLeft & 1) && !HasPromotionResource(node, TPromotionRetake::AfterAnyTaker) && SubSearchForTest(node, 10))
        return PT_PASSES;
    return KeepBooks(node, pReply, taken);
}

} // namespace

int8_t TestSaveQueenBlock(TChessboard& node, TMove* pReply, bool&)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent)
        return PT_CONTINUE;
    TSolveState& st = SolveStateOf(node);
    const TPieceCode taken = TakenByBlack(node);
    if (!st.m_bSaveQueenRookStrict) {
        // The capture form.
        const int queens = parent->m_nWhiteQueens;
        const bool bLoss = (queens > 0 && taken == WHITE_QUEEN) || (queens == 0 && taken == WHITE_ROOK) ||
                           (queens == 0 && st.m_bSaveQueenRookOption && taken == WHITE_BISHOP &&
                            (BlackOfficers(node) > 1 || CountFlightsKingLifted(node) >= 2));
        if (!bLoss)
            return PT_CONTINUE;
        return SearchWhiteMovesVariant(node) || CanWhiteWinByCaptureOnLastSquare(node) ? PT_PASSES : PT_REJECTED;
    }
    if (node.m_kingFlags & KF_SAVED_PIECE_LOST_COUNTED) {
        const int deadline = st.m_shSaveQueenRookPlies, p = node.m_shPliesLeft;
        if (p >= deadline)
            return PT_CONTINUE;
        if (deadline - p >= 3) {
            // Long past the deadline: the line is disarmed and judged afresh.
            node.m_kingFlags &= static_cast<uint16_t>(~KF_SAVED_PIECE_LOST_COUNTED);
            node.m_heurParams = ComputeHeurParams(node);
            if (TChessboard* up = node.m_pParent) {
                up->m_kingFlags &= static_cast<uint16_t>(~KF_SAVED_PIECE_LOST_COUNTED);
                up->m_heurParams = ComputeHeurParams(*up);
            }
            return AnalyseLoss(node, pReply, taken);
        }
        const bool bRegained = node.m_nWhiteQueens || (st.m_bSaveQueenRookLostRook && node.m_nWhiteRooks);
        // The register is read only where the searches store: deep roots,
        // and nodes with plies enough (or inside a quicker-mate search).
        if (!bRegained && !(MayLookUpInRegister(node) && IsMateInTemporaryRegister(node)))
            return PT_REJECTED;
        return PT_CONTINUE;
    }
    return AnalyseLoss(node, pReply, taken);
}
