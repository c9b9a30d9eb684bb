// The forced exchange the selection asks about: White wins Black's lone
// winnable officer with its only taker and Black takes back on the one white
// officer it can win, without the black king gaining flights.

#include "board/predicates/figures/ForcedExchange.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

// Restores the node's heuristic mask and parameter word on every path.
class TMaskCleared {
public:
    explicit TMaskCleared(TChessboard& b) : m_board(b), m_mask(b.m_specialHeuristics), m_params(b.m_heurParams)
    {
        b.m_specialHeuristics = 0;
        b.m_heurParams = 0;
    }
    ~TMaskCleared()
    {
        m_board.m_specialHeuristics = m_mask;
        m_board.m_heurParams = m_params;
    }
    TMaskCleared(const TMaskCleared&) = delete;
    TMaskCleared& operator=(const TMaskCleared&) = delete;
    uint32_t SavedMask() const { return m_mask; }

private:
    TChessboard& m_board;
    uint32_t m_mask;
    uint32_t m_params;
};

} // namespace

TChessboard* FindForcedExchange(TChessboard& node)
{
    if (!node.m_pContext || !node.IsWhiteToMove() || node.m_shPliesLeft < 2)
        return nullptr;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0 ||
        node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights == 0)
        return nullptr;
    TMaskCleared cleared(node);
    if (CanWhiteGiveSafeCheck(node, node.m_pContext->RepetitionHorizon(node)))
        return nullptr;

    // The lone black officer that White can win.
    uint8_t winnable[65];
    ListWinnableBlackOfficers(node, winnable);
    if (winnable[64] != 1)
        return nullptr;
    int q = winnable[0];
    int v = PieceValueOf(node.m_squares[q]);
    if (v < CountBlackMaterialNotAttacked(node) - node.m_nBlackPawns - v)
        return nullptr;

    // Exactly one white man takes it.
    int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    uint8_t capturers[40];
    int nCapturers = 0, capturer = -1;
    bool checkedElsewhere = node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker != q;
    if (!checkedElsewhere) {
        nCapturers = node.ListWhitePiecesAttackingSquareDirect(q & 7, q >> 3, capturers);
        if (nCapturers)
            capturer = capturers[0];
    }
    if (IsNextTo(wk, q)) {
        board_scratch::TSquareOverride lifted(node, wk, EMPTY);
        if (!IsSquareAttackedByBlack(node, q & 7, q >> 3)) {
            ++nCapturers;
            capturer = wk;
        }
    }
    if (nCapturers != 1)
        return nullptr;
    if (IsNextTo(q, bk) && !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
        return nullptr;
    if ((cleared.SavedMask() & SH_KEYWHITEFIGURE) && capturer == node.m_pContext->Fields().m_keyFigure.m_sqKey)
        return nullptr;
    if (node.m_squares[capturer] == WHITE_PAWN && (capturer >> 3) == 6)
        return nullptr;
    uint8_t threatened[65];
    ListWinnableWhiteOfficers(node, threatened);
    if (threatened[64] == 0 || PieceValueOf(node.m_squares[threatened[0]]) >= v)
        return nullptr;

    // White takes.
    int flightsBefore = CountBlackKingFlightSquaresAround(node, node.m_blackKingFile, node.m_blackKingRank);
    bool bore = capturer != wk && DoesPieceBearOnBlackKing(node, capturer & 7, capturer >> 3);
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove capture = PackMove(static_cast<uint8_t>(capturer), static_cast<uint8_t>(q));
    if (!child.MakeWhiteMove(capture))
        return nullptr;
    if (CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank) > flightsBefore)
        return nullptr;
    if (bore && !DoesPieceBearOnBlackKing(child, q & 7, q >> 3))
        return nullptr;
    if (capturer == wk && SquareDistance(wk, bk) == 2 && SquareDistance(q, bk) >= 3)
        return nullptr;

    // Black takes back on the one target that can be won.
    uint8_t targets[65];
    ListWinnableWhiteOfficers(child, targets);
    if (targets[64] == 0)
        return nullptr;
    int target = -1, recapturer = -1;
    for (int i = 0; i < targets[64]; ++i) {
        int t = targets[i];
        uint8_t takers[40];
        int n = child.ListBlackPiecesAbleToCapture(t & 7, t >> 3, takers);
        int first = -1;
        for (int k = 0; k < n && first < 0; ++k) {
            int s = takers[k];
            TPieceCode code = child.m_squares[s];
            bool counts;
            if (IsBlackPawnCode(code)) {
                counts = true;
            } else if (code == BLACK_KING) {
                board_scratch::TSquareOverride lifted(child, s, EMPTY);
                counts = !IsSquareCoveredByWhite(child, t & 7, t >> 3);
            } else {
                board_scratch::TLiftedMan lifted(child, s);
                uint8_t cover;
                counts = !child.FindWhitePieceCoveringSquare(t & 7, t >> 3, &cover);
            }
            if (counts)
                first = s;
        }
        if (first < 0)
            continue;
        if (target >= 0)
            return nullptr; // two targets: no forced recapture
        target = t;
        recapturer = first;
    }
    if (target < 0)
        return nullptr;
    TChessboard& grandchild = board_scratch::CopyToChildSlot(child);
    uint8_t kind = IsBlackPawnCode(child.m_squares[recapturer]) && (target >> 3) == 0 ? KIND_QUEEN : 0;
    TMove recapture = PackMove(static_cast<uint8_t>(recapturer), static_cast<uint8_t>(target), kind);
    if (grandchild.MakeBlackMove(recapture, false) != BLACK_MOVE_MADE)
        return nullptr;
    if (CountBlackKingFlightSquaresAround(grandchild, grandchild.m_blackKingFile, grandchild.m_blackKingRank) > flightsBefore)
        return nullptr;
    return &grandchild;
}

uint8_t CountFlightSquaresAfterForcedExchange(TChessboard& node)
{
    TChessboard* after = FindForcedExchange(node);
    if (!after)
        return 255;
    return CountBlackKingFlightSquaresAround(*after, after->m_blackKingFile, after->m_blackKingRank);
}
