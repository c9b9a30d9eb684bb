#include "solving/DisplayAnalysis.h"

#include <algorithm>
#include <tuple>

#include "board/makers/MinorPieceEndings.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "endgame/GlobalRegisterManager.h"
#include "problems/MoveNotation.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/short/GlobalRegisterMateLength.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"

namespace {

// Only positions whose squares say everything are looked up.
bool IsUsable(const TChessboard& node)
{
    return IsFreeOfCastlingAndEnPassant(node);
}

// The position with the colours exchanged (the side to move keeps its men
// and changes colour), for the question whether Black mates; false when the
// mirror is no position.
bool Mirrored(const TChessboard& node, TChessboard& mirror)
{
    mirror = node;
    SwapColorsAndMirror(mirror);
    if (!mirror.RecountPieces(true))
        return false;
    ++mirror.m_shPliesLeft;
    return true;
}

void Add(TDisplayMap& out, int16_t key, const TChessboard& before, const TMove& move)
{
    out[key].push_back({move, MoveToStringOnBoard(before, move)});
}

// White to move: the outcome of one White move made on `child`.
int16_t WhiteMoveOutcome(TChessboard& child, bool& bComplete)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = child.GenerateBlackMoves(replies);
    int v = 1;
    bool bOpen = false, bReplied = false;
    // Every reply is made as the rules of the game allow it: a reply the
    // search would cut as hopeless for White is judged like any other.
    for (int i = 0; i < n && v != 0 && !bOpen; ++i) {
        TChessboard& g = CopyToChildSlot(child);
        TMove reply = replies[i];
        if (!g.MakeBlackMoveChecked(reply))
            continue;
        bReplied = true;
        if (!IsUsable(g)) {
            bOpen = true;
            continue;
        }
        int m = LookUpGlobalRegisterMate(g);
        if (m < 0) {
            if (g.m_shPliesLeft >= 1 && FindMateInOne(g))
                m = 1;
            else if (MaterialQuickResult(g) == 0)
                v = 0;
            else
                bOpen = true;
        }
        if (m == 0)
            v = 0;
        else if (m > v)
            v = m;
    }
    if (!bReplied)
        return child.m_blackKingChecker >= 0 ? 1 : DISPLAY_NO_MATE;
    if (bOpen)
        return DISPLAY_NOT_AVAILABLE;
    if (v > 0)
        return static_cast<int16_t>(v / 2 + 2);
    // A reply escapes: may Black mate instead?
    TChessboard mirror;
    if (!Mirrored(child, mirror)) {
        bComplete = false;
        return DISPLAY_NO_MATE;
    }
    // The mirror's table stays loaded while it is probed.
    const TGlobalRegisterUse mirrorTable = TGlobalRegister::GetForPositionTypeForStats(mirror);
    if (!mirrorTable) {
        // Without a table only the material can rule Black's mate out.
        if (MaterialQuickResult(mirror) != 0)
            bComplete = false;
        return DISPLAY_NO_MATE;
    }
    if (!IsUsable(mirror)) {
        bComplete = false;
        return DISPLAY_NO_MATE;
    }
    const int r = LookUpGlobalRegisterMate(mirror);
    if (r > 0)
        return static_cast<int16_t>(-(r / 2) - 1);
    if (r < 0)
        bComplete = false;
    return DISPLAY_NO_MATE;
}

// Black to move: the outcome of one Black move made on `child` (White to move).
int16_t BlackMoveOutcome(TChessboard& child, bool& bComplete)
{
    // Thin white material may rule White's mate out without a table.
    if (!IsMinorPieceEndingLostByTables(child)) {
        if (!IsUsable(child))
            return DISPLAY_NOT_AVAILABLE;
        int m = LookUpGlobalRegisterMate(child);
        if (m < 0) {
            if (child.m_shPliesLeft >= 1 && FindMateInOne(child))
                m = 1;
            else
                return DISPLAY_NOT_AVAILABLE;
        }
        if (m > 0)
            return static_cast<int16_t>(m / 2 + 1);
    }
    // White does not mate: does Black, with White to move now?
    TChessboard mirror;
    if (!Mirrored(child, mirror)) {
        bComplete = false;
        return DISPLAY_NO_MATE;
    }
    // The mirror's table stays loaded while its replies are probed.
    const TGlobalRegisterUse mirrorTable = TGlobalRegister::GetForPositionTypeForStats(mirror);
    if (!mirrorTable) {
        bComplete = false;
        return DISPLAY_NO_MATE;
    }
    // In the mirror the men of Black are White's and Black (the former
    // White) is to move: every reply must be answered by White's mate.
    int s = 1;
    bool bJudged = true, bAnyMade = false;
    TMove replies[MOVE_LIST_SIZE];
    const int n = mirror.GenerateBlackMoves(replies);
    for (int i = 0; i < n && s != 0; ++i) {
        TChessboard& r = CopyToChildSlot(mirror);
        TMove move = replies[i];
        if (!r.MakeBlackMoveChecked(move))
            continue;
        bAnyMade = true;
        if (!IsUsable(r)) {
            bJudged = false;
            continue;
        }
        const int d = LookUpGlobalRegisterMate(r);
        if (d < 0)
            bJudged = false;
        else if (d == 0)
            s = 0;
        else
            s = std::max(s, d + 1);
    }
    if (!bJudged) {
        bComplete = false;
        return DISPLAY_NO_MATE;
    }
    const int i = bAnyMade ? s : (mirror.m_blackKingChecker >= 0 ? 1 : 0);
    return i == 0 ? DISPLAY_NO_MATE : static_cast<int16_t>(-(i / 2) - 1);
}

} // namespace

int16_t LookUpGlobalRegisterMate(const TChessboard& node)
{
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionType(node);
    if (!table)
        return -1;
    const uint16_t d = table->IsMateByIndex(node);
    return d == TABLE_NO_ANSWER ? int16_t{-1} : static_cast<int16_t>(d);
}

bool AnalyzePositionForDisplay(TChessboard& node, TDisplayMap& out)
{
    if (node.m_shPliesLeft < 2 || !node.m_pContext)
        return false;
    // The node's table stays loaded while its moves are judged.
    TGlobalRegisterUse hold = IsUsable(node) ? TGlobalRegister::GetForPositionType(node) : TGlobalRegisterUse();
    bool bComplete = true;
    const bool bWhite = node.IsWhiteToMove();
    TMove moves[MOVE_LIST_SIZE];
    const int n = bWhite ? GenerateWhiteMovesBySquare(node, moves) : GenerateBlackMovesBySquare(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeMoveChecked(move))
            continue;
        const int16_t key = bWhite ? WhiteMoveOutcome(child, bComplete) : BlackMoveOutcome(child, bComplete);
        Add(out, key, node, moves[i]);
    }
    for (auto& [key, list] : out)
        std::sort(list.begin(), list.end(), [](const TDisplayMove& a, const TDisplayMove& b) {
            return std::make_tuple(a.m_move.m_from, a.m_move.m_to, a.m_move.m_flags & 0x1F) <
                   std::make_tuple(b.m_move.m_from, b.m_move.m_to, b.m_move.m_flags & 0x1F);
        });
    return bComplete;
}
