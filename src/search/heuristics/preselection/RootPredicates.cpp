// The root predicates that the preselection's passes and the root
// preparation share.

#include "search/heuristics/preselection/RootPredicates.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

int GetLongestEqualScoreRun(const TMove* moves, int count)
{
    if (count < 2)
        return 1;
    int best = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        run = moves[i].m_score == moves[i - 1].m_score ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

bool IsCheckingMove(TChessboard& root, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    return child.MakeWhiteMove(made) && child.m_blackKingChecker != NO_CHECK;
}

namespace {

// Every square a leaper or bishop on the square could go to holds the given
// kind of man (squares off the board do not count).
template <class Holds>
bool AllStepsHeld(const TChessboard& root, int square, const int (*steps)[2], int nSteps, Holds holds)
{
    for (int i = 0; i < nSteps; ++i) {
        const int f = SquareFile(square) + steps[i][0], r = SquareRank(square) + steps[i][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && !holds(root.m_squares[MakeSquare(f, r)]))
            return false;
    }
    return true;
}

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// A black pawn stands above the white man on its file with nothing but
// empty squares or the white king between.
bool IsUnderBlackPawn(const TChessboard& root, int square)
{
    const int f = SquareFile(square);
    for (int r = SquareRank(square) + 1; r < 8; ++r) {
        const TPieceCode code = root.m_squares[MakeSquare(f, r)];
        if (code == BLACK_PAWN)
            return true;
        if (code != EMPTY && code != WHITE_KING)
            return false;
    }
    return false;
}

// A free neighbour of the square for the black king: on the board, no black
// man on it and not attacked by White.
bool IsFreeForBlackKing(const TChessboard& root, int square)
{
    return !IsBlackPiece(root.m_squares[square]) && !IsSquareAttackedByWhite(root, SquareFile(square), SquareRank(square));
}

} // namespace

bool IsLockedPositionWithShuttlingKing(TChessboard& root)
{
    if (root.m_nBlackPawns == 0 || root.m_nWhiteQueens + root.m_nBlackQueens + root.m_nWhiteRooks + root.m_nBlackRooks)
        return false;
    const auto isWhitePawn = [](TPieceCode c) { return c == WHITE_PAWN; };
    const auto isBlackMan = [](TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; };
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = root.m_squares[s];
        const int f = SquareFile(s);
        if (code == WHITE_PAWN) {
            if (s + 8 >= 64 || root.m_squares[s + 8] == EMPTY || root.m_squares[s + 8] == WHITE_KING)
                return false;
            if ((f > 0 && IsBlackPiece(root.m_squares[s + 7])) || (f < 7 && IsBlackPiece(root.m_squares[s + 9])))
                return false;
        } else if (code == WHITE_KNIGHT) {
            if (!IsUnderBlackPawn(root, s) && !AllStepsHeld(root, s, kKnightSteps, 8, isWhitePawn))
                return false;
        } else if (code == WHITE_BISHOP) {
            if (!IsUnderBlackPawn(root, s) && !AllStepsHeld(root, s, kDiagonalSteps, 4, isWhitePawn))
                return false;
        } else if (code == BLACK_KNIGHT) {
            if (!AllStepsHeld(root, s, kKnightSteps, 8, isBlackMan))
                return false;
        } else if (code == BLACK_BISHOP) {
            if (!AllStepsHeld(root, s, kDiagonalSteps, 4, isBlackMan))
                return false;
        }
    }
    const int wk = root.WhiteKingSquare(), bk = root.BlackKingSquare();
    if (SquareDistance(wk, bk) == 2) {
        TSquareList common;
        GetCommonNeighbourSquares(wk, bk, common);
        uint8_t reaching[MAX_ATTACKERS * 2];
        for (int i = 0; i < common.m_nCount; ++i) {
            const int q = common.m_squares[i];
            if (!IsBlackPiece(root.m_squares[q]) &&
                ListWhitePiecesReachingSquareForOrdering(root, SquareFile(q), SquareRank(q), reaching) == 0)
                return false;
        }
    }
    // The black king shuttles between its square and one free neighbour.
    int free = -1;
    for (int s = 0; s < 64; ++s) {
        if (s == bk || SquareDistance(s, bk) != 1 || !IsFreeForBlackKing(root, s))
            continue;
        if (free >= 0)
            return false;
        free = s;
    }
    if (free < 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (s != bk && s != free && SquareDistance(s, free) == 1 && IsFreeForBlackKing(root, s))
            return false;
    return HasWhiteKingSafeSquare(root);
}

bool IsBishopsAgainstRookPawnsOnly(const TChessboard& root)
{
    if (root.m_nWhiteBishops == 0 || root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteKnights + root.m_nWhitePawns ||
        endgame_material::BlackOfficers(root) || root.m_nBlackPawns == 0 || !endgame_material::AreWhiteBishopsOfOneColor(root))
        return false;
    int file = -1;
    for (int s = 0; s < 64; ++s) {
        if (root.m_squares[s] != BLACK_PAWN)
            continue;
        if ((SquareFile(s) != 0 && SquareFile(s) != 7) || (file >= 0 && SquareFile(s) != file))
            return false;
        file = SquareFile(s);
    }
    return true;
}
