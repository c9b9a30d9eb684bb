#include "board/predicates/scans/BlackPawnCentre.h"

#include "board/AttackerScan.h"
#include "board/Chessboard.h"

namespace {

// A black pawn attacks the square from one rank above, one file either side.
bool IsGuarded(const TChessboard& b, int square)
{
    for (int df : {-1, 1}) {
        const int f = SquareFile(square) + df, r = SquareRank(square) + 1;
        if (f < 0 || f > 7 || r > 7)
            continue;
        const int pawn = MakeSquare(f, r);
        if (b.m_squares[pawn] != BLACK_PAWN)
            continue;
        // A pin along the guarding diagonal leaves the guard in place.
        if (attacker_scan::IsPinnedFor<false>(b, pawn, square))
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
