// Stand-ins for operations of later subsystems that the board layer calls.
// Each keeps every result correct: nothing is proved, cut or kept alive.

#include <string>

#include "board/AttackerScan.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "problems/ChessProblem.h"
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
            TChessboard& child = board_scratch::CopyToChildSlot(node);
            if (!child.MakeWhiteMove(moves[i]))
                continue;
            TMove replies[MOVE_LIST_SIZE];
            const int nReplies = child.GenerateBlackMoves(replies);
            bool bMate = nReplies > 0 || child.m_blackKingChecker >= 0;
            for (int j = 0; j < nReplies && bMate; ++j) {
                TChessboard& grandchild = board_scratch::CopyToChildSlot(child);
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
template uint8_t TChessboard::LookForQuickerMate<13>();
template uint8_t TChessboard::LookForQuickerMate<15>();

// ---- main mate search -------------------------------------------------------

// Exact and full width: White mates within the node's plies left.  Each call
// counts one node of the problem.
int8_t TChessboard::FindMate(char)
{
    if (m_pProblem)
        m_pProblem->m_nProgressNodes.fetch_add(1);
    if (!IsWhiteToMove() || !m_pContext)
        return 0;
    return MatesWithin(*this, m_shPliesLeft) ? 1 : 0;
}

// The verification search: a mate within `depth` plies (at most the plies
// left); White's mates take an odd number of plies.
uint8_t TChessboard::FindMateToDepth(uint16_t depth)
{
    if (!m_pContext)
        return 0;
    m_pContext->m_state.m_nBoundedSearchDepth = depth;
    const uint16_t plies = m_shPliesLeft;
    uint16_t bound = depth < plies ? depth : plies;
    if (!(bound & 1))
        --bound;
    if (!IsWhiteToMove() || bound == 0xFFFF)
        return 0;
    m_shPliesLeft = bound;
    const bool bMate = MatesWithin(*this, bound);
    m_shPliesLeft = plies;
    return bMate ? 1 : 0;
}

// The deep-node pre-check and the tests that steer the quicker-mate bound
// prove nothing and find nothing.
bool TChessboard::PrecheckDeepNode(uint8_t)
{
    return false;
}

bool TChessboard::MatchesIndicationEntry() const
{
    return false;
}

bool TChessboard::TestLinesThroughNeighbours(int)
{
    return false;
}

bool TChessboard::TestLinesThroughNeighboursDeep(int)
{
    return false;
}

uint8_t TChessboard::ProbeNextPly(uint8_t)
{
    return 0;
}

uint8_t TChessboard::FindBlackPawnInWhiteHalf() const
{
    return 255;
}

uint8_t TChessboard::ComputeMoveScoreLimit()
{
    return 0;
}

uint8_t TChessboard::ScoreMoveForLimit(int, int)
{
    return 255;
}

uint8_t TChessboard::AddSafeQueenPromotion(TMove*, int)
{
    return 0;
}

// ---- node tests of the searches -----------------------------------------------

// A move of the man on the square is safe when the maker refutes White with
// it, or when White has no mate in one after it.
bool TChessboard::HasSafeBlackMoveFromSquare(int square, uint8_t bCapturesOnly)
{
    if (!m_pContext)
        return false;
    TMove moves[64];
    const int n = GenerateBlackMovesFromSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        if (bCapturesOnly && !(m_squares[moves[i].m_to] & COLOR_WHITE))
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(*this);
        const uint8_t answer = child.MakeBlackMove(moves[i], false);
        if (answer == 255 || (answer == 1 && !child.FindMateInOne()))
            return true;
    }
    return false;
}

// Every black man that attacks the square defends it.
uint8_t TChessboard::TestPawnSupportNearSquare(int file, int rank, uint8_t* out) const
{
    return ListBlackPiecesAttackingSquareDeep(file, rank, out);
}

bool TChessboard::TestFFMNode()
{
    return false;
}

bool TChessboard::CanBlackQueenStep(int file, int rank) const
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !(m_squares[f + 8 * r] & COLOR_BLACK))
                return true;
        }
    return false;
}

// The man's neighbours hold black men on every side it moves to; rook and
// queen neighbours count as blocking.
bool TChessboard::IsBlackPieceBoxedIn(int file, int rank) const
{
    const int s = file + 8 * rank;
    const TPieceCode code = m_squares[s];
    auto blocked = [&](int df, int dr) {
        const int f = file + df, r = rank + dr;
        return f < 0 || f > 7 || r < 0 || r > 7 || (m_squares[f + 8 * r] & COLOR_BLACK);
    };
    if (code == BLACK_KNIGHT) {
        const geometry::TKnightTargets& t = geometry::g_KnightTargets[s];
        for (int i = 0; i < t.m_nTargets; ++i)
            if (!(m_squares[t.m_targets[i]] & COLOR_BLACK))
                return false;
        return true;
    }
    if ((code & KIND_MASK) == KIND_PAWN)
        return rank > 0 && m_squares[s - 8] != EMPTY && !(file > 0 && (m_squares[s - 9] & COLOR_WHITE)) &&
               !(file < 7 && (m_squares[s - 7] & COLOR_WHITE));
    if ((code & KIND_ROOK) && !(blocked(1, 0) && blocked(-1, 0) && blocked(0, 1) && blocked(0, -1)))
        return false;
    if ((code & KIND_BISHOP) && !(blocked(1, 1) && blocked(-1, 1) && blocked(1, -1) && blocked(-1, -1)))
        return false;
    return true;
}

// Every black man is taken to reach the key line.
bool TChessboard::TestPieceAgainstKeyLine(int, int)
{
    return true;
}

// ---- move trial: the single-queen ending ---------------------------------------

// No single-queen pattern is recognised, so SH_SINGLEQUEENMATE is never set.
bool TChessboard::TryEnableSingleQueenMate()
{
    return false;
}

// ---- heuristics texts -----------------------------------------------------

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
