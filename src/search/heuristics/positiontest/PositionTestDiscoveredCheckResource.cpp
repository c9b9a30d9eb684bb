// Whether White has a double check that all but boxes in the black king: a
// white man screening a white line piece from the king steps off the line
// and checks the king itself.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/FlightSquares.h"

namespace {

constexpr int kRays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The screen on one ray from the black king: the first man must be white and
// the next one a white line piece that moves along the ray; -1 when none.
int FindScreenOnRay(const TChessboard& node, int df, int dr)
{
    const TPieceCode lineBit = df != 0 && dr != 0 ? KIND_BISHOP : KIND_ROOK;
    int f = node.m_blackKingFile + df, r = node.m_blackKingRank + dr;
    while (OnBoard(f, r) && node.m_squares[f + 8 * r] == EMPTY)
        f += df, r += dr;
    if (!OnBoard(f, r))
        return -1;
    const int screen = f + 8 * r;
    if (!IsWhitePiece(node.m_squares[screen]))
        return -1;
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr) {
        const TPieceCode code = node.m_squares[f + 8 * r];
        if (code == EMPTY)
            continue;
        return (code & (COLOR_WHITE | lineBit)) == (COLOR_WHITE | lineBit) ? screen : -1;
    }
    return -1;
}

// Men that can never give the second check are no screens: the king, a
// bishop on the other colour than the black king, and a pawn that neither
// promotes next nor stands two ranks below the king (only from there does a
// capture check it).
bool CanScreenCheck(const TChessboard& node, int screen)
{
    const TPieceCode code = node.m_squares[screen];
    switch (PieceKind(code)) {
    case KIND_KING: return false;
    case KIND_BISHOP: return SquareColor(screen) == SquareColor(node.BlackKingSquare());
    case KIND_PAWN: return SquareRank(screen) == 6 || SquareRank(screen) == node.m_blackKingRank - 2;
    default: return true;
    }
}

} // namespace

bool HasWhiteDiscoveredCheckResource(TChessboard& node)
{
    if (node.m_whiteKingChecker == DOUBLE_CHECK || (!node.m_nWhiteQueens && !node.m_nWhiteRooks && !node.m_nWhiteBishops))
        return false;
    for (const auto& ray : kRays) {
        const int screen = FindScreenOnRay(node, ray[0], ray[1]);
        if (screen < 0 || !CanScreenCheck(node, screen))
            continue;
        // Every move of the screen is tried: only one that leaves the line and
        // checks by itself makes the double check the maker reports.
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(screen, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            if (child.m_blackKingChecker == DOUBLE_CHECK &&
                CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank) < 3)
                return true;
        }
    }
    return false;
}
