#include "search/main/ZugzwangTriangleSearch.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/ZugzwangTriangle.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

void FindRookPinAgainstBlackKing(TChessboard& node, uint8_t queenSquare, TZugzwangTriangleRecord& record)
{
    BuildZugzwangTriangle(node, record, queenSquare);
}

bool DoesMoveKeepZugzwangTriangle(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const TZugzwangTriangleRecord& record = SolveStateOf(node).m_zugzwangTriangle;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(child, replies);
    TChessboard* pDeviating = nullptr;
    TLegalBlackReplies walk(child, replies, n);
    while (!pDeviating && walk.Next())
        if (!IsZugzwangTriangleMatch(walk.Child(), record))
            pDeviating = &walk.Child();
    if (walk.Refuted())
        return false;
    if (!pDeviating)
        return true;
    // The reply that leaves the pattern must be mated, searched plainly.
    TChessboard& g = *pDeviating;
    const int limit = std::min<int>(13, g.m_shPliesLeft);
    if (limit == 0)
        return false;
    const uint16_t plies = g.m_shPliesLeft;
    for (int i = 1; i <= limit; i += 2) {
        const uint32_t mask = g.m_specialHeuristics;
        g.m_shPliesLeft = static_cast<uint16_t>(i);
        g.m_specialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
        g.m_heurParams = ComputeHeurParams(g);
        const int8_t result = FindMate(g, 1);
        g.m_specialHeuristics = mask;
        g.m_heurParams = ComputeHeurParams(g);
        g.m_shPliesLeft = plies;
        if (result == 1)
            return true;
    }
    return false;
}
