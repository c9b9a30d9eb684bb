#include "board/predicates/BlackPawnCentre.h"

#include "board/Chessboard.h"

namespace {

bool OnOneLine(int a, int b)
{
    const int df = SquareFile(a) - SquareFile(b), dr = SquareRank(a) - SquareRank(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// The diagonal from the pawn through the square it guards runs on through
// the black king: a pin along it leaves the guard in place.
bool PinRunsThroughGuard(int king, int pawn, int guarded)
{
    const int df = SquareFile(pawn) - SquareFile(king), dr = SquareRank(pawn) - SquareRank(king);
    if (df != dr && df != -dr)
        return false;
    const int gf = SquareFile(guarded) - SquareFile(pawn), gr = SquareRank(guarded) - SquareRank(pawn);
    return (gf > 0) == (df > 0) && (gr > 0) == (dr > 0);
}

// A black pawn attacks the square from one rank above, one file either side.
bool IsGuarded(const TChessboard& b, int square)
{
    const int king = b.BlackKingSquare();
    for (int df : {-1, 1}) {
        const int f = SquareFile(square) + df, r = SquareRank(square) + 1;
        if (f < 0 || f > 7 || r > 7)
            continue;
        const int pawn = MakeSquare(f, r);
        if (b.m_squares[pawn] != BLACK_PAWN)
            continue;
        if (OnOneLine(pawn, king) && !PinRunsThroughGuard(king, pawn, square) && b.IsPinnedToBlackKing(f, r))
            continue;
        return true;
    }
    return false;
}

int CountGuarded(const TChessboard& b, std::initializer_list<const char*> names)
{
    int n = 0;
    for (const char* name : names)
        n += IsGuarded(b, MakeSquare(name[0] - 'a', name[1] - '1')) ? 1 : 0;
    return n;
}

} // namespace

bool HasBlackPawnGuardedCentre(const TChessboard& node)
{
    if (node.m_nBlackPawns == 0)
        return false;
    const int nCentre = CountGuarded(node, {"d5", "e5", "e4", "d4"});
    if (nCentre < 3)
        return false;
    if (nCentre == 4)
        return true;
    return nCentre + CountGuarded(node, {"c4", "c5", "f4", "f5"}) >= 5;
}
