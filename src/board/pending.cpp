// Stand-ins for board operations whose own parts are not built yet.  Each
// keeps every result correct: exact where the answer decides legality, and
// otherwise neutral (no cut, no table found, no heuristic kept alive).

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/BoardPredicates.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/SquareList.h"

using namespace geometry;

bool TChessboard::IsSquarePinnedToBlackKing(int square) const
{
    return IsPinnedToBlackKing(square & 7, square >> 3);
}

// The pawn's moves that can answer the check: captures of the checker,
// steps between a line checker and the king, and en passant of a checking
// pawn.  Pins are left to the move maker.
uint8_t TChessboard::GenerateWhitePawnMovesOutOfCheck(int file, int rank, TMove* out) const
{
    int checker = m_whiteKingChecker;
    if (checker < 0 || checker >= 64)
        return 0;
    int king = WhiteKingSquare();
    uint8_t n = GenerateWhitePawnMovesIgnoringCheck(file, rank, out);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int to = out[i].m_to;
        bool answers = to == checker || IsSquareStrictlyBetween(to, checker, king) ||
                       (to == checker + 8 && m_squares[checker] == BLACK_PAWN && m_squares[to] == EMPTY);
        if (answers)
            out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}

bool TChessboard::IsPieceTracedToBlackPawn(uint8_t square) const
{
    int s = square;
    for (const TChessboard* p = this; p->m_pParent; p = p->m_pParent) {
        const TMove& m = p->m_lastMove;
        if (m.m_to != s || m.m_from == m.m_to)
            continue;
        if (p->m_pParent->IsWhiteToMove())
            return false; // a white man came here
        if (m.m_flags & MOVE_PROMOTION_MASK)
            return true;
        s = m.m_from;
    }
    return false;
}

// ---- operations used by the board predicates ------------------------------

// Pin-aware lists of the men of one colour that can go to a square.
uint8_t TChessboard::ListBlackPiecesAbleToCapture(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<false, true, attacker_scan::TPinned::Skip, false, false>(*this, file, rank, out));
}

uint8_t TChessboard::ListWhitePiecesAbleToCapture(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, true, attacker_scan::TPinned::Skip, false, false>(*this, file, rank, out));
}

uint8_t TChessboard::ListWhitePiecesAttackingSquareExceptKing(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, false, attacker_scan::TPinned::Flag, false, false>(*this, file, rank, out));
}

