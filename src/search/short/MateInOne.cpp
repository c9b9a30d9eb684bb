#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackKingFreeSquares.h"
#include "search/short/MateInOneBlocks.h"
#include "search/short/ShortSolvers.h"

namespace {

// Whether the candidate mates.  A direct check of a queen, rook, bishop or
// knight is tested on the node itself; every other move is made with the
// quick maker on the child slot.
// One-colour play forbids White some moves; only the full maker knows its rules.
bool IsMatingMoveUnderOneColorPlay(TChessboard& node, const TMove& move)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove made = move;
    return child.MakeWhiteMove(made) && child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
}

inline bool IsMatingMove(TChessboard& node, const TMove& move, bool bDirect)
{
    if (node.m_moveFlags & MF_ONE_COLOR_MASK) [[unlikely]]
        return IsMatingMoveUnderOneColorPlay(node, move);
    const int from = move.m_from, to = move.m_to;
    if (bDirect) {
        switch (node.m_squares[from]) {
        case WHITE_ROOK: return node.IsMateByRookMove(from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_BISHOP: return node.IsMateByBishopMove(from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_KNIGHT: return node.IsMateByKnightMove(from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_QUEEN: return node.IsMateByQueenMove(from, to);
        default: break;
        }
    }
    if (const uint8_t kind = move.m_flags & MOVE_PROMOTION_MASK)
        return node.IsMateByMoveWithPromotion(from, to, kind);
    if (from == 4 && node.m_squares[from] == WHITE_KING && (to == 2 || to == 6))
        return node.IsMateByCastling(to);
    if (node.m_squares[from] == WHITE_PAWN && ((from ^ to) & 7) && node.m_squares[to] == EMPTY)
        return node.IsMateByMoveSquares(from & 7, from >> 3, to & 7, to >> 3); // en passant
    return node.IsMateByMove(from, to);
}

using namespace geometry;
using mate_in_one::AttacksOver;
using mate_in_one::LetsBlackManBlockIt;

// Before a candidate is made: one of the king's free squares stays free after
// it (the moved man does not reach it and no line opens onto it through the
// square it left), so the king escapes and the move does not mate.
// Castling and en passant are left to the full test.
[[gnu::always_inline]] inline bool LeavesFlightSquare(const TChessboard& b, const TMove& move, TFlightSquares& flights)
{
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = b.m_squares[from];
    const int kind = move.m_flags & MOVE_PROMOTION_MASK ? move.m_flags & MOVE_PROMOTION_MASK : piece & KIND_MASK;
    if (kind == KIND_KING && (to - from == 2 || from - to == 2))
        return false;
    if (kind == KIND_PAWN && ((from ^ to) & 7) && b.m_squares[to] == EMPTY)
        return false;
    if (!flights.m_bFound)
        flights.Find(b);
    if (!flights.m_set)
        return false;
    const int king = b.BlackKingSquare();
    const uint64_t occupied = ((flights.m_occupiedButKing & ~(uint64_t{1} << from)) | (uint64_t{1} << to)) & ~(uint64_t{1} << king);
    for (uint64_t open = flights.m_set; open; open &= open - 1) {
        const int x = std::countr_zero(open);
        if (x == to || AttacksOver(kind, to, x, occupied))
            continue;
        const int d = g_Direction[x][from];
        if (d != DIR_NONE) {
            const int p = LinePieceFirstOnRay(b.m_squares, occupied, x, d, COLOR_WHITE);
            if (p >= 0 && p != from)
                continue;
        }
        return true;
    }
    return false;
}

// A white line piece sees the black king through the square `from` that the
// move from there to `to` leaves, over the squares `occupied` after it.
inline bool UnmasksWhiteLine(const TChessboard& b, int from, int to, uint64_t occupied)
{
    const int king = b.BlackKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE)
        return false;
    const int p = LinePieceFirstOnRay(b.m_squares, occupied, king, d, COLOR_WHITE);
    return p >= 0 && p != to;
}

// A white man other than the one that moved guards `target` once the king
// and the mover have left their squares (`occupied` holds neither).
inline bool IsGuardedWithoutMover(const TChessboard& b, int target, int from, uint64_t occupied)
{
    const TPieceCode* sq = b.m_squares;
    const int f = target & 7, r = target >> 3;
    const int kf = b.m_whiteKingFile - f, kr = b.m_whiteKingRank - r;
    if (kf >= -1 && kf <= 1 && kr >= -1 && kr <= 1 && b.WhiteKingSquare() != from)
        return true;
    if (r >= 1) {
        if (f > 0 && sq[target - 9] == WHITE_PAWN && target - 9 != from)
            return true;
        if (f < 7 && sq[target - 7] == WHITE_PAWN && target - 7 != from)
            return true;
    }
    if (b.m_nWhiteKnights) {
        const TKnightTargets& jumps = g_KnightTargets[target];
        for (int i = 0; i < jumps.m_nTargets; ++i)
            if (sq[jumps.m_targets[i]] == WHITE_KNIGHT && jumps.m_targets[i] != from)
                return true;
    }
    for (int d = 0; d < DIR_COUNT; ++d) {
        if (LinePieceFirstOnRay(sq, occupied, target, d, COLOR_WHITE) >= 0)
            return true;
    }
    return false;
}

// The candidate lands next to the black king and nothing guards it there
// once it has moved: the king takes it (or steps there out of a discovered
// check), so it does not mate.  Castling and en passant are left to the full
// test.  Asked after the flight-square pre-test, which has found the occupied
// squares.
[[gnu::always_inline]] inline bool LetsKingTakeIt(const TChessboard& b, const TMove& move, const TFlightSquares& flights)
{
    const int from = move.m_from, to = move.m_to;
    if (!IsAdjacent(to, b.BlackKingSquare()) || !flights.m_bFound)
        return false;
    const int kind = b.m_squares[from] & KIND_MASK;
    if (kind == KIND_KING && (to - from == 2 || from - to == 2))
        return false;
    if (kind == KIND_PAWN && ((from ^ to) & 7) && b.m_squares[to] == EMPTY)
        return false;
    return !IsGuardedWithoutMover(b, to, from, flights.m_occupiedButKing & ~(uint64_t{1} << from));
}

// After the move onto `to`, over the squares `occupied` then: the black man
// on m may take on `to`, being pinned to its king by no white line piece but
// the mover itself.
inline bool MayBlackManTake(const TChessboard& b, int m, int to, uint64_t occupied)
{
    const int king = b.BlackKingSquare();
    const int e = g_Direction[king][m];
    if (e == DIR_NONE || (occupied & SquaresBetween(king, m, e)))
        return true;
    // The mover on `to` may pin it or block the line: the capture is legal
    // either way, and the square holds no white man before the move.
    return LinePieceFirstOnRay(b.m_squares, occupied, m, e, COLOR_WHITE) < 0;
}

// The candidate checks with the moved man alone (no line of another white
// piece opens onto the king) and a black man other than the king takes it
// legally: it does not mate.  Castling and en passant are left to the full
// test.  Asked after the flight-square pre-test, which has found the
// occupied squares.
[[gnu::always_inline]] inline bool LetsBlackManTakeIt(const TChessboard& b, const TMove& move, const TFlightSquares& flights)
{
    const TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to, king = b.BlackKingSquare();
    if (!flights.m_bFound)
        return false;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    const int kind = promotion ? promotion : sq[from] & KIND_MASK;
    if (kind == KIND_KING || (kind == KIND_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY))
        return false;
    const uint64_t occupied = ((flights.m_occupiedButKing | uint64_t{1} << king) & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
    if (UnmasksWhiteLine(b, from, to, occupied))
        return false;
    const int f = to & 7, r = to >> 3;
    if (r <= 5) {
        if (f > 0 && sq[to + 7] == BLACK_PAWN && MayBlackManTake(b, to + 7, to, occupied))
            return true;
        if (f < 7 && sq[to + 9] == BLACK_PAWN && MayBlackManTake(b, to + 9, to, occupied))
            return true;
    }
    if (b.m_nBlackKnights) {
        const TKnightTargets& jumps = g_KnightTargets[to];
        for (int i = 0; i < jumps.m_nTargets; ++i)
            if (sq[jumps.m_targets[i]] == BLACK_KNIGHT && MayBlackManTake(b, jumps.m_targets[i], to, occupied))
                return true;
    }
    for (int e = 0; e < DIR_COUNT; ++e) {
        const int p = LinePieceFirstOnRay(sq, occupied, to, e, COLOR_BLACK);
        if (p >= 0 && MayBlackManTake(b, p, to, occupied))
            return true;
    }
    return false;
}

// Whether the move may check: its man, or the piece it promotes to, attacks
// the king from its target, or a white line piece sees the king through the
// square it leaves.  En passant may open a second line and is let through.
// Castling, whose rook may check, is never asked about.
inline bool MayGiveCheck(const TChessboard& b, const TMove& move)
{
    const int from = move.m_from, to = move.m_to;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    const int kind = promotion ? promotion : b.m_squares[from] & KIND_MASK;
    if (kind == KIND_PAWN && ((from ^ to) & 7) && b.m_squares[to] == EMPTY)
        return true;
    const int king = b.BlackKingSquare();
    const uint64_t occupied = (OccupiedSquares(b.m_squares) & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
    if (AttacksOver(kind, to, king, occupied))
        return true;
    return UnmasksWhiteLine(b, from, to, occupied);
}

inline bool IsCastling(const TChessboard& b, const TMove& move)
{
    return b.m_squares[move.m_from] == WHITE_KING && (move.m_to - move.m_from == 2 || move.m_from - move.m_to == 2);
}

// A move kept from another node that the quick maker may be given here: a
// valid move of a white man, no castling (whose conditions only the king's
// generator checks) and a promotion exactly when a pawn reaches the last rank.
bool IsPlausibleRepeat(const TChessboard& b, const TMove& move)
{
    const int from = move.m_from, to = move.m_to;
    if (from == to || !(b.m_squares[from] & COLOR_WHITE) || !b.IsMoveValid(move))
        return false;
    const int kind = b.m_squares[from] & KIND_MASK;
    // A promotion kept from a node where a pawn stood on the square would
    // otherwise put a new piece on the board for another man.
    const bool promotes = kind == KIND_PAWN && (to >> 3) == 7;
    if (promotes != ((move.m_flags & MOVE_PROMOTION_MASK) != 0))
        return false;
    return kind != KIND_KING || (to - from != 2 && from - to != 2);
}

template <bool kRecord>
bool FindMateInOneOf(TChessboard& b)
{
    // Only White mates in one, and never out of a position with Black in check.
    if (!b.IsWhiteToMove() || b.m_blackKingChecker >= 0)
        return false;
    TMove found = {};
    TFlightSquares flights;
    auto test = [&](const TMove& m, bool bDirect) {
        if (LeavesFlightSquare(b, m, flights) || LetsKingTakeIt(b, m, flights) || LetsBlackManTakeIt(b, m, flights) ||
            LetsBlackManBlockIt(b, m, flights) || !IsMatingMove(b, m, bDirect))
            return false;
        found = m;
        return true;
    };

    bool bMate;
    if (b.m_whiteKingChecker >= 0) {
        TMove moves[MOVE_LIST_SIZE];
        const int n = b.GenerateWhiteMovesOutOfCheck(moves);
        bMate = false;
        // Only a checking answer mates: the others are passed over before
        // the free squares are asked or the move is made.
        for (int i = 0; i < n && !bMate; ++i) {
            moves[i].m_score = 0;
            bMate = (IsCastling(b, moves[i]) || MayGiveCheck(b, moves[i])) && test(moves[i], false);
        }
    } else {
        const TScope scope = ScopeOfDirectChecks(b);
        if (scope == TScope::NoMate)
            return false;
        // Sibling nodes often share their mate: the last one of this ply is
        // tried first, and made only when it checks and covers the king's
        // free squares.  The recording twin keeps the order of the scan.
        TMove& first = SolveStateOf(b).m_MateInOneFirstTry[b.m_shPliesLeft];
        if (!kRecord && IsPlausibleRepeat(b, first) && MayGiveCheck(b, first) && !LeavesFlightSquare(b, first, flights) &&
            IsMatingMove(b, first, false))
            return true;
        bMate = checking_moves::VisitCheckingMoves<true>(b, scope == TScope::AllKinds, test);
        if (!kRecord && bMate)
            first = found;
    }
    if constexpr (kRecord) {
        if (bMate) {
            TMove& slot = SolveStateOf(b).m_moveMateFound;
            if (IsCastling(b, found))
                found.m_score = slot.m_score;
            slot = found;
        }
    }
    return bMate;
}

} // namespace

bool FindMateInOne(TChessboard& node)
{
    return FindMateInOneOf<false>(node);
}

bool FindMateInOneRecordingMove(TChessboard& node)
{
    return FindMateInOneOf<true>(node);
}
