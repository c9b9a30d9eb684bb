// Stand-ins for operations of later subsystems that the board layer calls.
// Each keeps every result correct: nothing is proved, cut or kept alive.

#include <string>

#include "board/AttackerScan.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "search/MovesLogger.h"
#include "search/SearchContext.h"

// Checking sequences after a Black king move (key-white-figure heuristic):
// none found, so the heuristic lapses instead of pruning.
uint8_t TChessboard::CountMoveSequences(TMove*)
{
    return 0;
}

// ---- reply ordering -------------------------------------------------------

// The replies stay as generated: none is cut and the order is kept.
int TChessboard::OrderMovesQuick(uint8_t count, TMove*)
{
    return count;
}

// ---- quicker-mate template ------------------------------------------------

namespace {

// An exact full-width search for a mate within `plies` plies, on the short
// solvers up to seven plies.
bool MatesWithin(TChessboard& node, uint16_t plies)
{
    if (plies <= 1)
        return node.FindMateInOne();
    if (plies <= 3)
        return node.FindMateInTwo();
    if (plies <= 5)
        return node.FindMateInThree();
    if (plies <= 7)
        return node.FindMateInFour();
    TMove moves[MOVE_LIST_SIZE];
    uint8_t nMoves = 0, next = 0;
    bool bMore = true;
    while (bMore) {
        const bool bInCheck = node.m_whiteKingChecker >= 0;
        bMore = node.GenerateWhiteMovesFrom(moves, nMoves, next);
        if (!bMore && !bInCheck)
            break;
        for (int i = 0; i < nMoves; ++i) {
            TChessboard& child = node.m_pContext->Slot(node.m_shPliesLeft);
            child = node;
            child.m_pParent = &node;
            if (!child.MakeWhiteMove(moves[i]))
                continue;
            TMove replies[MOVE_LIST_SIZE];
            const int nReplies = child.GenerateBlackMoves(replies);
            bool bMate = nReplies > 0 || child.m_blackKingChecker >= 0;
            for (int j = 0; j < nReplies && bMate; ++j) {
                TChessboard& grandchild = child.m_pContext->Slot(child.m_shPliesLeft);
                grandchild = child;
                grandchild.m_pParent = &child;
                const uint8_t answer = grandchild.MakeBlackMove(replies[j], true);
                bMate = answer == 1 ? MatesWithin(grandchild, static_cast<uint16_t>(plies - 2)) : answer == 0 && bMate;
            }
            if (bMate)
                return true;
        }
        nMoves = 0;
    }
    return false;
}

} // namespace

// The template's tries at 1, 3, 5, ... plies end with the deepest one; the
// stand-in makes that one exactly, without the precheck and without the
// table allowance.
template <int kBound>
uint8_t TChessboard::LookForQuickerMate()
{
    if (!IsWhiteToMove())
        return 0;
    const uint16_t plies = m_shPliesLeft;
    const uint16_t bound = plies < kBound ? plies : static_cast<uint16_t>(kBound);
    m_shPliesLeft = bound;
    const bool bMate = MatesWithin(*this, bound);
    m_shPliesLeft = plies;
    return bMate ? 1 : 0;
}

template uint8_t TChessboard::LookForQuickerMate<3>();
template uint8_t TChessboard::LookForQuickerMate<5>();
template uint8_t TChessboard::LookForQuickerMate<9>();

// ---- heuristics texts -----------------------------------------------------

const char* GetSpecialHeuristicName(uint32_t bit);

// The names of the switches set in the node's mask, "none" for an empty one.
std::string GetHeuristicsDescription(const TChessboard& board, int)
{
    if (!board.m_specialHeuristics)
        return "none";
    std::string text;
    for (int b = 0; b < 32; ++b) {
        const uint32_t bit = uint32_t{1} << b;
        if (!(board.m_specialHeuristics & bit))
            continue;
        if (!text.empty())
            text += ' ';
        text += GetSpecialHeuristicName(bit);
    }
    return text;
}

// ---- operations used by the board predicates --------------------------------

namespace {

// The man on (file, rank) has a legal move that leaves the line of the
// direction through its square.  Used with the side's king out of check:
// only pins decide, and the king must not step onto a covered square.
template <bool kWhite>
bool LeavesLine(TChessboard& b, int file, int rank, int df, int dr)
{
    const int s = file + 8 * rank;
    const TPieceCode code = b.m_squares[s];
    auto onLine = [&](int t) {
        int tf = (t & 7) - file, tr = (t >> 3) - rank;
        return tf * dr == tr * df;
    };
    TMove moves[40];
    int n = kWhite ? b.GenerateWhiteMovesFromSquare(s, moves) : b.GenerateBlackMovesFromSquare(s, moves);
    if ((code & KIND_MASK) == KIND_KING) {
        TPieceCode saved = b.m_squares[s];
        b.m_squares[s] = EMPTY;
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            int t = moves[i].m_to;
            if (SquareDistance(s, t) != 1 || onLine(t))
                continue;
            found = kWhite ? !b.IsSquareAttackedByBlack(t & 7, t >> 3) : !b.IsSquareCoveredByWhite(t & 7, t >> 3);
        }
        b.m_squares[s] = saved;
        return found;
    }
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (onLine(m.m_to))
            continue;
        bool enPassant = (code & KIND_MASK) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7) && b.m_squares[m.m_to] == EMPTY;
        bool legal = enPassant ? !(kWhite ? b.IsWhiteEnPassantIllegal(m) : b.IsBlackEnPassantIllegal(m))
                               : !attacker_scan::IsPinnedFor<kWhite>(b, m.m_from, m.m_to);
        if (legal)
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanBlackPieceLeaveLine(int file, int rank, int df, int dr)
{
    return LeavesLine<false>(*this, file, rank, df, dr);
}

