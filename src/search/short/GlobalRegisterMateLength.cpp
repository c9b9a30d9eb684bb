#include "search/short/GlobalRegisterMateLength.h"

#include <algorithm>
#include <memory>
#include <string>

#include "board/texts/Fen.h"
#include "board/nodetests/MaterialQuickVerdict.h"
#include "board/node/NodeProblemFacts.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "endgame/TableMateLength.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"

uint8_t MaterialQuickResult(TChessboard& node)
{
    switch (MaterialQuickVerdict(MaterialCountsOf(node))) {
    case TMaterialVerdict::NoMatePossible:
    case TMaterialVerdict::NoMateJudged:
        return 0;
    case TMaterialVerdict::Open:
        return 255;
    case TMaterialVerdict::MateInOneTest:
        return FindMateInOne(node) ? 1 : 0;
    case TMaterialVerdict::MateInOneTestOnEdge: {
        const int f = node.m_blackKingFile, r = node.m_blackKingRank;
        const bool bEdge = f == 0 || f == 7 || r == 0 || r == 7;
        return bEdge && FindMateInOne(node) ? 1 : 0;
    }
    case TMaterialVerdict::MateInTwoTest:
        // The recording solvers leave White's mating move in the solving
        // state for whoever reads the verdict.
        if (node.m_shPliesLeft <= 1)
            return FindMateInOneRecordingMove(node) ? 1 : 0;
        if (node.m_shPliesLeft <= 3)
            return FindMateInTwoRecordingMove(node) ? 1 : 0;
        {
            // Capped at three plies: a copy in the next slot, same parent.
            TChessboard& capped = node.m_pContext->Slot(node.m_shPliesLeft);
            capped = node;
            capped.m_shPliesLeft = 3;
            return FindMateInTwoRecordingMove(capped) ? 1 : 0;
        }
    }
    return 255;
}

namespace {

constexpr uint8_t PROMOTION_KIND_MASK = 0x1F;

// The table a position after `move` from `before` reads: its own type's,
// when the move captured, promoted or took en passant, else the one before.
class TTableAfter {
public:
    TTableAfter(const TChessboard& before, const TMove& made, const TGlobalRegister* pBefore, const TChessboard& after)
    {
        const bool bCapture = made.m_from != made.m_to && PieceKind(before.m_squares[made.m_to]) != 0;
        const bool bChanged = bCapture || (made.m_flags & PROMOTION_KIND_MASK) != 0 || made.m_score == 1;
        if (!bChanged) {
            m_pTable = pBefore;
            return;
        }
        m_use = TGlobalRegister::GetForPositionTypeForStats(after);
        m_pTable = m_use.Get();
    }
    const TGlobalRegister* Get() const { return m_pTable; }

private:
    TGlobalRegisterUse m_use;
    const TGlobalRegister* m_pTable = nullptr;
};

// The placement goes to the clipboard and the user is told (without waiting:
// the verification's workers call this), then the check fails with the text.
[[noreturn]] void ThrowMissingTable(const TChessboard& node)
{
    const std::string placement = ToFenPlacement(node, true, 0);
    const std::string text = "Register not found or loaded for position " + placement + " !";
    platform::CopyTextToClipboard(placement);
    platform::PostMessageBox(text, "Info", platform::MB_OK | platform::MB_ICONINFORMATION);
    throw text;
}

bool IsBlackCastling(const TChessboard& node, const TMove& m)
{
    return node.m_squares[m.m_from] == BLACK_KING && m.m_from == 60 && (m.m_to == 58 || m.m_to == 62);
}

// The reply was a double step with a white pawn beside its arrival square.
bool MayBeTakenEnPassant(const TChessboard& before, const TMove& reply, const TChessboard& after)
{
    if (PieceKind(before.m_squares[reply.m_from]) != KIND_PAWN || reply.m_from != reply.m_to + 16)
        return false;
    const int f = SquareFile(reply.m_to);
    return (f > 0 && after.m_squares[reply.m_to - 1] == WHITE_PAWN) ||
           (f < 7 && after.m_squares[reply.m_to + 1] == WHITE_PAWN);
}

uint16_t MateLengthAfterWhiteMove(TChessboard& child, const TGlobalRegister* pChildTable);

// White's moves of the node, each answered by every Black reply; the moves
// `admit` lets through.  0 when none mates.
template <class F>
uint16_t ShortestMateByTables(TChessboard& node, const TGlobalRegister* pTable, F&& admit)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    uint16_t best = 0;
    for (uint8_t i = 0; i < n; ++i) {
        if (!admit(moves[i]))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = moves[i];
        if (!child.ApplyWhiteMoveForGlobalRegister(made))
            continue;
        const TTableAfter table(node, made, pTable, child);
        const uint16_t length = MateLengthAfterWhiteMove(child, table.Get());
        if (length != 0 && (best == 0 || length < best))
            best = length;
    }
    return best;
}

