// Whether White keeps a forced-mate candidate: cheap groups first (checks),
// dear ones (threat filters running short searches) last, stopping at the
// first group with a move; when none has one, the tail groups are collected.

#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/predicates/combined/CandidateAdders.h"
#include "board/node/Chessboard.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/checks/CheckingMoves.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/LegalMoveFilters.h"

bool HasFewFlightSquares(TChessboard& node)
{
    board_scratch::TLiftedMan king(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node) <= 2;
}

uint8_t AddPromotionsWhenShortOfForce(TChessboard& node, uint8_t start, TMove* list)
{
    const int minor = node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (node.m_nWhiteQueens == 0 || (node.m_nWhiteQueens == 1 && minor < 3))
        return AddWhitePawnPromotions(node, start, list);
    return start;
}

bool MayCaptureChecker(TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent)
        return true;
    const TChessboard* grand = parent->m_pParent;
    if (!grand || grand->m_whiteKingChecker < 0)
        return true;
    const int checker = node.m_whiteKingChecker;
    return checker == node.m_lastMove.m_to && node.m_squares[checker] != BLACK_PAWN && CompareCaptureValue(node) &&
           !DoAllMovesToSquareStalemate(node, checker);
}

namespace {

// The line from the search's root to the node is the variant's up to White's
// move number w: its move 2w - 3 is the node's last move, and so on up the
// parents down to its first move.
bool FollowsVariant(const TChessboard& node, const std::vector<TMove>& variant, int w)
{
    const int n = 2 * w - 3;
    if (n < 0 || n >= static_cast<int>(variant.size()))
        return false;
    const TChessboard* b = &node;
    for (int i = n; i >= 0; --i, b = b->m_pParent) {
        if (!b || !b->m_pParent || !(b->m_lastMove == variant[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

} // namespace

bool FindSortIndicationMove(const TChessboard& node, TMove& move)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem || pProblem->m_SearchSortIndications.IsEmpty())
        return false;
    const TSortIndicationRules& rules = pProblem->m_SearchSortIndications.m_Rules;
    const int h = (static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft)) / 2 + 1;
    // The named moves of White's move number first, then those given
    // without one; the first that applies to the line decides.
    for (const int number : {h, 0}) {
        const auto it = rules.find(static_cast<int16_t>(number));
        if (it == rules.end())
            continue;
        for (const TSortIndication& rule : it->second) {
            // At the search's root every record applies; below it only a
            // variant's, along its own line.
            if (node.m_pParent && (!rule.m_pVariant || !FollowsVariant(node, *rule.m_pVariant, rule.m_shMoveNumber)))
                continue;
            move = TMove{rule.m_sqFrom, rule.m_sqTo, rule.m_byPromotion, 0};
            return true;
        }
    }
    return false;
}

// The indicated move of the problem, outside quicker-mate searches.
uint8_t AddSortIndicationMove(TChessboard& node, uint8_t start, TMove* list)
{
    TMove m{};
    if (node.m_pContext->Fields().m_bQuickerMateMode != 0 || !FindSortIndicationMove(node, m))
        return start;
    if (start >= MAX_MOVES || m.m_from > 63 || m.m_to > 63 || m.m_from == m.m_to ||
        std::find(list, list + start, m) != list + start || !node.IsMoveValid(m))
        return start;
    list[start] = m;
    return start + 1;
}

namespace {

// The mate-in-one threat filter, which the checks-only kinds ask in check
// with its second member in both generator sets.
constexpr uint8_t kThreatLevelMateInOne = 3;

uint8_t LegalChecks(TChessboard& node, TMove* list)
{
    return FilterLegalWhiteMoves(node, list, GenerateWhiteCheckingMoves(node, list));
}


bool IsQueen(TPieceCode code) { return code == WHITE_QUEEN || code == BLACK_QUEEN; }

// With two white queens, the captures of the checker or of a black queen.
uint8_t AddQueenOrCheckerCaptures(TChessboard& node, uint8_t start, TMove* list)
{
    if (node.m_nWhiteQueens < 2)
        return start;
    const uint8_t n = FindQueenOrCheckerCapture(node, start, list);
    uint8_t kept = start;
    for (int i = start; i < n; ++i) {
        const int t = list[i].m_to;
        if (t == node.m_whiteKingChecker || node.m_squares[t] == BLACK_QUEEN)
            list[kept++] = list[i];
    }
    return kept;
}


// The threat filter a kind uses at this node.
uint8_t FilterKind(const TChessboard& node, uint8_t kind)
{
    if (kind == 1 || kind == 2)
        return 6;
    if (kind == 5 && node.m_shPliesAtRoot >= 23 && node.m_shPliesLeft + 5 >= node.m_shPliesAtRoot)
        return 6;
    return kind;
}

uint8_t SelectChecksKind(TChessboard& node, TMove* list)
{
    if (const uint8_t n = LegalChecks(node, list))
        return n;
    uint8_t n = AddQueenOrCheckerCaptures(node, 0, list);
    return AddSortIndicationMove(node, n, list);
}

uint8_t SelectCheckKinds(TChessboard& node, uint8_t kind, bool bFirst, TMove* list, bool bRepeated)
{
    const bool bInCheck = node.m_whiteKingChecker >= 0;
    uint8_t n = LegalChecks(node, list);
    if (n == 0 && HasFewFlightSquares(node))
        n = GenerateWhitePawnAdvances(node, 0, list);
    if (n == 0 && bInCheck)
        n = GenerateWhiteMoves2(node, 0, list);
    if (n == 0)
        n = FindQuietMateThreatMove(node, 0, list);
    if (n == 0 && kind == 2)
        n = FindPawnMateThreatMove(node, 0, list);
    if (n == 0)
        n = FindBishopMateThreatMove(node, 0, list);
    if (n == 0 && bInCheck && MayCaptureChecker(node))
        n = FindFFMThreatMove(node, kThreatLevelMateInOne, false, 0, list);
    if (n != 0)
        return n;
    if (bRepeated)
        n = FindFFMThreatMove(node, FilterKind(node, kind), bFirst, n, list);
    n = AddQueenOrCheckerCaptures(node, n, list);
    n = AddPromotionsWhenShortOfForce(node, n, list);
    return AddSortIndicationMove(node, n, list);
}

uint8_t SelectThreatKinds(TChessboard& node, uint8_t kind, bool bFirst, TMove* list)
{
    uint8_t n = HasFewFlightSquares(node) ? GenerateWhitePawnAdvances(node, 0, list) : 0;
    if (n == 0 && node.m_whiteKingChecker >= 0)
        n = GenerateWhiteMoves2(node, 0, list);
    if (n == 0)
        n = FindFFMThreatMove(node, FilterKind(node, kind), bFirst, 0, list);
    if (n == 0)
        n = GenerateWhiteMoves3(node, 0, list);
    if (n == 0)
        n = AddLoneBlackQueenCaptures(node, 0, list);
    if (n == 0 && WhiteJustTookQueen(node))
        n = kind == 3 ? AddThreatMovesKind3(node, 0, list) : AddPawnThreatMoves(node, kind, 0, list);
    if (n != 0)
        return n;
    n = AddQueenOrCheckerCaptures(node, n, list);
    if (kind >= 5 && node.m_pContext->Fields().m_bFFMAddCaptures)
        n = FFMKindCommonStep(node, n, list);
    n = AddPromotionsWhenShortOfForce(node, n, list);
    return AddSortIndicationMove(node, n, list);
}

} // namespace

bool WhiteJustTookQueen(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent)
        return false;
    return IsQueen(parent->m_pParent->m_squares[parent->m_lastMove.m_to]);
}

uint8_t SelectFFMMoves(TChessboard& node, uint8_t kind, bool bFirst, TMove* list, bool bRepeated)
{
    if (kind == 0)
        return SelectChecksKind(node, list);
    if (kind <= 2)
        return SelectCheckKinds(node, kind, bFirst, list, bRepeated);
    if (kind <= 9)
        return SelectThreatKinds(node, kind, bFirst, list);
    return 0;
}

uint8_t SelectFFMMovesByKind(TChessboard& node, TMove* list, bool bRepeated)
{
    const uint8_t kind = node.m_pContext->Fields().m_nFFMKind;
    if (kind > 9)
        return 0;
    // The roots take their VerifyHeuristics-1 form also when the whole cycle
    // runs twice; the candidates below them do not: only selector 1 or the
    // initial edge pass picks the first member here.
    const TSolveState& st = SolveStateOf(node);
    const bool bFirst = st.m_byVerifyHeuristics == 1 || st.m_bFFMInitialEdgePass != 0;
    return SelectFFMMoves(node, kind, bFirst, list, bRepeated);
}
