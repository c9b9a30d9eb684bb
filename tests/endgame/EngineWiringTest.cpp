// The engine's wiring leaves no service of a lower folder at its default,
// and the services it installs keep every answer while no table is loaded.
#include <gtest/gtest.h>

#include <memory>

#include "board/RootPosition.h"
#include "board/TableProbe.h"
#include "endgame/EngineWiring.h"
#include "endgame/GlobalRegisterManager.h"

TEST(EngineWiring, InstallsEveryService)
{
    InstallTableProbe(NoTableProbe());
    WireEngine();
    const TTableProbe probe = GetTableProbe();
    const TTableProbe none = NoTableProbe();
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
    node.ProbePrecalculatedTables(quiet);
    EXPECT_FALSE(node.m_nodeFlags & NF_PRECALCULATED);

    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TGlobalRegister>());
    node.ProbePrecalculatedTables(quiet);
    EXPECT_TRUE(node.m_nodeFlags & NF_PRECALCULATED);
    manager.ReleaseAll(false);

    node.ProbePrecalculatedTables(quiet);
    EXPECT_FALSE(node.m_nodeFlags & NF_PRECALCULATED);
}
