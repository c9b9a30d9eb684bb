// The threat filters that widen a forced-mate kind's checks by moves after
// which White would mate quickly if Black did nothing, and by the few
// forcing or winning moves a threat search would miss.  The cheap rules
// (check, single reply, battery) come before any mate search.

#include "search/heuristics/forcedmatesteps/ThreatFilters.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/MaterialValue.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/NodeTests.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// Black queens, rooks, bishops and knights: the codes above the pawn's.
constexpr TPieceCode kFirstBlackOfficer = BLACK_BISHOP;

// The pass node again, in its own child slot, searched no deeper than
// `plies`; its parent is the tested node, as the pass node's is.
TChessboard& LimitedCopy(TChessboard& tested, TChessboard& passed, uint16_t plies)
{
    TChessboard& copy = CopyToChildSlot(passed);
    copy.m_pParent = &tested;
    copy.m_shPliesLeft = plies;
    return copy;
}

// "#2+": a mate in two, or with five plies the register's short probe.
bool IsMateInTwoPlusAfterPass(TChessboard& tested, TChessboard& passed)
{
    const uint16_t p = passed.m_shPliesLeft;
    if (p <= 1)
        return false;
    if (p <= 3)
        return FindMateInTwo(passed);
    if (p <= 5)
        return ProbeNodeWithRegisterB(passed) != 0;
    return ProbeNodeWithRegisterB(LimitedCopy(tested, passed, 5)) != 0;
}

// The test that judges a capture after which the capturing man stands safe.
TThreatLevel SafeCaptureLevel(TThreatLevel level)
{
    switch (level) {
    case TThreatLevel::One: return TThreatLevel::Two;
    case TThreatLevel::OnePlus: return TThreatLevel::TwoPlus;
    case TThreatLevel::Two: return TThreatLevel::Three;
    default: return TThreatLevel::Four;
    }
}

using endgame_material::BlackOfficers;

bool HasQueenOrRook(const TChessboard& b) { return b.m_nWhiteQueens + b.m_nWhiteRooks > 0; }

// A black queen that White could take at the node.
bool HasCapturableBlackQueen(TChessboard& node)
{
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_QUEEN && CanWhiteCaptureOnSquare(node, s & 7, s >> 3, NO_SQUARE))
            return true;
    return false;
}

enum class TAdmit { Every, First };

template <TAdmit kAdmit>
uint8_t FilterThreatMoves(TChessboard& node, TThreatLevel level, bool bFirst, uint8_t start, TMove* list,
                          const TMove* pOnly)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    const int officers = BlackOfficers(node);
    const bool bNodeQueenOrRook = HasQueenOrRook(node);
    const int blackKing = node.BlackKingSquare();
    uint8_t count = start;
    // Whether a black queen stands capturable is asked once, and only when
    // a cheap capture makes it matter.
    int queenCapturable = -1;
    // The list stops at the engine's capacity, so the 8-bit count never wraps.
    for (int i = 0; i < n && count < MAX_MOVES; ++i) {
        const TMove m = moves[i];
        if ((pOnly && !(m == *pOnly)) || std::find(list, list + start, m) != list + start)
            continue;
        const int t = m.m_to;
        const TPieceCode x = node.m_squares[t];
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if (!child.MakeWhiteMove(made))
            continue;
        bool bAdmit = child.m_blackKingChecker != NO_CHECK || (bFirst && child.HasSingleBlackLegalMove());
        if (!bAdmit && x != EMPTY && child.m_squares[t] != WHITE_PAWN)
            bAdmit = board_scratch::IsLineBehindOpenTo(child.m_squares, child.BlackKingSquare(), t, COLOR_WHITE);
        // A mobile officer near the king taken for nothing.
        if (!bAdmit && level != TThreatLevel::One && x >= kFirstBlackOfficer && SquareDistance(t, blackKing) <= 3 &&
            officers <= 4 && (level != TThreatLevel::OnePlus || bNodeQueenOrRook))
            bAdmit = !CanBlackTakeCheckingMan(child) && !IsBlackPieceImmobile(node, t & 7, t >> 3);
        if (!bAdmit) {
            bool bSafeCaptureTest = false;
            if (x != EMPTY && bNodeQueenOrRook && officers <= 4) {
                bool bQueenLeft = false;
                if (board_scratch::PieceValueOf(x) <= 3 && node.m_nBlackQueens > 0) {
                    if (queenCapturable < 0)
                        queenCapturable = HasCapturableBlackQueen(node) ? 1 : 0;
                    bQueenLeft = queenCapturable == 1;
                }
                bSafeCaptureTest = !bQueenLeft && !CanBlackTakeCheckingMan(child);
            }
            bAdmit = IsThreatAfterBlackPass(child, bSafeCaptureTest ? SafeCaptureLevel(level) : level) ||
                     IsZugzwangMove(child, t, x);
        }
        if (!bAdmit)
            continue;
        list[count++] = m;
        if constexpr (kAdmit == TAdmit::First)
            break;
    }
    return count;
}

} // namespace

