#include "search/short/ShortSolvers.h"

#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackKingFreeSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

// How far the mating-check trial of one White move looks after the check.
enum class TCheckTrial : uint8_t {
    AtOnce,        // the check mates
    InTwo,         // or, with more than one ply left, every reply allows a mate in one
    InTwoUntaken,  // the same, once Black cannot answer by taking the checker
};

// The mating-check trial of a White move on the node's child slot.
bool TryMatingCheck(TChessboard& node, TMove move, TCheckTrial trial)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    if (!child.MakeWhiteMove(move) || child.m_blackKingChecker < 0)
        return false;
    if (!child.CanBlackEscapeCheck())
        return true;
    if (trial == TCheckTrial::AtOnce || node.m_shPliesLeft <= 1)
        return false;
    if (trial == TCheckTrial::InTwoUntaken) {
        const int c = child.m_blackKingChecker;
        if (c != DOUBLE_CHECK && CanBlackTakeOnSquare(child, c & 7, c >> 3))
            return false;
    }
    return AllBlackRepliesAllowMateInOne(child);
}

bool TryMateInTwoCheck(TChessboard& node, TMove move)
{
    return TryMatingCheck(node, move, TCheckTrial::InTwoUntaken);
}

TMove MoveOf(int from, int to, uint8_t kind = 0)
{
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(kind & MOVE_PROMOTION_MASK));
}

void Record(TChessboard& node, const TMove& move)
{
    TMove& slot = SolveStateOf(node).m_moveMateFound;
    slot.m_from = move.m_from;
    slot.m_to = move.m_to;
    slot.m_flags = move.m_flags;
}

// With no queen and at most one officer the black king's free squares may
// show that no check mates at once; for deeper mating checks that only
// narrows what is tried.
bool DirectChecksOfAllKinds(const TChessboard& b, bool& bNothing)
{
    const TScope scope = ScopeOfDirectChecks(b);
    bNothing = scope == TScope::NoMate;
    return scope == TScope::AllKinds;
}

} // namespace

bool CanBlackTakeOnSquare(TChessboard& node, int file, int rank)
{
    const int df = file - node.m_blackKingFile, dr = rank - node.m_blackKingRank;
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && !IsSquareAttackedByWhite(node, file, rank))
        return true;
    uint8_t found[2];
    return node.FindBlackPieceReachingSquare(file, rank, found);
}

bool TryMatingCheckWithKind(TChessboard& node, int from, int to, uint8_t kind)
{
    return TryMateInTwoCheck(node, MoveOf(from, to, kind));
}

bool TryMoveGivesMate(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return TryMatingCheck(node, MoveOf(fromFile + 8 * fromRank, toFile + 8 * toRank), TCheckTrial::AtOnce);
}

bool TryMoveGivesMate(TChessboard& node, int from, int to)
{
    return TryMatingCheck(node, MoveOf(from, to), TCheckTrial::InTwo);
}

bool TryMoveGivesMate(TChessboard& node, int from, int to, uint8_t kind)
{
    return TryMatingCheck(node, MoveOf(from, to, kind), TCheckTrial::InTwo);
}

bool TryMoveGivesMate(TChessboard& node, int kingTo)
{
    return TryMatingCheck(node, MoveOf(4, kingTo), TCheckTrial::InTwo);
}

namespace {

// The first White check that mates at once or forces mate by the next move
// (in check: the first move out of check that does), into *pFound.
bool FindMatingCheck(TChessboard& node, TMove* pFound)
{
    if (!node.IsWhiteToMove() || node.m_blackKingChecker >= 0)
        return false;
    if (node.m_whiteKingChecker >= 0) {
        TMove moves[MOVE_LIST_SIZE];
        const int n = node.GenerateWhiteMovesOutOfCheck(moves);
        for (int i = 0; i < n; ++i) {
            moves[i].m_score = 0;
            if (TryMateInTwoCheck(node, moves[i])) {
                *pFound = moves[i];
                return true;
            }
        }
        return false;
    }
    bool bNothing;
    const bool bAllKinds = DirectChecksOfAllKinds(node, bNothing);
    if (bNothing)
        return false;
    auto trial = [&](const TMove& m, bool) {
        if (!TryMatingCheckWithKind(node, m.m_from, m.m_to, m.m_flags))
            return false;
        *pFound = m;
        return true;
    };
    return checking_moves::VisitCheckingMoves<true>(node, bAllKinds, trial);
}

} // namespace

bool FindMateInOneWithMove(TChessboard& node)
{
    TMove found = {};
    if (!FindMatingCheck(node, &found))
        return false;
    if (node.m_whiteKingChecker >= 0)
        SolveStateOf(node).m_moveMateFound = found;
    else
        Record(node, found);
    return true;
}

bool IsMateInTwoByChecks(TChessboard& node)
{
    TMove found = {};
    return FindMatingCheck(node, &found);
}
