// Ordering of Black's replies after a White move.  A mate prover is as fast
// as it finds the refutation of a wrong White move, so the reply most likely
// to refute is searched first.  The orderings only reorder: every reply is
// made once on the child slot, replies the move maker refuses are dropped,
// and a reply that shows at once that White cannot mate any more is put
// alone in front.  Nothing is pruned, proved or stored here.

#include <algorithm>

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/BoardTables.h"
#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/ReplyOrderingTests.h"
#include "search/heuristics/ReplyOrdering.h"
#include "search/heuristics/ReplyScoring.h"
#include "search/heuristics/PositionTest.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchResults.h"
#include "search/short/ShortSolvers.h"

namespace reply_ordering {

int KingEdgeValue(const TChessboard& board, uint16_t nodeFlags)
{
    const int d = board.BlackKingEdgeDistance();
    if (d != 0)
        return 1 - d;
    const int f = board.m_blackKingFile, r = board.m_blackKingRank;
    const bool corner = (f == 0 || f == 7) && (r == 0 || r == 7);
    if (nodeFlags & NF_BLACK_KING_NOT_HEMMED)
        return corner ? 3 : 1;
    if (nodeFlags & NF_PRESELECTED)
        return corner ? 20 : 12;
    return corner ? 8 : 4;
}

int8_t ComposeScore(int major, int minor)
{
    return static_cast<int8_t>(std::clamp(4 * major + minor, -128, 126));
}

namespace {

// The analysis of the node that stays the same for every reply of a pass.
void AnalyzeNode(const TChessboard& node, TNodeAnalysis& a)
{
    a.kingReplies = 0;
    std::fill(std::begin(a.nodeFreeSquares), std::end(a.nodeFreeSquares), int8_t{-1});
    a.edgeValue = KingEdgeValue(node, node.m_nodeFlags);
    a.whiteHeavyAndBishops = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops;
    auto material = [](int pawns, int knights, int bishops, int rooks, int queens) {
        return pawns + 3 * (knights + bishops) + 5 * rooks + 9 * queens;
    };
    const int white = material(node.m_nWhitePawns, node.m_nWhiteKnights, node.m_nWhiteBishops, node.m_nWhiteRooks,
                               node.m_nWhiteQueens);
    const int black = material(node.m_nBlackPawns, node.m_nBlackKnights, node.m_nBlackBishops, node.m_nBlackRooks,
                               node.m_nBlackQueens);
    a.blackMaterialFlag = (node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED) || black >= 2 * white - 2;
}

// The reply with the lowest score is searched first; replies of equal score
// keep their generation order so that a search is reproducible.  The lists
// are short: an insertion sort, which needs no buffer.
void SortByScore(TMove* moves, int count)
{
    for (int i = 1; i < count; ++i) {
        const TMove m = moves[i];
        const int8_t score = static_cast<int8_t>(m.m_score);
        int j = i;
        for (; j > 0 && static_cast<int8_t>(moves[j - 1].m_score) > score; --j)
            moves[j] = moves[j - 1];
        moves[j] = m;
    }
}

// Restores the nesting count of the orderings on every way out.
class TOrderingNesting {
public:
    explicit TOrderingNesting(TChessboard& node) : m_fields(node.m_pContext->Fields())
    {
        if (m_fields.m_nOrderingNesting == 0)
            SolveStateOf(node).m_pOrderingRoot = &node;
        ++m_fields.m_nOrderingNesting;
    }
    ~TOrderingNesting() { --m_fields.m_nOrderingNesting; }
    TOrderingNesting(const TOrderingNesting&) = delete;
    TOrderingNesting& operator=(const TOrderingNesting&) = delete;

private:
    TBoardSolveFields& m_fields;
};

enum class TPassEnd { Sorted, Cut, Failed };

// What the ordering's instances do beyond scoring.
struct TOrderingRules {
    bool positionTest; // the position test judges each reply in the passes with heuristics
};

// The parent links from the child up to the first node with `plies` left:
// how far back a repeated position stood.  Without the longer-mate mode the
// plies tell it at once.
int RepetitionDistance(const TChessboard& child, int plies)
{
    if (!SolveStateOf(child).m_bQuickerMateMode)
        return plies - child.m_shPliesLeft;
    int links = 0;
    for (const TChessboard* y = &child; y; y = y->m_pParent, ++links)
        if (y->m_shPliesLeft == plies)
            return links;
    return 65535;
}

void RaiseNodeNeededDepth(TChessboard& node, int plies)
{
    int16_t& word = node.m_pContext->Fields().m_NeededDepth[node.m_shPliesLeft];
    word = static_cast<int16_t>(std::max<int>(word, plies));
}

// One pass over the list: each reply made on the child slot and scored.
// Cut: the reply that ends White's chances stands at entry 0.  Failed:
// White's move fails (or is not settled) here; *pFailure holds the result.
TPassEnd ScorePass(TChessboard& node, TMove* moves, int count, TNodeAnalysis& a, const TOrderingRules& rules, int* pFailure)
{
    AnalyzeNode(node, a);
    bool bRepetitionPending = false;
    int repetitionPlies = SEARCH_STACK_SLOTS - 1;
    const bool bFinalRules = AreFinalPassRulesInForce(node);
    const bool bPositionTest = rules.positionTest && node.m_passState < PASS_FINAL;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = moves[i];
        const uint8_t r = child.MakeBlackMove(made, false);
        if (r == 0) {
            moves[i].m_score = static_cast<uint8_t>(SCORE_NOT_A_CANDIDATE);
            continue;
        }
        if (r != 1) {
            moves[0] = moves[i];
            return TPassEnd::Cut;
        }
        // A reply back to an earlier position of the line: White gained
        // nothing by its moves since, so its move cannot be the way to the
        // shortest mate.  Under the final-pass rules a repetition from afar
        // is searched first, and a near one leaves the node unsettled once
        // every reply has been looked at.  In the passes with heuristics the
        // reply is scored like any other: ending the node there marks whole
        // subtrees unsettled, keeps their plain no-mate results out of the
        // register and costs far more than it saves.
        const TChessboard* x = bFinalRules ? FindDecidingRepetition(node, child) : nullptr;
        if (x) {
            const int h = x->m_shPliesLeft;
            if (RepetitionDistance(child, h) > 4) {
                moves[i].m_score = static_cast<uint8_t>(int8_t{-128});
            } else {
                bRepetitionPending = true;
                repetitionPlies = std::min(repetitionPlies, h);
            }
            continue;
        }
        const int8_t verdict = bPositionTest ? TestPositionByHeuristics<false>(child, &moves[i]) : int8_t{PT_PASSES};
        if (verdict > 0) {
            *pFailure = -verdict;
            return TPassEnd::Failed;
        }
        if (bRepetitionPending)
            continue;
        const int base = verdict < 0 ? -2 : 0;
        TReplyScore s{base, base};
        ScoreReply(node, child, moves[i], a, s);
        moves[i].m_score = static_cast<uint8_t>(ComposeScore(s.major, s.minor));
    }
    if (bRepetitionPending) {
        RaiseNodeNeededDepth(node, repetitionPlies);
        *pFailure = SR_DEPTH_PROBLEM;
        return TPassEnd::Failed;
    }
    SortByScore(moves, count);
    return TPassEnd::Sorted;
}

int KeptCount(const TMove* moves, int count)
{
    while (count > 0 && static_cast<int8_t>(moves[count - 1].m_score) == SCORE_NOT_A_CANDIDATE)
        --count;
    return count;
}

// The replies are all moves of one piece standing away from the black king
// (or on a square White attacks): a second pass then puts the checks of
// that piece before its quiet moves.
bool WantsSecondPass(const TChessboard& node, const TMove* moves, int count, const TNodeAnalysis& a)
{
    if (a.kingReplies != 0 || node.m_blackKingChecker != NO_CHECK || count <= 0)
        return false;
    // Refused replies, sorted last, move no man.
    if (!AreAllMovesFromOneSquare(node.m_squares, moves, count, true))
        return false;
    const int s = moves[0].m_from;
    return SquareDistance(s, node.BlackKingSquare()) != 1 || node.IsSquareAttackedByWhite(s & 7, s >> 3);
}

} // namespace