bool IsZugzwangMove(TChessboard& child, int target, uint8_t captured)
{
    if (child.m_shPliesLeft <= 2)
        return false;
    const unsigned white = static_cast<uint16_t>(material::WhiteValue(child));
    const unsigned black = static_cast<uint16_t>(material::BlackValue(child));
    if (white <= black)
        return false;
    unsigned flights;
    {
        board_scratch::TLiftedMan king(child, child.BlackKingSquare());
        flights = CountBlackKingFlightSquares(child);
    }
    unsigned allowed = 0;
    if (captured >= kFirstBlackOfficer)
        allowed = 1;
    else if (captured == BLACK_PAWN)
        allowed = IsSoleGuardOfBlackPromotion(child, target) ? 1 : 0;
    if (flights > allowed)
        return false;
    if (FindCapturableWhitePiece(child) != 255)
        return false;
    return HasBlackSafeMoveAfterPass(child) == (flights != 0);
}

TThreatLevel ThreatLevelOfKind(uint8_t kind)
{
    return static_cast<TThreatLevel>(std::clamp<int>(kind, 3, 9) - 3);
}

bool IsThreatAfterBlackPass(TChessboard& node, TThreatLevel level)
{
    if (node.m_blackKingChecker != NO_CHECK || !node.m_pContext || node.m_shPliesLeft == 0)
        return false;
    if (level == TThreatLevel::Two)
        return IsMateInTwoAfterBlackPass(node);
    TChessboard& passed = board_scratch::MakePassChild(node, node.BlackKingSquare());
    if (FindMateInOne(passed))
        return true;
    switch (level) {
    case TThreatLevel::OnePlus: return SearchWhiteMovesVariant(passed);
    case TThreatLevel::TwoPlus: return IsMateInTwoPlusAfterPass(node, passed);
    case TThreatLevel::Three: return FindMateInThree(passed);
    case TThreatLevel::Four: return FindMateInFour(passed);
    case TThreatLevel::Five: return LookForQuickerMateSingleTry(passed) != 0;
    default: return false;
    }
}

uint8_t AddThreatMoves(TChessboard& node, TThreatLevel level, bool bFirst, uint8_t start, TMove* list,
                       const TMove* pOnly)
{
    return FilterThreatMoves<TAdmit::Every>(node, level, bFirst, start, list, pOnly);
}

uint8_t FindThreatMove(TChessboard& node, TThreatLevel level, bool bFirst, uint8_t start, TMove* list)
{
    return FilterThreatMoves<TAdmit::First>(node, level, bFirst, start, list, nullptr);
}

uint8_t FindFFMThreatMove(TChessboard& node, uint8_t kind, bool bFirst, uint8_t start, TMove* list)
{
    return FindThreatMove(node, ThreatLevelOfKind(kind), bFirst, start, list);
}
