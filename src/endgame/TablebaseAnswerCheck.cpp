#include "endgame/TablebaseAnswerCheck.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/movegen/SideMoves.h"
#include "board/texts/MoveText.h"
#include "endgame/OnlineTablebase.h"

namespace {

constexpr int16_t kNoDistance = -32768;

// A legal move of the position and how it leaves the other side.
struct TLegalMove {
    TMove m_move;
    bool m_bMates = false;
    bool m_bStalemates = false;
    bool m_bListed = false;
};

// The legal moves of the node, as the checked move maker takes them.
std::vector<TMove> LegalMovesOf(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.IsWhiteToMove() ? GenerateWhiteMovesBySquare(node, moves) : GenerateBlackMovesBySquare(node, moves);
    std::vector<TMove> legal;
    for (int i = 0; i < n; ++i) {
        if (moves[i].IsPass())
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeMoveChecked(move))
            legal.push_back(moves[i]);
    }
    return legal;
}

bool IsInCheck(const TChessboard& node)
{
    return (node.IsWhiteToMove() ? node.m_whiteKingChecker : node.m_blackKingChecker) != NO_CHECK;
}

std::vector<TLegalMove> JudgedMovesOf(TChessboard& node)
{
    std::vector<TLegalMove> judged;
    for (const TMove& m : LegalMovesOf(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = m;
        child.MakeMoveChecked(move);
        TLegalMove entry{m};
        if (LegalMovesOf(child).empty()) {
            entry.m_bMates = IsInCheck(child);
            entry.m_bStalemates = !entry.m_bMates;
        }
        judged.push_back(entry);
    }
    return judged;
}

// The move in the service's own notation (from, to, promotion letter).
std::string Uci(const TTablebaseMove& m)
{
    return MoveToCoordinates(PackMove(m.m_from, m.m_to, m.m_promotion & MOVE_PROMOTION_MASK));
}

// Whether a distance to mate can go with the result: a win is an odd count
// of plies, a loss an even one of at most 0, a draw none; an unknown result
// takes any distance of the right parity for its sign.
bool DistanceFitsResult(int8_t result, int16_t dtm)
{
    if (dtm == kNoDistance)
        return true;
    const bool bWinning = dtm > 0 && dtm % 2 != 0;
    const bool bLosing = dtm <= 0 && dtm % 2 == 0;
    switch (result) {
        case 1: return bWinning;
        case -1: return bLosing;
        case 0: return dtm == 0;
        default: return bWinning || bLosing;
    }
}

TTablebaseAnswerCheck Fault(TTablebaseAnswerCheck check, const std::string& reason, std::string* pReason)
{
    if (pReason)
        *pReason = reason;
    return check;
}

// Each listed move is matched to the legal move it names; every legal move
// must be named once.
TTablebaseAnswerCheck MatchMoves(std::vector<TLegalMove>& legal, const TTablebaseAnswer& answer,
                                 const TChessboard& node, std::string* pReason)
{
    const TPieceCode own = node.IsWhiteToMove() ? COLOR_WHITE : COLOR_BLACK;
    for (const TTablebaseMove& m : answer.m_moves) {
        const TMove move = PackMove(m.m_from, m.m_to, m.m_promotion & MOVE_PROMOTION_MASK);
        const auto it = std::find_if(legal.begin(), legal.end(), [&](const TLegalMove& l) { return l.m_move == move; });
        if (m.m_from > 63 || m.m_to > 63 || !(node.m_squares[m.m_from] & own) || it == legal.end())
            return Fault(TTablebaseAnswerCheck::IllegalMove, "the move " + Uci(m) + " is not legal", pReason);
        if (it->m_bListed)
            return Fault(TTablebaseAnswerCheck::MissingMove, "the move " + Uci(m) + " is listed twice", pReason);
        it->m_bListed = true;
    }
    for (const TLegalMove& l : legal)
        if (!l.m_bListed) {
            const TTablebaseMove missing{l.m_move.m_from, l.m_move.m_to, l.m_move.PromotionKind()};
            return Fault(TTablebaseAnswerCheck::MissingMove, "the legal move " + Uci(missing) + " is not listed",
                         pReason);
        }
    return TTablebaseAnswerCheck::Consistent;
}

// A move's own claims: its distance fits its result, and it mates or
// stalemates exactly when it says so.
bool MoveClaimHolds(const TTablebaseMove& m, const TLegalMove& legal)
{
    if (!DistanceFitsResult(m.m_result, m.m_dtm))
        return false;
    const bool bClaimsMate = m.m_result == -1 && m.m_dtm == 0;
    if (legal.m_bMates)
        return (m.m_result == -1 || m.m_result == -2) && (m.m_dtm == 0 || m.m_dtm == kNoDistance);
    if (legal.m_bStalemates)
        return (m.m_result == 0 || m.m_result == -2) && (m.m_dtm == 0 || m.m_dtm == kNoDistance);
    return !bClaimsMate;
}

// The position's result and distance from its moves' (each seen from the
// side to move after it).
bool PositionClaimHolds(const TTablebaseAnswer& answer, bool bInCheck)
{
    if (!DistanceFitsResult(answer.m_result, answer.m_dtm))
        return false;
    if (answer.m_moves.empty()) {
        const int8_t expected = bInCheck ? -1 : 0;
        return (answer.m_result == expected || answer.m_result == -2) && (answer.m_dtm == 0 || answer.m_dtm == kNoDistance);
    }
    if (answer.m_result == -1 && answer.m_dtm == 0)
        return false; // mated, yet with moves
    bool bAnyUnknown = false, bAnyWin = false, bAnyDraw = false, bAllDistances = true;
    std::optional<int> best; // the plies to mate the best move gives, seen from the side to move
    for (const TTablebaseMove& m : answer.m_moves) {
        bAnyUnknown = bAnyUnknown || m.m_result == -2;
        bAnyWin = bAnyWin || m.m_result == -1;
        bAnyDraw = bAnyDraw || m.m_result == 0;
        const bool bCounts = answer.m_result == 1 ? m.m_result == -1 : answer.m_result == -1 && m.m_result == 1;
        if (!bCounts)
            continue;
        if (m.m_dtm == kNoDistance) {
            bAllDistances = false;
            continue;
        }
        // A win takes the shortest mate (1 - d), a loss puts it off longest
        // (-(1 + d) at its most negative): the least value either way.
        const int plies = answer.m_result == 1 ? 1 - m.m_dtm : -(1 + m.m_dtm);
        best = !best ? plies : std::min(*best, plies);
    }
    switch (answer.m_result) {
        case 1:
            if (!bAnyWin && !bAnyUnknown)
                return false;
            break;
        case -1:
            if (bAnyWin || bAnyDraw)
                return false;
            break;
        case 0:
            if (bAnyWin || (!bAnyDraw && !bAnyUnknown))
                return false;
            break;
        default:
            return true;
    }
    if (answer.m_dtm == kNoDistance || answer.m_result == 0 || !best)
        return true;
    if (bAllDistances && !bAnyUnknown)
        return *best == answer.m_dtm;
    // Some distances are not given: the known ones only bound the claim.
    return answer.m_dtm <= *best;
}

} // namespace

