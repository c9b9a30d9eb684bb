// The SH_DONTLOSEANYFIGURES block of the position test: once Black has won
// white material the line is worth searching only while White still mates
// quickly or keeps the black king held.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/makers/HeurParams.h"

using endgame_material::BlackOfficers;
using endgame_material::WhiteOfficers;

namespace {

// The king-move settings the edge switch reads: the king-move rule ("don't
// let bl.king move" and its "allow exc"), its two relaxations and
// "incl.b2/b7/g2/g7".
struct TEdgeSettings {
    uint8_t strict, almostStrict, relaxOnCaptures, relaxOnAdvancedPawn, inclCorner;

    static TEdgeSettings Of(const TSolveState& st)
    {
        return {st.m_bKeepKingOnTheEdgeStrict, st.m_bKeepKingAlmostStrict, st.m_nRelaxOnCaptures, st.m_bRelaxOnAdvancedPawn,
                st.m_bEdgeInclCorner};
    }
    void WriteTo(TSolveState& st) const
    {
        st.m_bKeepKingOnTheEdgeStrict = strict;
        st.m_bKeepKingAlmostStrict = almostStrict;
        st.m_nRelaxOnCaptures = relaxOnCaptures;
        st.m_bRelaxOnAdvancedPawn = relaxOnAdvancedPawn;
        st.m_bEdgeInclCorner = inclCorner;
    }
};

// Runs the search with the plain edge switch on while the black king is on
// the edge or on b2, b7, g2 or g7: the king may step to those four squares,
// nothing relaxes the rule and nothing stricter applies.  Mask, parameters
// and the settings come back afterwards, and so does a deferral bit the node
// had.
template <class TSearch>
uint8_t RunWithKingKeptOnEdge(TChessboard& node, TSearch search)
{
    TSolveState& st = SolveStateOf(node);
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    const uint16_t kingFlags = node.m_kingFlags;
    const TEdgeSettings saved = TEdgeSettings::Of(st);
    const auto edge = [](int line) { return line < 4 ? line : 7 - line; };
    const bool bNearEdge = node.BlackKingEdgeDistance() == 0 ||
                           (edge(node.m_blackKingFile) == 1 && edge(node.m_blackKingRank) == 1);
    if (bNearEdge) {
        node.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
        TEdgeSettings{0, 0, 0, 0, 1}.WriteTo(st);
        node.m_kingFlags &= static_cast<uint16_t>(~KF_KING_OUTSIDE_ZONE);
        node.m_heurParams = ComputeHeurParams(node);
    }
    const uint8_t found = search(node);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    saved.WriteTo(st);
    node.m_kingFlags |= static_cast<uint16_t>(kingFlags & KF_KING_OUTSIDE_ZONE);
    return found;
}

bool IsPawnCode(TPieceCode code)
{
    return PieceKind(code) == KIND_PAWN;
}

} // namespace

uint8_t LookForQuickerMateOnEdge(TChessboard& node)
{
    return RunWithKingKeptOnEdge(node, [](TChessboard& n) { return LookForQuickerMate<11>(n); });
}

uint8_t QuickNodeTestOnEdge(TChessboard& node)
{
    return RunWithKingKeptOnEdge(node, [](TChessboard& n) { return LookForQuickerMate<9>(n); });
}

int8_t TestDontLoseFiguresBlock(TChessboard& node, TMove* pReply, bool&)
{
    const TSolveState& st = SolveStateOf(node);
    const int bkf = node.m_blackKingFile, bkr = node.m_blackKingRank;
    if (node.m_kingFlags & KF_LOST_OFFICER)
        return HasKingFlightSquare(node, bkf, bkr) ? PT_REJECTED : PT_CONTINUE;
    const TChessboard* parent = node.m_pParent;
    const int to = node.m_lastMove.m_to;
    if (!parent || node.m_lastMove.m_from == to || !IsWhitePiece(parent->m_squares[to]))
        return PT_CONTINUE;
    const TPieceCode taken = parent->m_squares[to];
    const int option = st.m_nDontLoseFiguresPawns;
    if (option == 0) {
        // White must have lost more officers than the allowance since the start.
        const TChessboard* start = st.m_pRootBoard;
        if (!start || WhiteOfficers(node) >= WhiteOfficers(*start) - st.m_nLostFiguresAllowance)
            return PT_CONTINUE;
    }
    if (IsPawnCode(taken) && !(option == 1 || (option == 2 && to >= 40)))
        return PT_CONTINUE;
    // A recapture on the square where White has just taken a black officer.
    const TChessboard* before = parent->m_pParent;
    if (before && IsBlackOfficer(before->m_squares[to]))
        return PT_CONTINUE;
    if (FindMateInOne(node))
        return PT_PASSES;

    // A quick mate keeps the line.
    uint8_t quick = 0;
    const int blackOfficers = BlackOfficers(node);
    if (IsPawnCode(taken)) {
        if (node.m_nWhiteRooks + node.m_nWhiteQueens != 0) {
            if (blackOfficers == 0)
                return PT_CONTINUE;
            quick = LookForQuickerMateOnEdge(node);
        }
    } else if (blackOfficers == 0) {
        quick = QuickNodeTestOnEdge(node);
    } else if (blackOfficers == 1) {
        int s = 0;
        while (s < 64 && !IsBlackOfficer(node.m_squares[s]))
            ++s;
        // White must be able to win the last black officer back.
        if (s < 64 && CanWhiteTakeManOn(node, s))
            quick = QuickNodeTestOnEdge(node);
    }
    if (quick)
        return PT_PASSES;

    // The king test: a king with room, or White too thin to hold it.
    const bool bThin = node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 1 &&
                       node.m_nWhitePawns <= 1;
    if (HasKingFlightSquare(node, bkf, bkr) || WhiteOfficers(node) == 0 || bThin) {
        if (CountBlackKingFlightSquaresAround(node, bkf, bkr) > 1 || WhiteOfficers(node) <= 1 || !CanWhiteGiveSafeCheck(node))
            return PT_REJECTED;
    }
    if (pReply)
        pReply->m_flags = static_cast<uint8_t>(pReply->m_flags | 0x80);
    return PT_CONTINUE;
}
