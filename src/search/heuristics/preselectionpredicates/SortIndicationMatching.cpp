#include "search/heuristics/preselectionpredicates/SortIndicationMatching.h"

#include <iterator>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;

namespace {

// The node two plies up, or null when the line is shorter.
const TChessboard* GrandParent(const TChessboard* node)
{
    return node && node->m_pParent ? node->m_pParent->m_pParent : nullptr;
}

// The moved piece cannot be taken on the node after White's move to t.
bool IsMovedPieceSafe(const TChessboard& cn, int t)
{
    TChessboard& n = const_cast<TChessboard&>(cn);
    const int bk = n.BlackKingSquare();
    auto coveredWithKingAway = [&] {
        TSquareOverride lifted(n, bk, EMPTY);
        return IsSquareCoveredByWhite(n, t & 7, t >> 3);
    };
    if (n.m_blackKingChecker >= 0 && n.m_blackKingChecker != t)
        return SquareDistance(bk, t) != 1 || coveredWithKingAway();
    if (SquareDistance(bk, t) <= 1 && !coveredWithKingAway())
        return false;
    uint8_t reacher[2];
    if (n.FindBlackPieceReachingSquare(t & 7, t >> 3, reacher))
        return false;
    const TMove& last = n.m_lastMove;
    const bool bDoubleStep = n.m_squares[t] == WHITE_PAWN && (t >> 3) == 3 && last.m_from + 16 == t && !n.IsWhiteToMove();
    return !(bDoubleStep && IsDoubleStepOpenToEnPassant(n, t));
}

bool FitsAnyOf(const TSortIndicationRules& rules, const std::vector<TSortIndication>& records, int16_t number,
               const TChessboard& node, const TSortIndication** pFit)
{
    for (const TSortIndication& r : records) {
        if (DoesIndicationFit(rules, r, number, node)) {
            *pFit = &r;
            return true;
        }
    }
    return false;
}

bool HasLetter(const std::string& pattern)
{
    for (char c : pattern)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

// Walks the pattern from rank 8 down to rank 1: each character covers the
// next squares of its rank (a digit that many, "0" none, anything else one);
// once a rank's eight squares are covered the next character, whatever it
// is, separates it from the next rank, and what follows rank 1 is not read.
// visit(square, c) for each square covered, false to stop; false for a
// pattern that runs out or overruns a rank.
template <class TVisit>
bool WalkFenPattern(std::string_view pattern, TVisit visit)
{
    size_t i = 0;
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            if (i >= pattern.size())
                return false;
            const char c = pattern[i++];
            const int n = c >= '0' && c <= '9' ? c - '0' : 1;
            if (file + n > 8)
                return false;
            for (int k = 0; k < n; ++k, ++file)
                if (!visit(MakeSquare(file, rank), c))
                    return false;
        }
        if (rank > 0 && i++ >= pattern.size())
            return false;
    }
    return true;
}

} // namespace

bool MatchesFenPattern(const uint8_t* squares, std::string_view pattern)
{
    // A pattern that runs out or overruns a rank fits nothing, wherever the
    // walk meets the fault.
    return WalkFenPattern(pattern, [squares](int s, char c) {
        const uint8_t here = squares[s];
        if (c >= '0' && c <= '9')
            return here == EMPTY || here == BLACK_PAWN;
        return here == g_PieceFromLetter[static_cast<uint8_t>(c)];
    });
}

bool DoesLineMatchVariant(const TSortVariant* pVariant, const TChessboard& node, int count)
{
    if (!pVariant || count < 1 || count > static_cast<int>(pVariant->size()))
        return false;
    const TChessboard* n = &node;
    for (int i = count - 1; i >= 0; --i) {
        // A line that starts later than the variant cannot be its prefix.
        if (!n || !n->m_pParent)
            return false;
        const TMove& m = n->m_lastMove;
        const TMove& v = (*pVariant)[i];
        if (m.m_from != v.m_from || m.m_to != v.m_to || ((m.m_flags ^ v.m_flags) & 0x1F) != 0)
            return false;
        n = n->m_pParent;
    }
    return true;
}

bool DoesIndicationFit(const TSortIndicationRules& rules, const TSortIndication& r, int16_t d, const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent)
        return false;
    const TMove& m = node.m_lastMove;
    if (r.m_sqTo != m.m_to || (r.m_sqFrom != 255 && r.m_sqFrom != m.m_from))
        return false;
    if (r.m_chCapture != 255) {
        const TPieceCode arrived = node.m_squares[m.m_to];
        const bool bEnPassant = (arrived & KIND_MASK) == KIND_PAWN && (m.m_from & 7) != (m.m_to & 7) && parent->m_squares[m.m_to] == EMPTY;
        const bool bCaptured = parent->m_squares[m.m_to] != EMPTY || bEnPassant;
        if (bCaptured != (r.m_chCapture == 1))
            return false;
    }
    if (r.m_chPiece != 0 && r.m_chPiece != parent->m_squares[m.m_from])
        return false;
    const int checks = node.m_blackKingChecker < 0 ? 0 : node.m_blackKingChecker == DOUBLE_CHECK ? 2 : 1;
    if (checks < r.m_byChecks)
        return false;
    if (r.m_byPromotion != 0 && r.m_byPromotion != (m.m_flags & 0x1F))
        return false;
    if (r.m_bChain && !MatchEarlierSortIndications(rules, d, node))
        return false;
    if (r.m_pVariant && r.m_shMoveNumber > 1 && !DoesLineMatchVariant(r.m_pVariant, *parent, 2 * r.m_shMoveNumber - 2))
        return false;
    if (!r.m_strPattern.empty() && !MatchesFenPattern(parent->m_squares, r.m_strPattern))
        return false;
    return !r.m_bSafe || IsMovedPieceSafe(node, m.m_to);
}

bool MatchEarlierSortIndications(const TSortIndicationRules& rules, int16_t moveNumber, const TChessboard& node)
{
    auto it = rules.lower_bound(moveNumber);
    const TChessboard* current = &node;
    for (;;) {
        if (it == rules.begin())
            return true;
        const auto earlier = std::prev(it);
        const int16_t d = earlier->first;
        if (d == 0)
            return true;
        // Back to the position after White's move d; a line that begins
        // later (an analysis from a later position) has nothing to match.
        const TChessboard* n = current;
        for (int k = 0; k < moveNumber - d && n; ++k)
            n = GrandParent(n);
        if (!n)
            return false;
        const TSortIndication* fit = nullptr;
        if (!FitsAnyOf(rules, earlier->second, d, *n, &fit)) {
            const auto any = rules.find(0);
            if (any == rules.end() || !FitsAnyOf(rules, any->second, 0, *n, &fit))
                return false;
        }
        if (!fit->m_bTilde && !fit->m_strPattern.empty() && !HasLetter(fit->m_strPattern))
            return false;
        moveNumber = d;
        current = n;
        it = earlier;
    }
}
