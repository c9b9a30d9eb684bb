#include <algorithm>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/short/ShortSolvers.h"

namespace {

// The threat tests, each on the node after White's candidate (Black to move,
// not in check): what White would achieve if Black passed.
enum class TThreat { MateInOne, MateInOnePlus, MateInTwo, MateInTwoPlus };

// A check on the pass node after which every reply allows a mate in one.
bool HasCheckThenMateInOne(TChessboard& passed)
{
    if (passed.m_shPliesLeft < 3)
        return false;
    TMove checks[256];
    uint8_t n = passed.GenerateWhiteCheckingMoves(checks);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = passed.FilterLegalWhiteMoves(checks, n);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(passed);
        TMove move = checks[i];
        if (child.MakeWhiteMove(move) && child.m_blackKingChecker != NO_CHECK && AllBlackRepliesAllowMateInOne(child))
            return true;
    }
    return false;
}

bool IsThreatened(TChessboard& child, TThreat threat)
{
    TChessboard& passed = board_scratch::MakePassChild(child, child.BlackKingSquare());
    if (FindMateInOne(passed))
        return true;
    switch (threat) {
    case TThreat::MateInOne: return false;
    case TThreat::MateInOnePlus: return HasCheckThenMateInOne(passed);
    case TThreat::MateInTwo: return passed.m_shPliesLeft >= 3 && FindMateInTwoCapped(passed);
    case TThreat::MateInTwoPlus: return passed.m_shPliesLeft >= 3 && FindMateInThree(passed);
    }
    return false;
}

// Out of check every legal evasion; otherwise the legal moves that check or
// carry the threat, in generation order.
uint8_t GenerateThreatCandidates(TChessboard& node, TMove* list, TThreat threat)
{
    uint8_t n = GenerateWhiteMovesBySquare(node, list);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = node.FilterLegalWhiteMoves(list, n);
    // Out of check the few evasions there are decide the line: all stay.
    if (node.m_whiteKingChecker != NO_CHECK)
        return n;
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = list[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (child.m_blackKingChecker != NO_CHECK || IsThreatened(child, threat))
            list[kept++] = list[i];
    }
    return kept;
}

} // namespace

uint8_t GenerateFFMMovesKind3(TChessboard& node, TMove* list)
{
    return GenerateThreatCandidates(node, list, TThreat::MateInOne);
}

uint8_t GenerateFFMMovesKind4(TChessboard& node, TMove* list)
{
    return GenerateThreatCandidates(node, list, TThreat::MateInOnePlus);
}

bool UsesMateInTwoPlusThreat(const TChessboard& node)
{
    return node.m_shPliesAtRoot >= 23 && node.m_shPliesLeft + 5 >= node.m_shPliesAtRoot;
}

uint8_t GenerateFFMMovesKind5(TChessboard& node, TMove* list)
{
    return GenerateThreatCandidates(node, list, UsesMateInTwoPlusThreat(node) ? TThreat::MateInTwoPlus : TThreat::MateInTwo);
}

uint8_t GenerateFFMMovesOfThreatKind(TChessboard& node, uint8_t kind, TMove* list, bool bFirst)
{
    switch (kind) {
    case 3: return GenerateFFMMovesKind3(node, list);
    case 4: return GenerateFFMMovesKind4(node, list);
    case 5: return GenerateFFMMovesKind5(node, list);
    default: return GenerateFFMMovesThreat(node, kind, list, bFirst);
    }
}
