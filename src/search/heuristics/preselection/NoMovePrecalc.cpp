// The no-move table's test: with White's rook and Black's pawns taken off,
// every Black reply must lead to a position the precalculated tables cover,
// and the no-move table must give it a mate within the plies left.

#include "search/heuristics/preselection/NoMovePrecalc.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/checks/NodeSafeChecks.h"

TNoMoveTableState& NoMoveTableState()
{
    static TNoMoveTableState state;
    return state;
}

namespace {

TNoMoveTableState& State()
{
    return NoMoveTableState();
}

const TGlobalRegister* GetNoMoveTable(const TChessboard& position)
{
    TNoMoveTableState& s = State();
    if (const TGlobalRegister* table = s.m_pTable.load(std::memory_order_acquire))
        return table;
    if (s.m_bFailed.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    if (const TGlobalRegister* table = s.m_pTable.load(std::memory_order_acquire))
        return table;
    if (s.m_bFailed.load(std::memory_order_relaxed))
        return nullptr;
    try {
        s.m_pOwned = s.m_pfnLoader(position);
    } catch (...) {
        s.m_pOwned.reset();
    }
    if (!s.m_pOwned) {
        s.m_bFailed.store(true, std::memory_order_release);
        return nullptr;
    }
    s.m_pTable.store(s.m_pOwned.get(), std::memory_order_release);
    return s.m_pOwned.get();
}

bool IsRoot(const TChessboard& b) { return b.m_shPliesLeft == b.m_shPliesAtRoot; }

// Six men or more reduce to a table only after a capture or promotion, with
// Black's men blocked once White's queen is set aside, and only where the
// single-queen capture squares allow it.
bool IsLargePositionCovered(TChessboard& c)
{
    const TMove& move = c.m_lastMove;
    const bool bCapture = endgame_material::DidMoveCapture(c);
    if (!(c.m_specialHeuristics & SH_SINGLEQUEENMATE)) {
        if (!bCapture && !(move.m_flags & MOVE_PROMOTION_MASK) && !IsRoot(c))
            return false;
        const int blackPieces = endgame_material::BlackOfficers(c);
        bool bBlocked = false;
        if (c.m_shPliesLeft > 7 && blackPieces > 1 && c.m_nWhiteQueens == 1) {
            int queen = 0;
            while (c.m_squares[queen] != WHITE_QUEEN)
                ++queen;
            c.m_squares[queen] = EMPTY;
            --c.m_nWhiteQueens;
            TSquareList scratch;
            bBlocked = AreBlackPiecesImmobile(c, scratch) && AreWhitePiecesBlockedByBlackPawns(c);
            c.m_squares[queen] = WHITE_QUEEN;
            ++c.m_nWhiteQueens;
        } else {
            bBlocked = IsBlackBlockedWithoutQueen(c, 1);
        }
        if (!bBlocked)
            return false;
    }
    if (!IsRoot(c)) {
        if (c.m_nWhiteQueens == 0)
            return false;
        if (bCapture && c.m_pContext) {
            const TBoardSolveFields& st = c.m_pContext->Fields();
            if (st.m_SingleQueenForbiddenSquares.Holds(move.m_to) && !st.m_singleQueenMateCaptureSquares.Holds(move.m_to))
                return false;
        }
    }
    return true;
}

// The position after a Black reply: a table covers it (the node is marked
// so), and the no-move table's mate length, 0 for no answer.
uint16_t LookUpReply(TChessboard& c)
{
    const int men = endgame_material::AllMen(c);
    if (men == 0)
        return 0;
    if (men >= 6 && !IsLargePositionCovered(c))
        return 0;
    {
        const TGlobalRegisterUse covering = TGlobalRegister::GetForPositionType(c);
        if (!covering)
            return 0;
    }
    c.m_nodeFlags |= NF_PRECALCULATED;
    // While a castling or en-passant right can still exist, or in one-colour
    // play, the reply is accepted without the table.
    if (!IsFreeOfCastlingAndEnPassant(c))
        return 1;
    const TGlobalRegister* table = GetNoMoveTable(c);
    // The table holds one position type: a position of another has no
    // index in it.
    if (!table || table->GetTypeNumber() != GetPositionTypeNumberSimple(c))
        return 0;
    const uint16_t v = table->IsMateByIndex(c);
    return v == TABLE_NO_ANSWER ? 0 : v;
}

} // namespace

std::unique_ptr<TGlobalRegister> LoadNoMoveTableFile(const TChessboard& position)
{
    auto table = std::make_unique<TGlobalRegister>(GetPositionTypeNumberSimple(position));
    table->m_sFileName = "CustomPrecalc/P_no_move.precalc.lz4";
    if (!table->Load(false, false))
        return nullptr;
    return table;
}

uint16_t LoadNoMovePrecalc(TChessboard& node)
{
    const TChessboard saved = node;
    // White's rook (the tracked one, else the first) and Black's pawns off.
    int rook = -1;
    if (node.m_nWhiteRooks > 0) {
        if (node.m_bWhitePieceSquaresValid && node.m_squares[node.m_whiteRookSquares[0]] == WHITE_ROOK)
            rook = node.m_whiteRookSquares[0];
        for (int s = 0; s < 64 && rook < 0; ++s)
            if (node.m_squares[s] == WHITE_ROOK)
                rook = s;
    }
    if (rook >= 0) {
        node.m_squares[rook] = EMPTY;
        --node.m_nWhiteRooks;
        node.m_bWhitePieceSquaresValid = false;
    }
    for (int s = 8; s < 56; ++s)
        if (node.m_squares[s] == BLACK_PAWN) {
            node.m_squares[s] = EMPTY;
            --node.m_nBlackPawns;
        }
    node.m_blackKingChecker = node.FindWhiteAttackers(node.m_blackKingFile, node.m_blackKingRank);

    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    uint16_t result = 1;
    bool bPassed = true;
    TLegalBlackReplies walk(node, replies, n);
    while (bPassed && walk.Next()) {
        const uint16_t v = LookUpReply(walk.Child());
        if (v == 0 || v > node.m_shPliesLeft + 2)
            bPassed = false;
        else
            result = std::max(result, v);
    }
    if (walk.Refuted())
        bPassed = false;
    node = saved;
    return bPassed ? result : 0;
}
