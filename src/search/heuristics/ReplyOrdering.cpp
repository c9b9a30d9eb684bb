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
#include "search/heuristics/ReplyOrdering.h"
#include "search/heuristics/ReplyScoring.h"
#include "search/runtime/SearchContext.h"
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

bool AreAllMovesFromOneSquare(const TChessboard& node, const TMove* moves, int count)
{
    if (count <= 0 || PieceKind(node.m_squares[moves[0].m_from]) == KIND_PAWN)
        return false;
    for (int i = 1; i < count; ++i)
        if (moves[i].m_from != moves[0].m_from)
            return false;
    return true;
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
    a.edgeValue = KingEdgeValue(node, node.m_nodeFlags);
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

enum class TPassEnd { Sorted, Cut };

// One pass over the list: each reply made on the child slot and scored.
// Cut: the reply that ends White's chances stands at entry 0.
TPassEnd ScorePass(TChessboard& node, TMove* moves, int count, TNodeAnalysis& a)
{
    AnalyzeNode(node, a);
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
        TReplyScore s{0, 0};
        ScoreReply(node, child, moves[i], a, s);
        moves[i].m_score = static_cast<uint8_t>(ComposeScore(s.major, s.minor));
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
    // Refused replies, sorted last, move no man.
    count = KeptCount(moves, count);
    if (a.kingReplies != 0 || node.m_blackKingChecker != NO_CHECK || count <= 0)
        return false;
    if (!AreAllMovesFromOneSquare(node, moves, count))
        return false;
    const int s = moves[0].m_from;
    return SquareDistance(s, node.BlackKingSquare()) != 1 || node.IsSquareAttackedByWhite(s & 7, s >> 3);
}

} // namespace

int OrderReplies(TChessboard& node, int count, TMove* moves)
{
    TOrderingNesting nesting(node);
    if (count <= 0)
        return 0;
    TNodeAnalysis a;
    a.whiteOfficers = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
    a.blackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
    a.noHeavyPieces = node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nBlackRooks + node.m_nBlackQueens == 0;
    a.secondPass = false;
    if (ScorePass(node, moves, count, a) == TPassEnd::Cut)
        return 1;
    if (WantsSecondPass(node, moves, count, a)) {
        a.secondPass = true;
        if (ScorePass(node, moves, count, a) == TPassEnd::Cut)
            return 1;
    }
    return KeptCount(moves, count);
}

} // namespace reply_ordering

int OrderMovesQuick(TChessboard& node, uint8_t count, TMove* moves)
{
    return reply_ordering::OrderReplies(node, count, moves);
}

int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves)
{
    return reply_ordering::OrderReplies(node, count, moves);
}