bool TChessboard::TestKnightOrPieceReach(int file, int rank, int df, int dr)
{
    return LeavesLine<true>(*this, file, rank, df, dr);
}

// The promoted man checks from the last rank, or the pawn's departure
// uncovers a white line piece; the pawn is lifted for the test.
bool TChessboard::DoesPromotionGiveCheck(const TMove& move)
{
    const int from = move.m_from, to = move.m_to, bk = BlackKingSquare();
    const int kind = move.m_flags & MOVE_PROMOTION_MASK;
    board_scratch::TSquareOverride lifted(*this, from, EMPTY);
    if (kind == KIND_KNIGHT) {
        if (geometry::IsKnightJump(to, bk))
            return true;
    } else if (kind) {
        int d = geometry::g_Direction[to][bk];
        if (d != geometry::DIR_NONE && (kind & geometry::SliderBit(d)) && geometry::IsLineClear(m_squares, to, bk))
            return true;
    }
    return !attacker_scan::OnLineThrough(bk, from, to) && board_scratch::IsLineBehindOpenTo(m_squares, bk, from, COLOR_WHITE);
}

bool TChessboard::CanWhiteCoverPromotionSquare(int file, int pawnSquare)
{
    board_scratch::TLiftedMan pawn(*this, pawnSquare);
    int8_t checker = m_whiteKingChecker;
    m_whiteKingChecker = NO_CHECK;
    bool covered = false;
    int wk = WhiteKingSquare();
    if (SquareDistance(wk, file) == 1) {
        board_scratch::TSquareOverride lifted(*this, wk, EMPTY);
        covered = !IsSquareAttackedByBlack(file, 0);
    }
    uint8_t list[32];
    covered = covered || ListWhitePiecesAttackingSquareDirect(file, 0, list) > 0;
    m_whiteKingChecker = checker;
    return covered;
}

uint16_t TChessboard::CountBlackMaterialNotAttacked() const
{
    int sum = 0;
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = m_squares[s];
        if (code == BLACK_PAWN) {
            ++sum;
            continue;
        }
        if (!(code & COLOR_BLACK) || code == BLACK_KING || !(code & KIND_MASK) || IsPinnedOnLineToBlackKing(s & 7, s >> 3))
            continue;
        if (code == BLACK_KNIGHT) {
            const geometry::TKnightTargets& t = geometry::g_KnightTargets[s];
            bool free = false;
            for (int i = 0; i < t.m_nTargets && !free; ++i)
                free = !(m_squares[t.m_targets[i]] & COLOR_BLACK);
            if (free)
                continue;
        }
        sum += board_scratch::PieceValueOf(code);
    }
    return static_cast<uint16_t>(sum);
}

// White's legal checking moves, all counted (after a Black pass when Black
// is to move).
uint16_t TChessboard::CountWhiteCheckingMoves(uint16_t a, uint16_t b)
{
    if (!m_pContext || m_shPliesLeft < 2)
        return 0;
    if (!IsWhiteToMove()) {
        if (m_blackKingChecker >= 0)
            return 0;
        TChessboard& passed = board_scratch::CopyToChildSlot(*this);
        int king = BlackKingSquare();
        TMove pass = MakeMove(static_cast<uint8_t>(king), static_cast<uint8_t>(king));
        passed.MakeBlackMove(pass, true);
        return passed.CountWhiteCheckingMoves(a, b);
    }
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = 0, next = 0;
    int checks = 0;
    bool more = true;
    while (more) {
        bool inCheck = m_whiteKingChecker >= 0;
        more = GenerateWhiteMovesFrom(moves, count, next);
        if (!more && !inCheck)
            break;
        for (int i = 0; i < count; ++i) {
            TChessboard& child = board_scratch::CopyToChildSlot(*this);
            TMove m = moves[i];
            if (child.MakeWhiteMove(m) && child.m_blackKingChecker >= 0)
                ++checks;
        }
        count = 0;
    }
    return static_cast<uint16_t>(checks);
}

// Nothing is proved by the probe, and no officer is known to be winnable:
// the analyses that build on them find no forced exchange.
uint8_t TChessboard::ProbeBlackReplies(uint8_t, uint8_t)
{
    return 0;
}

void TChessboard::ListWinnableBlackOfficers(uint8_t* out)
{
    out[64] = 0;
}

void TChessboard::ListWinnableWhiteOfficers(uint8_t* out)
{
    out[64] = 0;
}

bool TChessboard::FindWhitePieceCoveringSquare(int file, int rank, uint8_t* out) const
{
    return attacker_scan::Scan<true, true, attacker_scan::TPinned::Ignore, false, true>(*this, file, rank, out) != 0;
}