// Black to move after White's move: the longest of White's mates over the
// replies in plies from the White move, 0 when some reply escapes.
uint16_t MateLengthAfterWhiteMove(TChessboard& child, const TGlobalRegister* pChildTable)
{
    TMove replies[MOVE_LIST_SIZE];
    // A node of one ply cannot make a reply; only a mate at once counts there.
    const uint8_t n = child.m_shPliesLeft >= 2 ? GenerateBlackMovesBySquare(child, replies) : 0;
    int worst = -1;
    for (uint8_t i = 0; i < n; ++i) {
        if (IsBlackCastling(child, replies[i]))
            continue;
        TChessboard& grandchild = CopyToChildSlot(child);
        TMove reply = replies[i];
        const TBlackMoveResult made = grandchild.ApplyBlackMoveForGlobalRegister(reply);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return 0;
        const TTableAfter table(child, reply, pChildTable, grandchild);
        if (table.Get()) {
            uint16_t t = table.Get()->IsMateByIndex(grandchild);
            // A table without an answer for the position proves nothing.
            if (t == TABLE_NO_ANSWER)
                t = 0;
            if (MayBeTakenEnPassant(child, reply, grandchild)) {
                const uint16_t e = FindEnPassantMateLengthByGlobalRegister(grandchild, *table.Get());
                if (e != 0 && (t == 0 || e < t))
                    t = e;
            }
            if (t == 0)
                return 0;
            worst = std::max(worst, t + 2);
            continue;
        }
        const uint8_t m = MaterialQuickResult(grandchild);
        if (m == 0)
            return 0;
        if (m == 255)
            ThrowMissingTable(grandchild);
        worst = std::max(worst, FindMateInOne(grandchild) ? 3 : 5);
    }
    if (worst < 0)
        return child.m_blackKingChecker != NO_CHECK ? 1 : 0; // mate, or stalemate
    return static_cast<uint16_t>(worst);
}

} // namespace

uint16_t FindMateLengthByGlobalRegister(TChessboard& node, const TGlobalRegister& table)
{
    return ShortestMateByTables(node, &table, [](const TMove&) { return true; });
}

uint16_t FindEnPassantMateLengthByGlobalRegister(TChessboard& node, const TGlobalRegister& table)
{
    return ShortestMateByTables(node, &table, [&node](const TMove& m) {
        return node.m_squares[m.m_from] == WHITE_PAWN && SquareFile(m.m_from) != SquareFile(m.m_to) &&
               PieceKind(node.m_squares[m.m_to]) == 0;
    });
}

namespace {

// Deep enough for every move the look-ups make, the en passant answers too.
constexpr uint16_t VERIFICATION_PLIES = 13;

class TSearchTableMateLength final : public TTableMateLengthWorker {
public:
    TSearchTableMateLength() : m_position("k7/8/8/8/8/8/8/K7 w - - 0 1", VERIFICATION_PLIES), m_blank(m_position.Root()) {}

    int MateLengthOfIndex(const TGlobalRegister& table, uint64_t index) override
    {
        TChessboard& node = m_position.Root();
        node = m_blank;
        // The decoder sets the kings' checkers with the men.
        if (!table.SetPositionFromIndex(index, node) || node.m_blackKingChecker != NO_CHECK)
            return -1;
        node.m_shPliesLeft = VERIFICATION_PLIES;
        node.m_shPliesAtRoot = VERIFICATION_PLIES;
        return FindMateLengthByGlobalRegister(node, table);
    }

private:
    TSearchRoot m_position;
    TChessboard m_blank;
};

std::unique_ptr<TTableMateLengthWorker> MakeSearchTableMateLength()
{
    return std::make_unique<TSearchTableMateLength>();
}

} // namespace

namespace {

TNodeProblemFacts FactsOfNodeProblem(const TChessboard& node)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem)
        return {};
    return {(problem->m_byMode & MODE_ALL_SOLUTIONS) != 0, problem->m_bPrecalcMode.load(std::memory_order_relaxed) != 0,
            problem->StopsAll()};
}

} // namespace

void WireTableMateLength()
{
    InstallTableMateLength(&MakeSearchTableMateLength);
    // The board and the tables asked at search nodes know their problem's
    // solving mode.
    InstallNodeProblemFacts(&FactsOfNodeProblem);
}