namespace {

// Men of one colour other than the king that can move onto the empty square
// t, pins respected: one pawn by its push or double step, knights, and the
// first man of each ray when it moves along that ray.
template <bool kWhite>
uint8_t ReachEmptySquare(const TChessboard& b, int t, TAttackerSquare* out)
{
    constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    constexpr TPieceCode knight = kWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    constexpr TPieceCode color = kWhite ? COLOR_WHITE : COLOR_BLACK;
    constexpr int back = kWhite ? -8 : 8;
    const TPieceCode* sq = b.m_squares;
    int r = t >> 3, n = 0;
    auto put = [&](int s) {
        if (!attacker_scan::IsPinnedFor<kWhite>(b, s, t)) {
            out[n].m_file = static_cast<uint8_t>(s & 7);
            out[n].m_rank = static_cast<uint8_t>(s >> 3);
            ++n;
        }
    };
    int relRank = kWhite ? r : 7 - r;
    if (relRank >= 2 && sq[t + back] == pawn)
        put(t + back);
    else if (relRank == 3 && sq[t + back] == EMPTY && sq[t + 2 * back] == pawn)
        put(t + 2 * back);
    const geometry::TKnightJumps& j = g_KnightJumps[t];
    for (int i = 0; i < j.m_nJumps; ++i)
        if (sq[t + j.m_offsets[i]] == knight)
            put(t + j.m_offsets[i]);
    for (int d : {geometry::DIR_UP_RIGHT, geometry::DIR_DOWN_RIGHT, geometry::DIR_UP_LEFT, geometry::DIR_DOWN_LEFT, geometry::DIR_DOWN,
                  geometry::DIR_UP, geometry::DIR_LEFT, geometry::DIR_RIGHT}) {
        int s = geometry::FirstPieceOnRay(sq, t, d);
        if (s >= 0 && board_scratch::IsSliderFor(sq[s], color, d))
            put(s);
    }
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t TChessboard::ListBlackPiecesReachingEmptySquare(int file, int rank, TAttackerSquare* out) const
{
    return ReachEmptySquare<false>(*this, file + 8 * rank, out);
}

uint8_t TChessboard::ListWhitePiecesReachingEmptySquare(int file, int rank, TAttackerSquare* out) const
{
    return ReachEmptySquare<true>(*this, file + 8 * rank, out);
}

// White's legal moves onto the black pawn's promotion square after which
// Black cannot occupy it (the mover lifted from its square).
namespace {

bool HasUnanswerableMove(TChessboard& b, int file, bool bWithKing)
{
    int target = file;
    TMove moves[MOVE_LIST_SIZE];
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (!(b.m_squares[s] & COLOR_WHITE) || (!bWithKing && b.m_squares[s] == WHITE_KING))
            continue;
        TMove own[32];
        int k = b.GenerateWhiteMovesFromSquare(s, own);
        for (int i = 0; i < k; ++i)
            if (own[i].m_to == target && n < MAX_MOVES)
                moves[n++] = own[i];
    }
    n = b.FilterLegalWhiteMoves(moves, static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
        if (!b.IsBlackMoveLegal(file, 0, moves[i].m_from))
            return true;
    return false;
}

} // namespace

bool TChessboard::HasUnanswerableWhiteMoveToSquare(int file)
{
    return HasUnanswerableMove(*this, file, true);
}

bool TChessboard::HasUnanswerableWhiteMoveToAttackedSquare(int file)
{
    return HasUnanswerableMove(*this, file, false);
}

// No measure of White's defence is known: White is taken to keep guarding
// the square, so no king move counts as releasing a pawn.
bool TChessboard::ScoreDefenceSquares(int, int, uint8_t)
{
    return true;
}

bool TChessboard::CanWhiteRetakeAfterCapture(int file, int rank, int vacated, int capturer)
{
    board_scratch::TSavedNode saved(*this);
    board_scratch::RemoveMan(*this, vacated);
    board_scratch::RemoveMan(*this, capturer);
    m_whiteKingChecker = NO_CHECK;
    return ScoreBlackKingMobility(file, rank, vacated);
}

// ---- operations of the heuristics (no folder of their own yet) ------------

// With White to move: the man on the square has a legal checking move after
// which Black cannot take the checking man.  With Black to move (not in
// check) the question is asked after a Black pass.
bool TChessboard::SearchWhiteMovesVariant2(int square, uint8_t)
{
    if (!m_pContext)
        return false;
    if (!IsWhiteToMove()) {
        if (m_blackKingChecker >= 0 || m_shPliesLeft < 2)
            return false;
        TChessboard& passed = board_scratch::CopyToChildSlot(*this);
        int king = BlackKingSquare();
        TMove pass = MakeMove(static_cast<uint8_t>(king), static_cast<uint8_t>(king));
        passed.MakeBlackMove(pass, true);
        return passed.SearchWhiteMovesVariant2(square, 0);
    }
    if (m_shPliesLeft < 1)
        return false;
    TMove moves[40];
    int n = GenerateWhiteMovesFromSquare(square, moves);
    n = FilterLegalWhiteMoves(moves, static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(*this);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(m) || child.m_blackKingChecker < 0)
            continue;
        int c = child.m_blackKingChecker;
        if (c == DOUBLE_CHECK || !child.IsBlackMoveLegal(c & 7, c >> 3, moves[i].m_from))
            return true;
    }
    return false;
}

uint8_t TChessboard::ListWhitePiecesCoveredBy(int square, uint8_t* out) const
{
    const TPieceCode* sq = m_squares;
    TPieceCode code = sq[square];
    int n = 0;
    auto look = [&](int s) {
        if (sq[s] & COLOR_WHITE)
            out[n++] = static_cast<uint8_t>(s);
    };
    int f = square & 7, r = square >> 3;
    switch (code & KIND_MASK) {
    case KIND_PAWN: {
        int dr = (code & COLOR_WHITE) ? 1 : -1;
        if (r + dr >= 0 && r + dr <= 7) {
            if (f > 0)
                look(square + 8 * dr - 1);
            if (f < 7)
                look(square + 8 * dr + 1);
        }
        break;
    }
    case KIND_KNIGHT: {
        const geometry::TKnightTargets& t = geometry::g_KnightTargets[square];
        for (int i = 0; i < t.m_nTargets; ++i)
            look(t.m_targets[i]);
        break;
    }
    case KIND_KING:
        for (int s = 0; s < 64; ++s)
            if (geometry::IsAdjacent(s, square))
                look(s);
        break;
    default:
        for (int d = 0; d < geometry::DIR_COUNT; ++d) {
            if (!(code & geometry::SliderBit(d)))
                continue;
            int s = geometry::FirstPieceOnRay(sq, square, d);
            if (s >= 0)
                look(s);
        }
        break;
    }
    return static_cast<uint8_t>(n);
}

// The confinement tests of guarded queens, rooks and bishops: none is taken
// to be shut in.
bool TChessboard::IsGuardedQueenConfined(int)
{
    return false;
}

bool TChessboard::IsGuardedRookConfined(int)
{
    return false;
}

bool TChessboard::IsGuardedBishopConfined(int)
{
    return false;
}

// ---- board geometry: operations of the quicker-mate and endgame steps ------

// White's moves that end on the square, or take en passant the black pawn
// standing there after its double step; pseudo-legal, the maker judges.
uint8_t TChessboard::GenerateWhiteMovesToSquare(int square, TMove* out) const
{
    // Out of check the pawns would only answer the check; castling comes from
    // the node itself, whose generator tests the check.
    TChessboard scratch = *this;
    scratch.m_whiteKingChecker = NO_CHECK;
    const bool bPassedPawn = square < 56 && m_squares[square] == BLACK_PAWN;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = m_squares[s];
        if (!(code & COLOR_WHITE))
            continue;
        TMove own[64];
        const int k = code == WHITE_KING ? GenerateWhiteMovesFromSquare(s, own) : scratch.GenerateWhiteMovesFromSquare(s, own);
        for (int i = 0; i < k; ++i) {
            const int to = own[i].m_to;
            const bool bEnPassant = code == WHITE_PAWN && ((s ^ to) & 7) && m_squares[to] == EMPTY;
            if (to == square || (bPassedPawn && bEnPassant && to == square + 8))
                out[n++] = own[i];
        }
    }
    return static_cast<uint8_t>(n);
}

