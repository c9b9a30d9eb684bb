#include "search/heuristics/positiontest/PositionTestSupport.h"

#include "board/movegen/BoardScratch.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace position_test {

using endgame_material::BlackOfficers;
using endgame_material::WhiteOfficers;

TPieceCode TakenByWhite(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent)
        return EMPTY;
    const TMove& move = parent->m_lastMove;
    if (move.m_from == move.m_to)
        return EMPTY;
    const TPieceCode taken = parent->m_pParent->m_squares[move.m_to];
    return IsBlackPiece(taken) ? taken : TPieceCode{EMPTY};
}

TPieceCode TakenByWhiteBefore(const TChessboard& node)
{
    // The position after White's previous move and the one before it.
    const TChessboard* gp = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    const TChessboard* after = gp ? gp->m_pParent : nullptr;
    if (!after || !after->m_pParent)
        return EMPTY;
    const TMove& move = after->m_lastMove;
    if (move.m_from == move.m_to)
        return EMPTY;
    const TPieceCode taken = after->m_pParent->m_squares[move.m_to];
    return IsBlackPiece(taken) ? taken : TPieceCode{EMPTY};
}

TPieceCode TakenByBlack(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || node.m_lastMove.m_from == node.m_lastMove.m_to)
        return EMPTY;
    const TPieceCode taken = parent->m_squares[node.m_lastMove.m_to];
    return IsWhitePiece(taken) ? taken : TPieceCode{EMPTY};
}

bool DidWhiteJustWinBlackMan(const TChessboard& node)
{
    const TPieceCode taken = TakenByWhite(node);
    if (taken == EMPTY)
        return false;
    if (taken != BLACK_PAWN)
        return true;
    // The position before White's previous move: node, parent, grandparent,
    // its parent (before Black's previous move), and one more.
    const TChessboard* before = node.m_pParent->m_pParent->m_pParent;
    before = before ? before->m_pParent : nullptr;
    return !before || before->m_squares[node.m_pParent->m_lastMove.m_to] != BLACK_PAWN;
}

bool DidBlackTakeBeforeLastMove(const TChessboard& node, bool bOfficersOnly)
{
    const TChessboard* gp = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    if (!gp || !gp->m_pParent)
        return false;
    const TMove& move = gp->m_lastMove;
    if (move.m_from == move.m_to)
        return false;
    const TPieceCode taken = gp->m_pParent->m_squares[move.m_to];
    if (!IsWhitePiece(taken))
        return false;
    if (!bOfficersOnly)
        return true;
    const int kind = PieceKind(taken);
    return kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT;
}

int PliesBelowRoot(const TChessboard& node)
{
    return node.m_shPliesAtRoot - node.m_shPliesLeft;
}

int OfficerBalanceGain(const TChessboard& node, bool bPawns, int blackOfficerShift)
{
    const TChessboard* start = node.m_pContext ? SolveStateOf(node).m_pRootBoard : nullptr;
    if (!start)
        return 0;
    const auto balance = [bPawns](const TChessboard& b, int shift) {
        int n = WhiteOfficers(b) - (BlackOfficers(b) + shift);
        if (bPawns)
            n += b.m_nWhitePawns - b.m_nBlackPawns;
        return n;
    };
    return balance(node, blackOfficerShift) - balance(*start, 0);
}

TChessboard& CopyWithPlies(TChessboard& node, uint16_t plies)
{
    TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft);
    copy = node;
    copy.m_pParent = node.m_pParent;
    copy.m_shPliesLeft = plies;
    return copy;
}

namespace {

// The probe on the node itself while its plies fit, else on a cut copy.
template <class F>
bool OnNodeOrCopy(TChessboard& node, uint16_t plies, F&& probe)
{
    if (node.m_shPliesLeft <= plies)
        return probe(node);
    return probe(CopyWithPlies(node, plies));
}

bool ProbeB(TChessboard& b)
{
    return ProbeNodeWithRegisterB(b) != 0;
}

} // namespace

bool ProbeFivePlies(TChessboard& node)
{
    if (node.m_shPliesLeft <= 1)
        return FindMateInOne(node);
    if (node.m_shPliesLeft <= 3)
        return FindMateInTwo(node);
    return OnNodeOrCopy(node, 5, ProbeB);
}

bool ProbeNinePlies(TChessboard& node)
{
    if (node.m_shPliesLeft <= 5)
        return ProbeFivePlies(node);
    return OnNodeOrCopy(node, 9, [](TChessboard& b) { return FindSelectiveMateInFour(b); });
}

bool ProbeSelectedMate(TChessboard& node, bool bNoMateInOne)
{
    if (node.m_whiteKingChecker != NO_CHECK)
        return ProbeFivePlies(node);
    const auto mateInOne = [&] { return !bNoMateInOne && FindMateInOne(node); };
    if (node.m_shPliesLeft <= 1)
        return mateInOne();
    if (node.m_shPliesLeft <= 3)
        return mateInOne() || FindSelectiveMateInTwo(node);
    return OnNodeOrCopy(node, 5, [](TChessboard& b) { return ProbeNodeWithRegisterSelected(b); });
}

void MarkReply(TMove* pReply, uint8_t bit)
{
    if (pReply)
        pReply->m_flags = static_cast<uint8_t>(pReply->m_flags | bit);
}

int CountFlightsKingLifted(TChessboard& node)
{
    board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    return CountBlackKingFlightSquares(node);
}

int CountBlackKingFlightsUpToTwo(const TChessboard& node)
{
    int n = 0;
    king_neighbours::AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        if (!IsBlackPiece(node.m_squares[f + 8 * r]) && !IsSquareAttackedByWhite(node, f, r))
            ++n;
        return n >= 2;
    });
    return n;
}

bool InterpositionPasses(TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || parent->m_blackKingChecker == NO_CHECK)
        return false;
    const int to = node.m_lastMove.m_to, checker = parent->m_blackKingChecker;
    if (to == checker || IsSquareAttackedByBlackExceptKing(node, to & 7, to >> 3))
        return false;
    if (SquareDistance(to, node.BlackKingSquare()) != 1)
        return true;
    if (checker < 0 || checker >= 64)
        return false;
    board_scratch::TLiftedMan lifted(node, checker);
    // A white man its king's pin holds off the square does not take there.
    uint8_t takers[64];
    return node.ListWhitePiecesAbleToCapture(to & 7, to >> 3, takers) == 0;
}

} // namespace position_test
