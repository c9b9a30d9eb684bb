#include "search/short/ShortSolvers.h"

#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackKingFreeSquares.h"
#include "search/short/MateInOneCandidates.h"
#include "board/makers/QuickWhiteMoves.h"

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
        case WHITE_ROOK: return IsMateByRookMove(node, from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_BISHOP: return IsMateByBishopMove(node, from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_KNIGHT: return IsMateByKnightMove(node, from & 7, from >> 3, to & 7, to >> 3);
        case WHITE_QUEEN: return IsMateByQueenMove(node, from, to);
        default: break;
        }
    }
    if (const uint8_t kind = move.m_flags & MOVE_PROMOTION_MASK)
        return IsMateByMoveWithPromotion(node, from, to, kind);
    if (from == 4 && node.m_squares[from] == WHITE_KING && (to == 2 || to == 6))
        return IsMateByCastling(node, to);
    if (node.m_squares[from] == WHITE_PAWN && ((from ^ to) & 7) && node.m_squares[to] == EMPTY)
        return IsMateByMoveSquares(node, from & 7, from >> 3, to & 7, to >> 3); // en passant
    return IsMateByMove(node, from, to);
}

using namespace geometry;
using mate_in_one::AttacksOver;
using mate_in_one::IsRefusedBeforeMaking;
using mate_in_one::UnmasksWhiteLine;
using mate_in_one::VisitWhiteCheckingMoves;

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
        if (IsRefusedBeforeMaking(b, m, flights) || !IsMatingMove(b, m, bDirect))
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
        // The cheap half of the plausibility test comes before the check
        // test, which passes over most kept moves, and the move generator's
        // validity test after it.
        if (!kRecord && first.m_from != first.m_to && (b.m_squares[first.m_from] & COLOR_WHITE) && MayGiveCheck(b, first) &&
            IsPlausibleRepeat(b, first) && !IsRefusedBeforeMaking(b, first, flights) && IsMatingMove(b, first, false))
            return true;
        // The free squares, found before the scan, spare it the men that
        // can take none of them away.
        if (!flights.m_bFound)
            flights.Find(b);
        bMate = VisitWhiteCheckingMoves(b, scope == TScope::AllKinds, test, &flights);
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
