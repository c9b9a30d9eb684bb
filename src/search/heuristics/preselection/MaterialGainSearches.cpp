// Small full-width searches: can White force a gain of material within a
// few plies, Black always choosing the reply that costs White most.

#include "search/heuristics/preselection/MaterialGainSearches.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/CapturedMan.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "search/short/BlackReplyProbes.h"
#include "search/short/NodeTests.h"

namespace {

// The three searches share one body; they differ in the promotion
// deduction, in what a gain must be to succeed and in the king box.
enum class TGainSearch : uint8_t {
    ForceWithoutOfficers, // the gain, with Black left without officers
    ForceWithKingBox,     // a capture worth more than a pawn
    KeepWithKingBox,      // the gain alone, after such a capture
};

struct TGainArgs {
    int16_t m_target;
    int8_t m_kingBox;
};

template <TGainSearch S>
bool SearchGain(TChessboard& node, uint8_t plies, int16_t gain, const TGainArgs& args);

int ValueOf(TPieceCode code)
{
    return board_scratch::PieceValueOf(code);
}

bool HasBlackOfficers(const TChessboard& b)
{
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights > 0;
}

// At White's last ply a move that leaves Black's king in its box (away
// from the edge) counts once every black reply is answered, where White has
// not lost on balance.
bool IsKingBoxInReach(const TChessboard& node, int sum, const TGainArgs& args)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    return args.m_kingBox >= 2 && std::max(g_EdgeDistance[kf], g_EdgeDistance[kr]) < args.m_kingBox && sum >= 0 &&
           node.m_shPliesLeft > 1;
}

// At White's last ply a move that takes nothing and does not promote gains
// nothing (en passant is valued at nothing too): it can succeed only where
// the gain so far reaches the target and the search does not ask for a
// capture, or through the king box.  Where neither can hold, such moves
// are not made.
template <TGainSearch S>
bool CanQuietLastMoveSucceed(const TChessboard& node, int16_t gain, const TGainArgs& args)
{
    if (S != TGainSearch::ForceWithKingBox && gain >= args.m_target)
        return true;
    return S != TGainSearch::ForceWithoutOfficers && IsKingBoxInReach(node, gain, args);
}

// The moves onto an occupied square and the promotions, kept in their order.
uint8_t KeepCapturesAndPromotions(const TChessboard& node, TMove* moves, uint8_t n)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (node.m_squares[moves[i].m_to] != EMPTY || moves[i].PromotionKind())
            moves[kept++] = moves[i];
    return kept;
}

template <TGainSearch S>
bool SearchWhiteGain(TChessboard& node, uint8_t plies, int16_t gain, const TGainArgs& args)
{
    constexpr int kDeduction = S == TGainSearch::ForceWithoutOfficers ? 1 : 3;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    if (plies == 1 && !CanQuietLastMoveSucceed<S>(node, gain, args))
        n = KeepCapturesAndPromotions(node, moves, n);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t promotion = walk.Move().PromotionKind();
        const int w = ValueOf(node.m_squares[walk.Move().m_to]) + (promotion ? g_PieceValue[promotion] - kDeduction : 0);
        const int sum = gain + w;
        if (sum >= args.m_target) {
            // The gain holds when the kind fits and neither Black's best
            // promotion nor his best capture takes it back below the target;
            // the cheaper tests are made first.
            const bool bKind = S == TGainSearch::ForceWithoutOfficers ? !HasBlackOfficers(child)
                               : S == TGainSearch::ForceWithKingBox   ? w > 1
                                                                      : true;
            if (bKind && sum - GetBestBlackPromotionGain(child) >= args.m_target &&
                sum - GetBestBlackCaptureValue(child) >= args.m_target)
                return true;
        }
        if (plies > 1) {
            const auto next = static_cast<int16_t>(sum);
            bool bWins;
            if constexpr (S == TGainSearch::ForceWithKingBox)
                bWins = w < 2 ? SearchGain<S>(child, plies - 1, next, args)
                              : SearchGain<TGainSearch::KeepWithKingBox>(child, plies - 1, next, args);
            else
                bWins = SearchGain<S>(child, plies - 1, next, args);
            if (bWins)
                return true;
        } else if constexpr (S != TGainSearch::ForceWithoutOfficers) {
            if (IsKingBoxInReach(node, sum, args) && AreAllBlackMovesAnsweredInPreselection(child))
                return true;
        }
    }
    return false;
}

template <TGainSearch S>
bool SearchBlackDefence(TChessboard& node, uint8_t plies, int16_t gain, const TGainArgs& args)
{
    constexpr bool bKingBox = S != TGainSearch::ForceWithoutOfficers;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    const int king = node.BlackKingSquare();
    bool bReplied = false;
    for (uint8_t i = 0; i < n; ++i) {
        TMove& move = moves[i];
        if (bKingBox && args.m_kingBox >= 2 && move.m_from == king && move.m_to != king) {
            const int to = move.m_to;
            if (std::min(g_EdgeDistance[to & 7], g_EdgeDistance[to >> 3]) <= args.m_kingBox - 2)
                continue;
        }
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return false;
        bReplied = true;
        const TPieceCode taken = CapturedByBlackMove(node, move);
        int loss = bKingBox && taken == WHITE_PAWN && (move.m_to >> 3) == 6 ? 3 : ValueOf(taken);
        if (const uint8_t promotion = move.PromotionKind())
            loss += g_PieceValue[promotion] - 1;
        if (!SearchGain<S>(child, plies - 1, static_cast<int16_t>(gain - loss), args))
            return false;
    }
    return bReplied || node.m_blackKingChecker >= 0;
}

template <TGainSearch S>
bool SearchGain(TChessboard& node, uint8_t plies, int16_t gain, const TGainArgs& args)
{
    if (plies == 0)
        return false;
    return (plies & 1) ? SearchWhiteGain<S>(node, plies, gain, args) : SearchBlackDefence<S>(node, plies, gain, args);
}

} // namespace

bool CanWhiteForceMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain)
{
    return SearchGain<TGainSearch::ForceWithoutOfficers>(node, plies, gain, {target, -1});
}

bool CanWhiteForceGainWithKingBox(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox)
{
    return SearchGain<TGainSearch::ForceWithKingBox>(node, plies, gain, {target, kingBox});
}

bool CanWhiteKeepMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox)
{
    return SearchGain<TGainSearch::KeepWithKingBox>(node, plies, gain, {target, kingBox});
}