// No black pawn play is known to lift the rook-pawn fortress: the fortress is
// taken as breakable, so nothing is cut for it.
bool TChessboard::HasBlackPawnPlayNearRookPawn(int) const
{
    return true;
}

// Black is not taken to be blocked: the probe goes on to its cheap look-up.
bool TChessboard::IsBlackBlockedWithoutQueen(uint8_t)
{
    return false;
}

uint8_t TChessboard::GetSquareBetweenKings() const
{
    const int wk = WhiteKingSquare(), bk = BlackKingSquare();
    if (((wk ^ bk) & 7) == 0 && (wk > bk ? wk - bk : bk - wk) == 16)
        return static_cast<uint8_t>((wk + bk) / 2);
    if ((wk >> 3) == (bk >> 3) && (wk > bk ? wk - bk : bk - wk) == 2)
        return static_cast<uint8_t>((wk + bk) / 2);
    return 0;
}

// ---- operations of the heuristics: the single-queen ending ------------------

uint8_t TChessboard::CountBlackPawnsNearBlackKing() const
{
    const int bk = BlackKingSquare();
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (m_squares[s] == BLACK_PAWN && SquareDistance(s, bk) <= 2)
            ++n;
    return static_cast<uint8_t>(n);
}

// No square is held for the single-queen pattern.
void TChessboard::CollectUnblockedSquares(TSquareList64& held, TSquareList64& captures) const
{
    held.m_nCount = 0;
    captures.m_nCount = 0;
}

uint8_t TChessboard::CountImmobileWhitePieces() const
{
    return 0;
}

// ---- neutral stand-ins ------------------------------------------------------

// Nothing is proved by the probe, and no officer is known to be winnable:
// the analyses that build on them find no forced exchange.
uint8_t TChessboard::ProbeBlackReplies(uint8_t, uint8_t) { return 0; }
void TChessboard::ListWinnableBlackOfficers(uint8_t* out) { out[64] = 0; }
void TChessboard::ListWinnableWhiteOfficers(uint8_t* out) { out[64] = 0; }
// Every black man that attacks the square defends it.
uint8_t TChessboard::TestPawnSupportNearSquare(int file, int rank, uint8_t* out) const { return ListBlackPiecesAttackingSquareDeep(file, rank, out); }
// Every black man is taken to reach the key line.
bool TChessboard::TestPieceAgainstKeyLine(int, int) { return true; }
