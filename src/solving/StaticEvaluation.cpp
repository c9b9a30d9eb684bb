#include "solving/StaticEvaluation.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "board/movegen/AttackTests.h"

namespace {

constexpr uint8_t kPinned = 0x40;
constexpr uint8_t kBehind = 0x80;

int ValueOn(const TChessboard& node, int square)
{
    return board_scratch::PieceValueOf(node.m_squares[square]);
}

// White men that can move to the square, and Black men attacking it.
int WhiteList(const TChessboard& node, int square, uint8_t* out)
{
    return GetWhitePiecesReachingSquare(node, square & 7, square >> 3, out);
}
int BlackList(const TChessboard& node, int square, uint8_t* out)
{
    return node.ListBlackPiecesAttackingSquareExt(square & 7, square >> 3, out);
}

int Material(const TChessboard& node, uint8_t byColour)
{
    int sum = 0;
    for (const TPieceCode code : node.m_squares)
        if (code & byColour)
            sum += board_scratch::PieceValueOf(code);
    return sum;
}

bool IsCapture(const TChessboard& node, const TMove& m, uint8_t byVictimColour)
{
    return m.m_from != m.m_to && (node.m_squares[m.m_to] & byVictimColour) != 0;
}

// The capture gain of the side to move; the two sides differ in their lists
// and move makers only.
template <bool bWhite>
int32_t CaptureGain(TChessboard& node)
{
    if (IsNothingEnPrise(node, bWhite ? COLOR_BLACK : COLOR_WHITE))
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    const int n = bWhite ? GenerateWhiteMovesBySquare(node, moves) : GenerateBlackMovesBySquare(node, moves);
    int32_t result = 0;
    uint8_t list[64];
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (!IsCapture(node, m, bWhite ? COLOR_BLACK : COLOR_WHITE))
            continue;
        const int gain = ValueOn(node, m.m_to);
        // A dearer man takes a defended one only with a second attacker
        // behind it.
        if (ValueOn(node, m.m_from) > gain) {
            const int defenders = EffectiveAttackerCount(list, bWhite ? BlackList(node, m.m_to, list)
                                                                       : WhiteList(node, m.m_to, list));
            if (defenders > 0) {
                const int attackers = EffectiveAttackerCount(list, bWhite ? WhiteList(node, m.m_to, list)
                                                                          : BlackList(node, m.m_to, list));
                if (attackers <= 1)
                    continue;
            }
        }
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if constexpr (bWhite) {
            if (!child.MakeWhiteMove(made))
                continue;
            result = std::max(result, gain - CaptureGain<false>(child));
        } else {
            if (child.MakeBlackMove(made, false) != BLACK_MOVE_MADE)
                continue;
            result = std::max(result, gain - CaptureGain<true>(child));
        }
    }
    return result;
}

} // namespace

int EffectiveAttackerCount(const uint8_t* list, int count)
{
    int n = count;
    bool bCarry = false;
    for (int i = 0; i < count; ++i) {
        if (bCarry) {
            if (list[i - 1] & kBehind)
                --n;
            else
                bCarry = false;
        }
        if (list[i] & kPinned) {
            --n;
            if (list[i] & kBehind)
                bCarry = true;
        }
    }
    return n;
}

bool IsNothingEnPrise(TChessboard& node, uint8_t byColour)
{
    uint8_t attackers[64];
    uint8_t defenders[64];
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_squares[s] & byColour))
            continue;
        const bool bWhiteMan = byColour == COLOR_WHITE;
        const int nA = bWhiteMan ? BlackList(node, s, attackers) : WhiteList(node, s, attackers);
        const int a = EffectiveAttackerCount(attackers, nA);
        if (a == 0)
            continue;
        if (ValueOn(node, s) > ValueOn(node, attackers[0] & 0x3F))
            return false;
        const int nD = bWhiteMan ? WhiteList(node, s, defenders) : BlackList(node, s, defenders);
        if (a > EffectiveAttackerCount(defenders, nD))
            return false;
    }
    return true;
}

int32_t GetWhiteCaptureGain(TChessboard& node)
{
    return CaptureGain<true>(node);
}

int32_t GetBlackCaptureGain(TChessboard& node)
{
    return CaptureGain<false>(node);
}

int32_t EvaluateMoveStatically(TChessboard& node, const TMove& move)
{
    const TPieceCode piece = node.m_squares[move.m_to];
    const bool bWhite = (piece & COLOR_WHITE) != 0;
    int32_t positional = 0;
    if (node.m_shPliesLeft > 235) {
        uint8_t list[64];
        int d = 0;
        for (int rank = 3; rank <= 4; ++rank)
            for (int file = 2; file <= 5; ++file) {
                const int s = file + 8 * rank;
                const int c = EffectiveAttackerCount(list, bWhite ? WhiteList(node, s, list) : BlackList(node, s, list));
                d += (file == 3 || file == 4) ? 2 * c : c;
            }
        positional = 5 * d;
        if (board_scratch::PieceValueOf(piece) >= 5) {
            const int r = move.m_to >> 3;
            positional -= bWhite ? 10 * (r + 1) : 10 * (8 - r);
        }
    }
    const int mw = Material(node, COLOR_WHITE), mb = Material(node, COLOR_BLACK);
    return bWhite ? 100 * (mw - mb - GetBlackCaptureGain(node)) + positional
                  : 100 * (mb - mw - GetWhiteCaptureGain(node)) + positional;
}

void ChooseMoveByStaticEvaluation(TChessboard& node, TMoveVector& moves)
{
    // The moves are made as in a final pass, where no heuristic reduces the
    // position they lead to.
    node.m_passState = PASS_FINAL;
    const bool bWhite = node.IsWhiteToMove();
    TMove list[MOVE_LIST_SIZE];
    const int n = bWhite ? GenerateWhiteMovesBySquare(node, list) : GenerateBlackMovesBySquare(node, list);
    int32_t best = -100000;
    int bestIndex = -1;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = list[i];
        const bool bMade = bWhite ? child.MakeWhiteMove(made) : child.MakeBlackMove(made, false) == BLACK_MOVE_MADE;
        if (!bMade)
            continue;
        const int32_t g = EvaluateMoveStatically(child, list[i]);
        if (g > best) {
            best = g;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return;
    const TMove& m = list[bestIndex];
    if (moves.m_bUnique && moves.Contains(m.m_from, m.m_to, static_cast<uint8_t>(m.m_flags & 0x1F)))
        return;
    moves.m_Moves.push_back(m);
}
