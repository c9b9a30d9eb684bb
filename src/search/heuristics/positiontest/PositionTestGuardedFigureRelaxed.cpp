// The relaxed form of the SH_DONTLETFIGUREUNBLOCK block: each guarded black
// figure is followed on its square, and its move is judged by material, by
// where it went, and by short probes that show whether White still mates.

#include "search/heuristics/positiontest/PositionTest.h"

#include <algorithm>

#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/figures/PositionTestPredicates.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/GuardedFigureProbes.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/AttackTests.h"

using namespace position_test;

namespace {

// A probe's answer sent on to the quiet-threat fall-back.
constexpr int8_t PT_FALL_BACK = 101;

// The black king in a corner behind a white rook on the square diagonally
// next to it, the rook backed on its line and a white bishop or queen behind
// it on the diagonal: White's grip holds whatever the figure does.
bool HoldsCornerBattery(const TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    if (!endgame_material::IsCorner(bk) || HeavyWhitePieces(node) < 2)
        return false;
    const int df = (bk & 7) == 0 ? 1 : -1, dr = (bk >> 3) == 0 ? 1 : -1;
    const int r = bk + df + 8 * dr;
    if (node.m_squares[r] != WHITE_ROOK || !IsSquareOnWhiteMajorLine(node, r & 7, r >> 3))
        return false;
    for (int f = (r & 7) + df, rr = (r >> 3) + dr; f >= 0 && f < 8 && rr >= 0 && rr < 8; f += df, rr += dr) {
        const TPieceCode code = node.m_squares[MakeSquare(f, rr)];
        if (code != EMPTY)
            return code == WHITE_BISHOP || code == WHITE_QUEEN;
    }
    return false;
}

struct TEntry {
    TChessboard& node;
    TMove* pReply;
    bool& bDoubtful;
    int j;          // the list entry
    int s;          // the figure's square, the last move's target
    int registered; // the square it was registered on
    int taken;      // the kind of white man it took, 0 for none
};

// Some other listed figure still on the board stands more than a step from
// where it was registered.
bool IsAnotherFigureAway(const TChessboard& node, int j)
{
    const TGuardedFigureList& list = SolveStateOf(node).m_guardedFigures;
    const int count = std::min<int>(list.m_nCount, 8);
    for (int k = 0; count >= 2 && k < count; ++k) {
        const int at = node.m_dontLetFigureUnblockSquares[k];
        if (k != j && at < 64 && list.m_rootSquares[k] < 64 && SquareDistance(at, list.m_rootSquares[k]) > 1)
            return true;
    }
    return false;
}

enum class TProbeShape : uint8_t { CheckingMateInTwo, MateInTwo, ForcingMateInThree };

// The probe of the shape for the node's plies: on the node while few are
// left, else on a copy of 3 (5) plies whose parent is the node's; far from
// the end, and with the other figures at home, the guarded probe that may
// answer 2 (undecided).  The checking mate in two asks every legal reply
// to a check to be mated next; its guarded form is the three-valued
// forcing-check test.
uint8_t RunProbe(TChessboard& node, TProbeShape shape, int j)
{
    const int p = node.m_shPliesLeft;
    if (p <= 1)
        return FindMateInOne(node) ? 1 : 0;
    if (p <= 3)
        return (shape == TProbeShape::CheckingMateInTwo ? ProbeNodeWithRegisterA(node) : FindMateInTwo(node)) ? 1 : 0;
    if (shape == TProbeShape::ForcingMateInThree && p <= 5)
        return ProbeNodeWithRegisterB(node) ? 1 : 0;
    const bool bGuarded = p >= 8 && !IsAnotherFigureAway(node, j);
    TChessboard& copy = CopyWithPlies(node, shape == TProbeShape::ForcingMateInThree ? 5 : 3);
    switch (shape) {
    case TProbeShape::CheckingMateInTwo:
        return bGuarded ? TestForcingCheckAfterUnblocking(copy) : (ProbeNodeWithRegisterA(copy) ? 1 : 0);
    case TProbeShape::MateInTwo: return bGuarded ? TestMateInTwoAfterUnblocking(copy) : (FindMateInTwo(copy) ? 1 : 0);
    default: return bGuarded ? TestMateInThreeAfterUnblocking(copy) : (ProbeNodeWithRegisterB(copy) ? 1 : 0);
    }
}

// Undecided: doubtful, next entry; a mate: the node passes unless an earlier
// entry left the test doubtful; none: the case's fall-back.
int8_t ProbeOutcome(uint8_t answer, bool& bDoubtful)
{
    if (answer == 2) {
        bDoubtful = true;
        return PT_CONTINUE;
    }
    if (answer == 1)
        return bDoubtful ? PT_CONTINUE : PT_PASSES;
    return PT_FALL_BACK;
}

int8_t QuietThreatFallBack(TChessboard& node)
{
    return FindMateByQuietThreats(node) ? PT_CONTINUE : PT_REJECTED;
}

// The officer balance gained since the start, with one more when it is 0 or
// 1 and White gets a new queen: with White to move a pawn Black cannot stop
// (the save-queen block's promotion rules), with Black to move a promotion
// threat after every reply.
int RegainedBalance(TChessboard& node)
{
    const int b = OfficerBalanceGain(node, false);
    if (b != 0 && b != 1)
        return b;
    const bool bRegains = node.IsWhiteToMove() ? HasPromotionResource(node, TPromotionRetake::AfterAnyTaker)
                                               : HasPawnPromotionThreat(node, true);
    return bRegains ? b + 1 : b;
}

// A figure the analysis before solving listed as one more to guard (while
// that list is in force) may leave from within a step of its home square:
// the grandparent, White to move before the figure's move, shows where it
// stood.  Only the first listed match is looked at.
bool LeftFromNearHomeUnderGrace(const TEntry& e)
{
    const TSolveState& st = SolveStateOf(e.node);
    const TChessboard* parent = e.node.m_pParent;
    const TChessboard* grand = parent ? parent->m_pParent : nullptr;
    if (!st.m_bExtraGuardedPawnMove || !grand || e.registered >= 64)
        return false;
    const TSquareList& extra = st.m_lstExtraGuardedFigures;
    for (int i = 0; i < extra.m_nCount; ++i) {
        if (extra.m_squares[i] != e.registered)
            continue;
        const int before = grand->m_dontLetFigureUnblockSquares[e.j];
        return before < 64 && SquareDistance(before, e.registered) <= 1;
    }
    return false;
}

// A guarded rook or queen: near home, in a corner, en prise, or White ahead
// in material with the black king held, it may go; else White must still
// mate by checks or by the probes.
int8_t JudgeGuardedHeavyFigure(const TEntry& e)
{
    TChessboard& node = e.node;
    const int s = e.s;
    if (endgame_material::IsCorner(s) && e.taken < KIND_BISHOP)
        return PT_CONTINUE;
    if (e.registered < 64 && SquareDistance(s, e.registered) <= 1)
        return PT_CONTINUE;
    if (LeftFromNearHomeUnderGrace(e))
        return PT_CONTINUE;
    if (HoldsCornerBattery(node))
        return PT_CONTINUE;
    if (e.taken < KIND_BISHOP &&
        (node.CanWhitePawnCaptureOn(s & 7, s >> 3) ||
         (IsSquareAttackedByWhite(node, s & 7, s >> 3) &&
          (!IsSquareAttackedByBlack(node, s & 7, s >> 3) || CanWhiteCaptureThenPromote(node, s))))) {
        MarkReply(e.pReply, MOVE_MARK_SINGLED_OUT);
        return PT_CONTINUE;
    }
    const int gain = RegainedBalance(node);
    if (gain >= 2 && (node.m_specialHeuristics & SH_SEASNAKE)) {
        MarkReply(e.pReply, MOVE_MARK_SINGLED_OUT);
        return PT_CONTINUE;
    }
    if (gain >= 2 || (gain == 1 && CountFlightsKingLifted(node) < 2)) {
        const bool bLoose = CountBlackOfficersNearBlackKing(node, s) != 0 || CountWhitePiecesWithin1OfBlackKing(node) < 2 ||
                            CountWhitePiecesWithin2OfBlackKing(node) < 3;
        if (!bLoose || TestMateByChecksShallow(node, 7))
            return PT_CONTINUE;
        const int8_t v = ProbeOutcome(RunProbe(node, TProbeShape::MateInTwo, e.j), e.bDoubtful);
        if (v != PT_FALL_BACK)
            return v;
        const bool bNoQueenMate = node.m_shPliesLeft < 5 || node.m_nWhiteQueens < 2 || CountWhiteQueensNearBlackKing(node) < 2 ||
                                  !FindMateInThree(node);
        return bNoQueenMate ? PT_REJECTED : PT_CONTINUE;
    }
    if (FindMateByChecksSingleEscapeExt(node))
        return PT_CONTINUE;
    const int8_t v = ProbeOutcome(RunProbe(node, TProbeShape::CheckingMateInTwo, e.j), e.bDoubtful);
    return v == PT_FALL_BACK ? QuietThreatFallBack(node) : v;
}


bool IsEdgeSquare(int s)
{
    return (s & 7) == 0 || (s & 7) == 7 || (s >> 3) == 0 || (s >> 3) == 7;
}

// The only man strictly between q and the black king on their line, or -1.
int OnlyManBetween(const TChessboard& node, int q, int bk)
{
    const int d = geometry::g_Direction[q][bk];
    if (d == geometry::DIR_NONE)
        return -1;
    int only = -1;
    for (int s = q + geometry::kDirStep[d]; s != bk; s += geometry::kDirStep[d])
        if (node.m_squares[s] != EMPTY) {
            if (only >= 0)
                return -1;
            only = s;
        }
    return only;
}

// The key-line piece k pins the black man on the key square q to its king,
// the figure stepped between them from q's only defender, and it cannot
// reach k: the pin still holds.
bool KeepsKeyFigurePin(TChessboard& node, int s)
{
    TChessboard* parent = node.m_pParent;
    const int k = FindKeyLinePiece(node).m_square, q = SolveStateOf(node).m_keyFigure.m_sqKey;
    if (!parent || k >= 64 || q >= 64 || !IsBlackPiece(node.m_squares[q]))
        return false;
    const int from = node.m_lastMove.m_from, bk = node.BlackKingSquare();
    uint8_t defenders[64];
    int n = TestPawnSupportNearSquare(*parent, q & 7, q >> 3, defenders);
    if (SquareDistance(parent->BlackKingSquare(), q) == 1 && !IsAttackedWithSquareVacated(*parent, q & 7, q >> 3, from))
        defenders[n++] = static_cast<uint8_t>(parent->BlackKingSquare());
    return n == 1 && defenders[0] == from && IsSquareBetween(s, k, bk) && OnlyManBetween(node, q, bk) == s &&
           !node.CanPieceReach(k, s);
}

// The black king's inner neighbours (files b to g, ranks 2 to 7) that hold
// no black man and that White does not attack, the king lifted.
int CountInnerFlightSquares(TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    board_scratch::TLiftedMan lifted(node, bk);
    int n = 0;
    const geometry::TKingTargets& around = geometry::g_KingTargets[bk];
    for (int i = 0; i < around.m_nTargets; ++i) {
        const int t = around.m_targets[i];
        n += !IsEdgeSquare(t) && !IsBlackPiece(node.m_squares[t]) && !IsSquareAttackedByWhite(node, t & 7, t >> 3);
    }
    return n;
}

// The probe choice: few white men on the king's zone, or Black with officers
// besides the guarded ones, takes the mate in two, else the forcing three.
TProbeShape ChooseProbe(TChessboard& node)
{
    const int mx = CountWhitePiecesGuardingKingZone(node) +
                   (SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 3 ? 1 : 0);
    const int mw = endgame_material::BlackOfficers(node) - SolveStateOf(node).m_guardedFigures.m_nCount;
    return mx < 4 || mw >= 2 ? TProbeShape::MateInTwo : TProbeShape::ForcingMateInThree;
}

// Far from the end, a figure that stood on a square of the extra guarded
// list at the root and has just stepped out of the black king's reach may
// go when the king stays boxed and White forces a short mate anyway.
bool IsRescuedFromRootSquare(TChessboard& node)
{
    TChessboard* parent = node.m_pParent;
    if (node.m_shPliesLeft < 7 || !parent)
        return false;
    const int s = node.m_lastMove.m_to;
    const uint8_t atRoot = node.TraceSquareBackToRoot(s);
    if (!SolveStateOf(node).m_lstExtraGuardedFigures.Holds(atRoot))
        return false;
    return DoesWhitePieceBearOnBlackKingZone(*parent, node.m_lastMove.m_from) && !DoesWhitePieceBearOnBlackKingZone(node, s) &&
           CountFlightsKingLifted(node) <= 1 && CountWhiteAttackersOfBlackKingZoneWithKing(node) >= 2 && HasUncapturableWhiteCheck(node) &&
           FindForcedMateForPositionTest(node) != 0;
}

// A probe with the outcome rule, its failure sent to the rescue of a figure
// from the extra guarded list and then to the quiet-threat fall-back;
// bEarlyPass false: a mate only lets the next entry run.
int8_t ProbeOrFallBack(TChessboard& node, TProbeShape shape, int j, bool& bDoubtful, bool bEarlyPass = true)
{
    const uint8_t answer = RunProbe(node, shape, j);
    if (answer == 1 && !bEarlyPass)
        return PT_CONTINUE;
    const int8_t v = ProbeOutcome(answer, bDoubtful);
    if (v != PT_FALL_BACK)
        return v;
    return IsRescuedFromRootSquare(node) ? PT_CONTINUE : QuietThreatFallBack(node);
}

// The line's judgement once the figure's place and material are weighed:
// the probe branch when White is ahead by more than Black's men near the
// king and its room, else by White's queen, the king's edge and the
// capture just made.
int8_t ProbeMinorFigure(const TEntry& e, int gain, int near, bool hk)
{
    TChessboard& node = e.node;
    const TChessboard* parent = node.m_pParent;
    const TChessboard* grand = parent ? parent->m_pParent : nullptr;
    if (gain - near - CountFlightsKingLifted(node) >= 1) {
        if (near == 0 && CountWhitePiecesWithin1OfBlackKing(node) >= 2 && CountWhitePiecesWithin2OfBlackKing(node) >= 3)
            return PT_CONTINUE;
        if (TestMateByChecksShallow(node, 7))
            return e.bDoubtful ? PT_CONTINUE : PT_PASSES;
        return ProbeOrFallBack(node, ChooseProbe(node), e.j, e.bDoubtful);
    }
    const bool bOnEdge = node.BlackKingEdgeDistance() == 0;
    if (node.m_nWhiteQueens) {
        if (gain >= 1 && endgame_material::WhiteOfficers(node) >= 2 && CountInnerFlightSquares(node) <= 1 &&
            (node.m_shPliesLeft < 2 || HasUncapturableWhiteCheck(node)))
            return PT_CONTINUE;
        if (TestMateByChecksShallow(node, 7))
            return PT_CONTINUE;
        if (!bOnEdge || hk)
            return ProbeOrFallBack(node, TProbeShape::CheckingMateInTwo, e.j, e.bDoubtful);
        return ProbeOrFallBack(node, ChooseProbe(node), e.j, e.bDoubtful, false);
    }
    if (TestMateByChecksShallow(node, 7))
        return PT_CONTINUE;
    const TMove& white = parent ? parent->m_lastMove : node.m_lastMove;
    const bool bWhiteTook = grand && white.m_from != white.m_to && grand->m_squares[white.m_to] != EMPTY;
    return ProbeOrFallBack(node, bOnEdge && bWhiteTook ? TProbeShape::MateInTwo : TProbeShape::CheckingMateInTwo, e.j,
                           e.bDoubtful);
}

// A guarded bishop, knight or pawn: its place (edge, home, key-figure pin),
// White's hold on the heavy black men, the figure en prise, White's
// material, and at last the probes.
int8_t JudgeGuardedMinorFigure(const TEntry& e)
{
    TChessboard& node = e.node;
    TSolveState& st = SolveStateOf(node);
    TChessboard* parent = node.m_pParent;
    const TChessboard* grand = parent ? parent->m_pParent : nullptr;
    const int s = e.s;
    const uint32_t mask = node.m_specialHeuristics;
    const int heavyBlack = node.m_nBlackRooks + node.m_nBlackQueens;
    if (node.m_squares[s] == BLACK_PAWN && st.m_bSaveQueenRookOption && node.m_nBlackPawns < 5 &&
        CountFlightsKingLifted(node) <= 1)
        return PT_CONTINUE;
    bool hk = e.taken >= KIND_BISHOP;
    if ((mask & SH_KEEPKINGONTHEEDGE) && st.m_bKeepKingOnTheEdgeStrict) {
        const TMove& white = parent ? parent->m_lastMove : node.m_lastMove;
        const bool bWhiteTookHeavy = grand && IsBlackPiece(grand->m_squares[white.m_to]) && (grand->m_squares[white.m_to] & KIND_ROOK);
        if (CountGuardedMajorSquares(node) < heavyBlack || bWhiteTookHeavy)
            return PT_CONTINUE;
    }
    bool bEdgeRule = true;
    if (hk) {
        if (IsSquareWhiteControlledForPawn(node, s) || (parent && WasBlackMoveForced(*parent, node.m_lastMove)))
            hk = false;
        else
            bEdgeRule = false;
    }
    if (bEdgeRule && IsEdgeSquare(s) && !(mask & SH_SWEEPINGWHITEROOK))
        return PT_CONTINUE;
    if (e.registered < 64 && SquareDistance(s, e.registered) <= 1)
        return PT_CONTINUE;
    if ((mask & SH_KEYWHITEFIGURE) && node.m_whiteKingChecker == NO_CHECK && KeepsKeyFigurePin(node, s))
        return PT_CONTINUE;
    const int balance = OfficerBalanceGain(node, false);
    if (node.m_nWhiteQueens && node.BlackKingEdgeDistance() == 0 && endgame_material::WhiteOfficers(node) >= 2 &&
        CountSpecialHeuristicPieceTestsQ(node) + CountSpecialHeuristicPieceTestsR(node) == heavyBlack && balance >= 1) {
        const TMove& white = parent ? parent->m_lastMove : node.m_lastMove;
        if (parent && grand && (white.m_from == white.m_to || grand->m_squares[white.m_to] == EMPTY))
            parent->m_dontLetFigureUnblockSquares[e.j] = 255; // the rest of the parent's replies let it go
        return PT_CONTINUE;
    }
    const bool bEnPrise = node.CanWhitePawnCaptureOn(s & 7, s >> 3) ||
                          (IsSquareAttackedByWhite(node, s & 7, s >> 3) && !IsSquareAttackedByBlack(node, s & 7, s >> 3));
    if (bEnPrise && !hk) {
        MarkReply(e.pReply, MOVE_MARK_SINGLED_OUT);
        return PT_CONTINUE;
    }
    if (bEnPrise && node.m_shPliesLeft > 1 && CanWhiteMateInTwoByMoveTo(node, s))
        return PT_CONTINUE;
    if (HoldsCornerBattery(node))
        return PT_CONTINUE;
    const int gain = RegainedBalance(node);
    int near = -1;
    if (gain >= 1) {
        near = CountBlackOfficersNearBlackKing(node, s);
        if (gain >= 2 && (mask & SH_SEASNAKE))
            return PT_CONTINUE;
    }
    return ProbeMinorFigure(e, gain, near, hk);
}

} // namespace

int8_t TestRelaxedGuardedFigures(TChessboard& node, TMove* pReply, bool& bDoubtful)
{
    TSolveState& st = SolveStateOf(node);
    const int count = std::min<int>(st.m_guardedFigures.m_nCount, 8);
    const int to = node.m_lastMove.m_to;
    const int taken = PieceKind(TakenByBlack(node));
    for (int j = 0; j < count; ++j) {
        const int s = node.m_dontLetFigureUnblockSquares[j];
        if (s >= 64 || s != to || node.m_lastMove.m_from == to || !IsBlackPiece(node.m_squares[s]))
            continue;
        st.m_nGuardedEntry = static_cast<uint8_t>(j);
        const TEntry e{node, pReply, bDoubtful, j, s, st.m_guardedFigures.m_rootSquares[j], taken};
        const int kind = PieceKind(node.m_squares[s]);
        const int8_t v = kind == KIND_ROOK || kind == KIND_QUEEN ? JudgeGuardedHeavyFigure(e)
                                                                 : JudgeGuardedMinorFigure(e);
        if (v != PT_CONTINUE)
            return v;
    }
    return PT_CONTINUE;
}
