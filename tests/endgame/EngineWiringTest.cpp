// The engine's wiring leaves no service of a lower folder at its default,
// and the services it installs keep every answer while no table is loaded.
#include <gtest/gtest.h>

#include <memory>

#include "board/texts/RootPosition.h"
#include "board/node/TableProbeHooks.h"
#include "endgame/EngineWiring.h"
#include "endgame/GlobalRegisterManager.h"
#include "settings/Options.h"
#include "board/nodetests/PrecalculatedTableProbe.h"

TEST(EngineWiring, InstallsEveryService)
{
    // An empty probe stands for no table anywhere.
    InstallTableProbe({});
    const TTableProbe none = GetTableProbe();
    WireEngine();
    const TTableProbe probe = GetTableProbe();
    EXPECT_NE(probe.m_pfnFindTable, none.m_pfnFindTable);
    EXPECT_NE(probe.m_pfnIsTableInMemory, none.m_pfnIsTableInMemory);
}

// The move makers' probe marks a node as covered only while a table of its
// material is loaded: without tables the wired engine answers as the bare
// board does.
TEST(EngineWiring, TheTableProbeMarksANodeOnlyWhileItsTableIsLoaded)
{
    WireEngine();
    TRootPosition position("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 11);
    TChessboard& node = position.Root();
    const TMove quiet{0, 8, 0, 0};
    ProbePrecalculatedTables(node, quiet);
    EXPECT_FALSE(node.m_nodeFlags & NF_PRECALCULATED);

    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TGlobalRegister>());
    ProbePrecalculatedTables(node, quiet);
    EXPECT_TRUE(node.m_nodeFlags & NF_PRECALCULATED);
    manager.ReleaseAll(false);

    ProbePrecalculatedTables(node, quiet);
    EXPECT_FALSE(node.m_nodeFlags & NF_PRECALCULATED);
}

// A solve's start node: the root solve marks it only from eleven plies on
// and with a memory share for the tables; a worker still takes a table held
// whole in memory.
TEST(EngineWiring, AStartNodeIsMarkedByItsRule)
{
    WireEngine();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const uint8_t savedRatio = MaxMemRatioForPrecalculatedData.load();
    struct TCase {
        int plies;
        uint8_t ratio;
        bool bLoaded;
        bool bRootMarked, bWorkerMarked;
    };
    for (const TCase& c : {TCase{11, 50, true, true, true}, TCase{9, 50, true, false, true}, TCase{11, 0, true, false, true},
                           TCase{11, 50, false, false, false}}) {
        TRootPosition position("7k/8/8/8/8/8/8/R3K3 w - - 0 1", c.plies);
        TChessboard& node = position.Root();
        MaxMemRatioForPrecalculatedData.store(c.ratio);
        if (c.bLoaded)
            manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TGlobalRegister>());
        for (const auto& [rule, bMarked] : {std::pair{TPrecalcMarkRule::RootSolve, c.bRootMarked},
                                            std::pair{TPrecalcMarkRule::Worker, c.bWorkerMarked}}) {
            node.m_nodeFlags = static_cast<uint16_t>(bMarked ? node.m_nodeFlags & ~NF_PRECALCULATED : node.m_nodeFlags | NF_PRECALCULATED);
            UpdatePrecalcMark(node, rule);
            EXPECT_EQ(bool(node.m_nodeFlags & NF_PRECALCULATED), bMarked)
                << "plies " << c.plies << " ratio " << int(c.ratio) << " loaded " << c.bLoaded << " rule " << int(rule);
        }
        manager.ReleaseAll(false);
    }
    MaxMemRatioForPrecalculatedData.store(savedRatio);
}
