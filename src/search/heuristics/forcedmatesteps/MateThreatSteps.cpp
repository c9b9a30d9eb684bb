// Captures, pawn moves and bishop moves that threaten mate in one: cheap
// quiet candidates found by a single mate-in-one probe after a Black pass.

#include "search/heuristics/forcedmatesteps/MateThreatSteps.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/short/NodeTests.h"
#include "board/movegen/AttackTests.h"

namespace {

enum class TAdmit { Every, First };

bool IsListed(const TMove* list, int count, const TMove& move)
{
    return std::find(list, list + count, move) != list + count;
}

// The move made on the node's child slot; null when the maker refuses it.
TChessboard* Try(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    return child.MakeWhiteMove(made) ? &child : nullptr;
}

bool IsSafeFromBlack(const TChessboard& child, int square)
{
    return !IsSquareAttackedByBlack(child, square & 7, square >> 3);
}

template <TAdmit kAdmit>
uint8_t SafeCaptures(TChessboard& node, uint8_t start, TMove* list)
{
    if (node.m_shPliesLeft < 2)
        return start;
    uint8_t count = start;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(node.m_squares[s]))
            continue;
        TMove captures[16];
        const int n = node.GenerateCapturesOfWhitePiece(s, captures);
        for (int i = 0; i < n && count < MAX_MOVES; ++i) {
            if (IsListed(list, start, captures[i]))
                continue;
            TChessboard* child = Try(node, captures[i]);
            if (!child || child->m_blackKingChecker != NO_CHECK)
                continue;
            // A pawn's capture needs no safe square, a promotion's neither.
            const int t = captures[i].m_to;
            if ((node.m_squares[captures[i].m_from] == WHITE_PAWN || IsSafeFromBlack(*child, t)) &&
                IsMateInOneAfterBlackPass(*child)) {
                list[count++] = captures[i];
                if constexpr (kAdmit == TAdmit::First)
                    return count;
            }
        }
    }
    return count;
}

// The quiet moves of the white men of one kind onto empty squares.
template <TAdmit kAdmit, bool kBishop>
uint8_t QuietMoves(TChessboard& node, uint8_t start, TMove* list)
{
    if (node.m_shPliesLeft < 2)
        return start;
    const TPieceCode mover = kBishop ? WHITE_BISHOP : WHITE_PAWN;
    uint8_t count = start;
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != mover)
            continue;
        TMove moves[32];
        const int n = node.GenerateWhiteMovesFromSquare(s, moves);
        for (int i = 0; i < n && count < MAX_MOVES; ++i) {
            const int t = moves[i].m_to;
            if (node.m_squares[t] != EMPTY)
                continue;
            TChessboard* child = Try(node, moves[i]);
            if (!child)
                continue;
            if constexpr (kBishop) {
                if (child->m_blackKingChecker != NO_CHECK || !IsSafeFromBlack(*child, t))
                    continue;
            } else if (IsListed(list, start, moves[i])) {
                continue;
            }
            if (IsMateInOneAfterBlackPass(*child)) {
                list[count++] = moves[i];
                if constexpr (kAdmit == TAdmit::First)
                    return count;
            }
        }
    }
    return count;
}

// White's captures, man by man from a1, that take a black queen or the man
// checking the white king, that the maker accepts and that give no check.
template <TAdmit kAdmit>
uint8_t QueenOrCheckerCaptures(TChessboard& node, uint8_t start, TMove* list)
{
    if (node.m_shPliesLeft < 2)
        return start;
    const int checker = node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker < 64 ? node.m_whiteKingChecker : -1;
    uint8_t count = start;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(node.m_squares[s]))
            continue;
        TMove captures[16];
        const int n = node.GenerateCapturesOfWhitePiece(s, captures);
        for (int i = 0; i < n && count < MAX_MOVES; ++i) {
            const int t = captures[i].m_to;
            if ((node.m_squares[t] != BLACK_QUEEN && t != checker) || IsListed(list, start, captures[i]))
                continue;
            const TChessboard* child = Try(node, captures[i]);
            if (!child || child->m_blackKingChecker != NO_CHECK)
                continue;
            list[count++] = captures[i];
            if constexpr (kAdmit == TAdmit::First)
                return count;
        }
    }
    return count;
}

} // namespace

uint8_t AddCapturesOfQueenOrChecker(TChessboard& node, uint8_t start, TMove* list)
{
    return QueenOrCheckerCaptures<TAdmit::Every>(node, start, list);
}

uint8_t FindQueenOrCheckerCapture(TChessboard& node, uint8_t start, TMove* list)
{
    return QueenOrCheckerCaptures<TAdmit::First>(node, start, list);
}

uint8_t AddSafeCapturesThreateningMate(TChessboard& node, uint8_t start, TMove* list)
{
    return SafeCaptures<TAdmit::Every>(node, start, list);
}

uint8_t AddPawnMovesThreateningMate(TChessboard& node, uint8_t start, TMove* list)
{
    return QuietMoves<TAdmit::Every, false>(node, start, list);
}

uint8_t AddBishopMovesThreateningMate(TChessboard& node, uint8_t start, TMove* list)
{
    return QuietMoves<TAdmit::Every, true>(node, start, list);
}

uint8_t FindQuietMateThreatMove(TChessboard& node, uint8_t start, TMove* list)
{
    return SafeCaptures<TAdmit::First>(node, start, list);
}

uint8_t FindPawnMateThreatMove(TChessboard& node, uint8_t start, TMove* list)
{
    return QuietMoves<TAdmit::First, false>(node, start, list);
}

uint8_t FindBishopMateThreatMove(TChessboard& node, uint8_t start, TMove* list)
{
    return QuietMoves<TAdmit::First, true>(node, start, list);
}