TTablebaseAnswerCheck CheckTablebaseAnswer(const std::string& key, const TTablebaseAnswer& answer, std::string* pReason)
{
    std::string fen = key;
    std::replace(fen.begin(), fen.end(), '_', ' ');
    std::optional<TRootPosition> root;
    try {
        root.emplace(fen);
    } catch (const std::exception&) {
        return Fault(TTablebaseAnswerCheck::NoPosition, "the key is no position", pReason);
    }
    if (answer.m_result == -2 && answer.m_dtm == kNoDistance)
        return Fault(TTablebaseAnswerCheck::Inconsistent, "the answer tells neither the result nor a distance to mate",
                     pReason);
    TChessboard& node = root->Root();
    std::vector<TLegalMove> legal = JudgedMovesOf(node);
    const TTablebaseAnswerCheck matched = MatchMoves(legal, answer, node, pReason);
    if (matched != TTablebaseAnswerCheck::Consistent)
        return matched;
    for (const TTablebaseMove& m : answer.m_moves) {
        const TMove move = PackMove(m.m_from, m.m_to, m.m_promotion & MOVE_PROMOTION_MASK);
        const auto it = std::find_if(legal.begin(), legal.end(), [&](const TLegalMove& l) { return l.m_move == move; });
        if (!MoveClaimHolds(m, *it))
            return Fault(TTablebaseAnswerCheck::Inconsistent,
                         "the result of the move " + Uci(m) + " does not fit its distance to mate or the position after it",
                         pReason);
    }
    if (!PositionClaimHolds(answer, IsInCheck(node)))
        return Fault(TTablebaseAnswerCheck::Inconsistent,
                     "the position's result or distance to mate does not follow from its moves", pReason);
    return TTablebaseAnswerCheck::Consistent;
}
