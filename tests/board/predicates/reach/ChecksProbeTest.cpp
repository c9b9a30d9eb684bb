#include <gtest/gtest.h>

#include <string>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/ChecksProbe.h"
#include "board/checks/NodeSafeChecks.h"

namespace {

uint8_t Probe(const char* fen, int plies)
{
    TRootPosition position(fen, plies);
    return TryBlackMovesAgainstMate(position.Root(), plies);
}

} // namespace

TEST(ChecksProbe, WhiteChecksAndBlackReplies)
{
    const struct {
        const char* fen;
        int plies;
        uint8_t answer;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 1},            // no check at all
        {"7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", 3, 0},         // Qg7+, protected beside the king
        {"5r1k/7p/8/4N3/8/8/8/K7 w - - 0 1", 3, 1},       // both knight checks are taken
        {"k7/8/8/8/N7/8/8/Q6K w - - 0 1", 3, 0},          // a discovered check from afar
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 2, 1},         // stalemate
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 2, 0},         // mate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(c.fen, c.plies), c.answer) << c.fen;
}

TEST(ChecksProbe, SafeCheckProbeFindsACheckNoCaptureAnswers)
{
    const struct {
        const char* fen;
        uint8_t answer;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 0},            // no check at all
        {"7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", 1},         // Qg7+, protected beside the king
        {"8/8/8/4k3/8/2P5/8/3Q3K w - - 0 1", 1},       // Qd4+ counts though the king may step away
        {"5r1k/7p/8/4N3/8/8/8/K7 w - - 0 1", 0},       // both knight checks are taken
        {"k7/8/8/8/N7/8/8/Q6K w - - 0 1", 1},          // Nb6+ with the queen's file opened
        {"8/8/8/4k3/4p3/2P5/3P4/7K w - - 0 1", 0},     // d4+ is taken en passant
        {"8/7p/8/4k3/8/2P5/3P4/7K w - - 0 1", 1},      // the same check with no pawn to take it
        {"8/8/8/4k3/4p3/2P5/3P4/4R2K w - - 0 1", 1},   // the same check, the taker pinned on its file
        {"7k/8/6K1/8/8/8/8/6Q1 b - - 0 1", 1},         // Black to move: asked after a Black pass
    };
    for (const auto& c : cases) {
        // The side to move follows the parity of the plies left.
        TRootPosition position(c.fen, std::string(c.fen).find(" b ") != std::string::npos ? 2 : 3);
        TChessboard& root = position.Root();
        EXPECT_EQ(CanWhiteGiveSafeCheck(root, root.m_pContext->RepetitionHorizon(root)), c.answer != 0) << c.fen;
    }
}
