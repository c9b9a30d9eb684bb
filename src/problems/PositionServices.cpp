#include "problems/PositionServices.h"

#include <utility>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchEntries.h"
#include "board/node/PieceCodes.h"
#include "problems/ChessProblem.h"
#include "registers/TemporaryRegister.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/makers/HeurParams.h"

namespace {

bool HasCastlingSetup(const uint8_t* s, int rank, uint8_t colour)
{
    const int base = 8 * rank;
    const uint8_t king = colour | KIND_KING, rook = colour | KIND_ROOK;
    return (s[base + 4] == king || s[base + 3] == king) && (s[base] == rook || s[base + 7] == rook);
}

uint8_t MirroredSquare(uint8_t s)
{
    return static_cast<uint8_t>((s & 0x38) + 7 - (s & 7));
}

} // namespace

bool HasCastlingSetup(const TChessboard& node)
{
    return HasCastlingSetup(node.m_squares, 0, COLOR_WHITE) || HasCastlingSetup(node.m_squares, 7, COLOR_BLACK);
}

bool MirrorFiles(TChessboard& node)
{
    const bool bFaithful = !HasCastlingSetup(node);
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 4; ++file)
            std::swap(node.m_squares[8 * rank + file], node.m_squares[8 * rank + 7 - file]);
    node.CheckValidity(true);
    if (TChessProblem* pProblem = ProblemOf(node)) {
        if (pProblem->m_Register)
            pProblem->m_Register->SetRootPosition(node.m_squares, nullptr);
        for (auto& [number, entries] : pProblem->m_SortIndications.m_Entries)
            for (TSortIndicationEntry& e : entries) {
                if (e.m_byFrom != 255)
                    e.m_byFrom = MirroredSquare(e.m_byFrom);
                if (e.m_byTo != 255)
                    e.m_byTo = MirroredSquare(e.m_byTo);
            }
    }
    return bFaithful;
}

bool HasConsistentState(const TChessboard& node)
{
    const uint8_t counters[] = {node.m_nWhiteQueens, node.m_nWhiteRooks, node.m_nWhiteBishops, node.m_nWhiteKnights,
                                node.m_nBlackQueens, node.m_nBlackRooks, node.m_nBlackBishops, node.m_nBlackKnights};
    for (uint8_t c : counters)
        if (c > 64)
            return false;
    const auto onBoard = [](int8_t c) { return c >= 0 && c < 8; };
    const auto checker = [](int8_t c) { return c >= -1 && c <= 64; };
    return onBoard(node.m_whiteKingFile) && onBoard(node.m_whiteKingRank) && onBoard(node.m_blackKingFile) &&
           onBoard(node.m_blackKingRank) && checker(node.m_whiteKingChecker) && checker(node.m_blackKingChecker) &&
           node.m_bWhitePieceSquaresValid <= 1;
}

uint8_t FindPawnOnLastRank(const uint8_t squares[64])
{
    uint8_t found = 255;
    const auto note = [&](int s) {
        if (found != 255)
            return true;
        found = static_cast<uint8_t>(s);
        return false;
    };
    for (int s = 0; s < 8; ++s)
        if (squares[s] == (COLOR_BLACK | KIND_PAWN) && note(s))
            return 64;
    for (int s = 56; s < 64; ++s)
        if (squares[s] == (COLOR_WHITE | KIND_PAWN) && note(s))
            return 64;
    return found;
}

std::vector<uint8_t> ListBlackPawnsWithSafeMoves(TChessboard& node)
{
    // The mask first: the quick searches below run under it.
    node.m_specialHeuristics = 0;
    const int king = node.BlackKingSquare();
    const TPieceCode kingCode = node.m_squares[king];
    node.m_squares[king] = EMPTY;
    const uint8_t flights = CountBlackKingFlightSquares(node);
    node.m_squares[king] = kingCode;
    const int officers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (flights <= 1 && officers > 1)
        node.m_specialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
    node.m_heurParams = ComputeHeurParams(node);

    std::vector<uint8_t> out;
    if (!node.m_pContext)
        return out;
    for (int s = 0; s < 64 && out.size() < 23; ++s) {
        if (node.m_squares[s] != (COLOR_BLACK | KIND_PAWN))
            continue;
        TMove moves[32];
        const uint8_t n = node.GenerateBlackMovesFromSquare(s, moves);
        TLegalBlackReplies walk(node, moves, n);
        bool bSafe = false;
        while (!bSafe && walk.Next())
            bSafe = !LookForQuickerMate<11>(walk.Child());
        if (bSafe || walk.Refuted())
            out.push_back(static_cast<uint8_t>(s));
    }
    return out;
}