namespace {

int OrderRepliesBy(TChessboard& node, int count, TMove* moves, const TOrderingRules& rules)
{
    TOrderingNesting nesting(node);
    if (count <= 0)
        return 0;
    TNodeAnalysis a;
    a.whiteOfficers = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
    a.blackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
    a.noHeavyPieces = node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nBlackRooks + node.m_nBlackQueens == 0;
    a.secondPass = false;
    int failure = 0;
    TPassEnd end = ScorePass(node, moves, count, a, rules, &failure);
    if (end == TPassEnd::Sorted && WantsSecondPass(node, moves, count, a)) {
        a.secondPass = true;
        end = ScorePass(node, moves, count, a, rules, &failure);
    }
    if (end == TPassEnd::Cut)
        return 1;
    if (end == TPassEnd::Failed)
        return failure;
    return KeptCount(moves, count);
}

} // namespace

} // namespace reply_ordering

// The short solvers' instance: they are exact, so no heuristic judges a reply.
int OrderMovesQuick(TChessboard& node, uint8_t count, TMove* moves)
{
    return reply_ordering::OrderRepliesBy(node, count, moves, reply_ordering::TOrderingRules{false});
}

int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves)
{
    return reply_ordering::OrderRepliesBy(node, count, moves, reply_ordering::TOrderingRules{true});
}
