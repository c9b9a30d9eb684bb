#include "board/checks/CheckCapability.h"

#include "board/checks/CheckingMoveScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/MoveWriting.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/WhitePieceSteps.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using board_scratch::MakePassChild;
using move_writing::Put;

namespace {

// A white pawn on the black king's file that screens a line piece: it opens
// the file only by a capture the pin rule admits.
bool HasAdmittedPawnCapture(const TChessboard& b, int s)
{
    const int king = b.WhiteKingSquare();
    for (int side = -1; side <= 1; side += 2) {
        const int f = (s & 7) + side;
        if (f < 0 || f > 7 || (s >> 3) == 7)
            continue;
        const int to = s + 8 + side;
        if (!(b.m_squares[to] & COLOR_BLACK))
            continue;
        const int d = g_Direction[king][s];
        if (d == DIR_NONE || g_Direction[king][to] == d || !IsPinnedToWhiteKing(b, s & 7, s >> 3))
            return true;
    }
    return false;
}

// The white king screens a line piece: it steps off the line to a free square
// Black does not attack.
bool CanKingStepOffLine(TChessboard& b, int s, int d)
{
    board_scratch::TSquareOverride lifted(b, s, EMPTY);
    return king_neighbours::AnyNeighbour(s & 7, s >> 3, [&](int f, int r) {
        const int x = f + 8 * r;
        return g_Direction[s][x] != d && g_Direction[s][x] != Opposite(d) && king_neighbours::IsFreeForWhiteKing(b, f, r);
    });
}

} // namespace

uint8_t GenerateWhiteKingDiscoveringMoves(const TChessboard& node, int f, int r, TMove* out)
{
    static constexpr int8_t kStepFile[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    static constexpr int8_t kStepRank[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    const int s = f + 8 * r, bk = node.BlackKingSquare(), kf = bk & 7, kr = bk >> 3;
    const bool straight = f == kf || r == kr;
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const int nf = f + kStepFile[i], nr = r + kStepRank[i];
        if (nf < 0 || nf > 7 || nr < 0 || nr > 7 || (node.m_squares[nf + 8 * nr] & COLOR_WHITE))
            continue;
        const bool onLine = straight ? (nf == kf || nr == kr) : (nf - kf == nr - kr || nf - kf == kr - nr);
        if (!onLine)
            Put(out + n++, s, nf + 8 * nr);
    }
    // Castling, when the castled rook checks along the first rank.
    if (s == 4 && kr == 0 && IsLineClear(node.m_squares, s, bk)) {
        TMove king[16];
        const int k = node.GenerateWhiteKingMoves(f, r, king);
        for (int want : {6, 2})
            for (int i = 0; i < k; ++i)
                if (king[i].m_to == want)
                    Put(out + n++, 4, want);
    }
    return static_cast<uint8_t>(n);
}

bool CanPieceOnSquareGiveCheck(TChessboard& node, int square)
{
    if (!node.IsWhiteToMove()) {
        // The answer for the position after a Black pass; none in check.
        if (node.m_blackKingChecker >= 0)
            return false;
        return CanPieceOnSquareGiveCheck(MakePassChild(node, node.BlackKingSquare()), square);
    }
    if (!(node.m_squares[square] & COLOR_WHITE))
        return false;

    // The man's own checking moves, direct and discovered; a king that may
    // uncover a line takes only the steps that leave the black king's lines.
    TMove candidates[MOVE_LIST_SIZE];
    int n = 0;
    const int bk = node.BlackKingSquare();
    auto collect = [&](const TMove& m, bool) {
        candidates[n++] = m;
        return false;
    };
    checking_moves::VisitManChecks<true>(node, square, bk, true, collect);
    if ((node.m_squares[square] & KIND_MASK) == KIND_KING) {
        TMove king[16];
        const int k = GenerateWhiteKingDiscoveringMoves(node, square & 7, square >> 3, king);
        for (int i = 0; i < k; ++i) {
            bool seen = false;
            for (int j = 0; j < n && !seen; ++j)
                seen = candidates[j] == king[i];
            if (!seen)
                candidates[n++] = king[i];
        }
    }
    for (TLegalWhiteMoves walk(node, candidates, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker >= 0)
            return true;
    }

    // A line piece aimed at the king behind one white screen that can step;
    // the screen's step is judged without making a move.
    const TPieceCode piece = node.m_squares[square];
    const int d = g_Direction[bk][square];
    if (d == DIR_NONE || !(piece & SliderBit(d)))
        return false;
    int screen = -1, between = 0;
    for (int x = bk + kDirStep[d]; x != square; x += kDirStep[d])
        if (node.m_squares[x]) {
            screen = x;
            ++between;
        }
    if (between != 1 || !(node.m_squares[screen] & COLOR_WHITE) || !CanWhitePieceStep(node, screen))
        return false;
    switch (node.m_squares[screen]) {
    case WHITE_PAWN:
        return (screen & 7) != (bk & 7) || HasAdmittedPawnCapture(node, screen);
    case WHITE_KING:
        return CanKingStepOffLine(node, screen, d);
    default:
        return true;
    }
}
