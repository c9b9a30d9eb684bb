#include <gtest/gtest.h>

#include "endgame/EngineWiring.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    WireEngine();
    return RUN_ALL_TESTS();
}
