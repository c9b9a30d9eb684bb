// The relaxed form of the SH_DONTLETFIGUREUNBLOCK block: each guarded black
// figure is followed on its square, and its move is judged by material, by
// where it went, and by short probes that show whether White still mates.

#include <algorithm>

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/EndgameMaterial.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/PawnPromotionThreat.h"
#include "board/predicates/PositionTestPredicates.h"
#include "board/predicates/RelaxationPredicates.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/PositionTestSupport.h"
#include "search/heuristics/TrialServices.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/GuardedFigureProbes.h"
#include "search/short/ShortSolvers.h"

using namespace position_test;

namespace {

// A probe's answer sent on to the quiet-threat fall-back.
constexpr int8_t PT_FALL_BACK = 101;

// A white rook or queen other than the man on sq stands on its rank or file
// with at most one man between.
bool IsSquareBackedByHeavyPiece(const TChessboard& b, int sq)
{
    for (int d = 0; d < 4; ++d) {
        int between = 0, s = sq;
        for (int n = geometry::g_RayLength[sq][d]; n > 0 && between <= 1; --n) {
            s += geometry::kDirStep[d];
            const TPieceCode code = b.m_squares[s];
            if (code == WHITE_ROOK || code == WHITE_QUEEN)
                return true;
            between += code != EMPTY;
        }
    }
    return false;
}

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
    if (node.m_squares[r] != WHITE_ROOK || !IsSquareBackedByHeavyPiece(node, r))
        return false;
    for (int f = (r & 7) + df, rr = (r >> 3) + dr; f >= 0 && f < 8 && rr >= 0 && rr < 8; f += df, rr += dr) {
        const TPieceCode code = node.m_squares[MakeSquare(f, rr)];
        if (code != EMPTY)
            return code == WHITE_BISHOP || code == WHITE_QUEEN;
    }
    return false;
}

// White's men other than pawns, king included, within r of the black king.
int CountWhiteMenInKingBox(const TChessboard& node, int r)
{
    return CountInBlackKingBox(node, r, [](int, TPieceCode c) { return IsWhitePiece(c) && PieceKind(c) != KIND_PAWN; });
}

// White queens near the black king: within two squares of it, or seeing a
// square next to it over an open line.
int CountActiveWhiteQueens(const TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    int active = 0;
    for (int q = 0; q < 64; ++q) {
        if (node.m_squares[q] != WHITE_QUEEN)
            continue;
        bool bActive = SquareDistance(q, bk) <= 2;
        const geometry::TKingTargets& around = geometry::g_KingTargets[bk];
        for (int i = 0; i < around.m_nTargets && !bActive; ++i)
            bActive = around.m_targets[i] != q && geometry::SlidesTo(node.m_squares, q, around.m_targets[i], 0x0C);
        active += bActive;
    }
    return active;
}

// White can take on sq so that every Black retake there is refused or still
// leaves a seventh-rank pawn promoting.
bool CanCaptureKeepingPromotion(TChessboard& node, int sq)
{
    if (node.m_shPliesLeft <= 2 || !CanSeventhRankPawnPromoteAtOnce(node))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (uint8_t i = 0; i < n; ++i) {
        if (moves[i].m_to != sq)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove take = moves[i];
        if (!child.MakeWhiteMove(take))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t k = GenerateBlackMovesBySquare(child, replies);
        bool bKept = true;
        for (uint8_t r = 0; r < k && bKept; ++r) {
            if (replies[r].m_to != sq)
                continue;
            TChessboard& after = CopyToChildSlot(child);
            TMove retake = replies[r];
            const TBlackMoveResult made = after.MakeBlackMove(retake, false);
            bKept = made == BLACK_MOVE_REFUSED || (made == BLACK_MOVE_MADE && CanSeventhRankPawnPromote(after));
        }
        if (bKept)
            return true;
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
// answer 2 (undecided).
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
// 1 and a white pawn promotes by force.
int RegainedBalance(TChessboard& node)
{
    const int b = OfficerBalanceGain(node, false);
    return (b == 0 || b == 1) && HasPawnPromotionThreat(node, true) ? b + 1 : b;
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
    if (HoldsCornerBattery(node))
        return PT_CONTINUE;
    if (e.taken < KIND_BISHOP &&
        (node.CanWhitePawnCaptureOn(s & 7, s >> 3) ||
         (node.IsSquareAttackedByWhite(s & 7, s >> 3) &&
          (!node.IsSquareAttackedByBlack(s & 7, s >> 3) || CanCaptureKeepingPromotion(node, s))))) {
        MarkReply(e.pReply, MOVE_MARK_SINGLED_OUT);
        return PT_CONTINUE;
    }
    const int gain = RegainedBalance(node);
    if (gain >= 2 && (node.m_specialHeuristics & SH_SEASNAKE)) {
        MarkReply(e.pReply, MOVE_MARK_SINGLED_OUT);
        return PT_CONTINUE;
    }
    if (gain >= 2 || (gain == 1 && CountFlightsKingLifted(node) < 2)) {
        const bool bLoose = CountBlackOfficersNearBlackKing(node, s) != 0 || CountWhiteMenInKingBox(node, 1) < 2 ||
                            CountWhiteMenInKingBox(node, 2) < 3;
        if (!bLoose || TestMateByChecksShallow(node, 7))
            return PT_CONTINUE;
        const int8_t v = ProbeOutcome(RunProbe(node, TProbeShape::MateInTwo, e.j), e.bDoubtful);
        if (v != PT_FALL_BACK)
            return v;
        const bool bNoQueenMate = node.m_shPliesLeft < 5 || node.m_nWhiteQueens < 2 || CountActiveWhiteQueens(node) < 2 ||
                                  !FindMateInThree(node);
        return bNoQueenMate ? PT_REJECTED : PT_CONTINUE;
    }
    if (FindMateByChecksSingleEscapeExt(node))
        return PT_CONTINUE;
    const int8_t v = ProbeOutcome(RunProbe(node, TProbeShape::CheckingMateInTwo, e.j), e.bDoubtful);
    return v == PT_FALL_BACK ? QuietThreatFallBack(node) : v;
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
                                                                 : TestGuardedMinorFigure(node, pReply, bDoubtful, j);
        if (v != PT_CONTINUE)
            return v;
    }
    return PT_CONTINUE;
}
