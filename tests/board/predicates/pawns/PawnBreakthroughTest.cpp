#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/pawns/PawnBreakthrough.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

// After a pawn check, every Black capture of the pawn must leave White a
// breakthrough or a pawn that promotes in time; an illegal capture does not
// count.
TEST(PawnBreakthrough, SurvivesEveryCaptureOfTheCheckingPawn)
{
    const struct {
        const char* fen;
        bool bSurvives;
    } cases[] = {
        {"5k2/1P4P1/8/8/8/8/8/K7 b - - 0 1", true},   // Kxg7, then b8 promotes
        {"5k2/6P1/8/8/8/2P5/8/K7 b - - 0 1", false},  // Kxg7 and the c-pawn is caught
        {"5k2/6P1/7P/8/8/2P5/8/K7 b - - 0 1", true},  // g7 is protected: no capture
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 8);
        const TChessboard before = p.Root();
        EXPECT_EQ(DoesPawnBreakthroughSurviveCaptures(p.Root(), Sq("g7")), c.bSurvives) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << c.fen;
    }
}

