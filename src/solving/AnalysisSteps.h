#pragma once
// The steps the analysis of a White-to-move node and the analysis of Black's
// replies share: the replies made one by one, what the tables and the
// registers already know, and the depth loop.
#include <cstdint>
#include <optional>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "problems/ChessProblem.h"
#include "solving/PositionAnalysis.h"

namespace analysis_steps {

// Results below this many plies are cheaper to search again than to keep.
constexpr uint16_t kMinStoredPlies = 13;

// Each of Black's replies the move maker does not refuse, made on the
// child slot: visit(index, child, result) until it returns false.
template <typename TVisit>
void ForEachMadeBlackReply(TChessboard& node, const TMove* replies, int n, TVisit&& visit)
{
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made != BLACK_MOVE_REFUSED && !visit(i, child, made))
            return;
    }
}

// The table's mate length for the position after a Black reply; nothing
// when the tables cannot say.  They know only the squares: a castling or
// pass right, or an open en-passant capture, is beyond them.  bAtNode: a
// table not yet loaded is loaded only as a search node would load it.
std::optional<uint16_t> TableMateAfterReply(const TChessboard& reply, bool bAtNode = false);

// What the tables and the registers prove for a White-to-move node within
// `depth` plies, without a search.  Only exact answers count: a no-mate
// found while heuristics restricted the moves proves nothing.
enum class TKnownResult : uint8_t { Mate, NoMate, Open };

TKnownResult KnownWithinDepth(TChessProblem& problem, TChessboard& node, uint16_t depth);

// The depth loop over a White-to-move node; the node is restored after every
// depth, so that each solve starts from the position as it was given.  A
// depth the tables or registers settle is not searched.  With bLengthOnly
// only the fewest plies matter: a mate they prove may come without its move
// (an empty key).
TWhiteAnalysis AnalyzeAtDepths(TChessProblem& problem, TChessboard& node, const std::vector<uint16_t>& depths,
                               bool bAllSolutions, bool bLengthOnly = false);

} // namespace analysis_steps
