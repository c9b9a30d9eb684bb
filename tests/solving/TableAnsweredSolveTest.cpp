// A solve whose start position a loaded table covers is answered from the
// table: on one thread (the root solve) and on four (the workers), all
// solutions equal the moves the table and the move makers show, and one move
// fewer finds nothing.  Without the table answers a rook's mate in fourteen or
// fifteen is far beyond such a test, so a slow search shows up as a hang.
#include <gtest/gtest.h>

#include <random>

#include "board/texts/RootPosition.h"
#include "endgame/GlobalRegister.h"
#include "endgame/TableType.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"
#include "board/movegen/AttackTests.h"

using namespace solving_test;

namespace {

// The table's mate length in moves of the position, White to move: 0 no
// mate, -1 no table or no answer (the bare kings).
int TableMoves(const TChessboard& node)
{
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionType(node);
    if (!table)
        return -1;
    const uint16_t plies = table->IsMateByIndex(node);
    if (plies == TABLE_NO_ANSWER)
        return -1;
    return plies == 0 ? 0 : (plies + 1) / 2;
}

// The first moves after which every Black reply leaves a mate in n - 1 by
// the tables (or Black is mated at once).
std::vector<std::string> KeysByTables(TChessboard& node, int n)
{
    std::vector<TMove> keys;
    TMove moves[1024];
    const int count = test_support::GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(moves[i]))
            continue;
        TMove replies[1024];
        const int nReplies = test_support::GeneratePseudoLegalMoves(child, replies);
        bool bMade = false, bKey = true;
        for (int r = 0; r < nReplies && bKey; ++r) {
            TChessboard& grandchild = CopyToChildSlot(child);
            const uint8_t answer = grandchild.MakeBlackMove(replies[r], false);
            if (answer == 0)
                continue;
            bMade = true;
            const int v = answer == 1 ? TableMoves(grandchild) : 0;
            bKey = v > 0 && v <= n - 1;
        }
        if (bKey && (bMade || child.m_blackKingChecker != NO_CHECK))
            keys.push_back(moves[i]);
    }
    return KeyTexts(keys);
}

// Positions of the type with mates of six moves or more (the depth from which
// the solves look for tables), each length once, at most `count`.
std::vector<std::string> LongMatesOfType(const std::string& letters, size_t count)
{
    TGlobalRegisterUse table = TGlobalRegisterManager::Instance().Request(TypeNumberOfLetters(letters), false);
    std::vector<std::string> out;
    std::vector<bool> taken(40, false);
    std::mt19937_64 rng(5);
    for (int tries = 0; table && tries < 200000 && out.size() < count; ++tries) {
        TTablePlacement p;
        if (!table->PlacementOfIndex(rng() % table->GetElementCount(), p))
            continue;
        const std::string placement = test_support::PlacementOf(p);
        std::unique_ptr<TRootPosition> position;
        try {
            position = std::make_unique<TRootPosition>(placement + " w - - 0 1", 41);
        } catch (const std::exception&) {
            continue;
        }
        TChessboard& node = position->Root();
        if (IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank))
            continue;
        const int v = TableMoves(node);
        if (v < 6 || taken[static_cast<size_t>(v)])
            continue;
        taken[static_cast<size_t>(v)] = true;
        out.push_back(placement);
    }
    return out;
}

std::vector<std::string> Solve(const std::string& placement, int n, uint8_t threads)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #" + std::to_string(n) + " AllSolutions\n{\n  FEN: " + placement + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = threads;
    testing::internal::CaptureStdout();
    const TMoveVector keys = SolveProblem(problem, TSolveProblemArgs{});
    testing::internal::GetCapturedStdout();
    return KeyTexts(keys.m_Moves);
}

} // namespace

TEST(TableAnsweredSolve, AllSolutionsAreTheTablesKeysOnOneAndFourThreads)
{
    test_support::TTableFolder tables({"Q", "R"});
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    std::vector<std::string> placements = {"8/8/8/4k3/8/8/8/1R2K3"}; // a rook's mate in fifteen
    for (const char* type : {"Q", "R"}) {
        const std::vector<std::string> found = LongMatesOfType(type, 3);
        ASSERT_EQ(found.size(), 3u) << type;
        placements.insert(placements.end(), found.begin(), found.end());
    }
    for (const std::string& placement : placements) {
        TRootPosition position(placement + " w - - 0 1", 41);
        const int n = TableMoves(position.Root());
        ASSERT_GE(n, 6) << placement;
        const std::vector<std::string> expected = KeysByTables(position.Root(), n);
        ASSERT_FALSE(expected.empty()) << placement;
        for (const uint8_t threads : {1, 4}) {
            EXPECT_EQ(Solve(placement, n, threads), expected) << placement << " #" << n << " threads " << int(threads);
            EXPECT_TRUE(Solve(placement, n - 1, threads).empty()) << placement << " #" << n - 1 << " threads " << int(threads);
        }
    }
}
