#include <gtest/gtest.h>

#include "search/heuristics/preselection/UncapturableChecks.h"
#include "search/runtime/SearchRoot.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

} // namespace

TEST(UncapturableChecks, ChecksBlackCannotAnswerByCapture)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        bool bUncapturable;
    } cases[] = {
        {"4k3/8/8/8/4N3/8/8/K7 w - - 0 1", "e4", "d6", true},
        // A rook takes the knight on its check square.
        {"3rk3/8/8/8/4N3/8/8/K7 w - - 0 1", "e4", "d6", false},
        // A king step off the rook's file opens the check; a step along it does not count.
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2", "d2", true},
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2", "e3", false},
        // A quiet move is no check.
        {"4k3/8/8/8/4N3/8/8/K7 w - - 0 1", "e4", "c5", false},
        // A discovered check stays whatever Black takes away from the king;
        // beside the king the unmasking man must be covered.
        {"4k3/2r5/8/8/4N3/8/8/K3R3 w - - 0 1", "e4", "c3", true},
        {"4k3/8/4N3/8/8/8/8/K3R3 w - - 0 1", "e6", "f8", false},
        {"4k3/8/4N2B/8/8/8/8/K3R3 w - - 0 1", "e6", "f8", true},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        EXPECT_EQ(HasUncapturableCheck(position.Root(), &move, 1), c.bUncapturable) << c.fen << " " << c.from << c.to;
    }
}

TEST(UncapturableChecks, MateByChecksBlackCannotTake)
{
    const struct {
        const char* fen;
        int n;
        bool bMate;
    } cases[] = {
        // The back-rank mate.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, true},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, true},
        // The rook's check square is covered: never tried.
        {"3r2k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, false},
        // No moves allowed.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0, false},
        // With one move left the shallow probe answers: a check Black cannot
        // take counts though the king walks away, and one it takes does not.
        {"8/8/8/8/8/3k4/6R1/K6R w - - 0 1", 1, true},
        {"3r2k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 2 * (c.n > 0 ? c.n : 1) + 1);
        EXPECT_EQ(IsMateByUncapturableChecks(position.Root(), c.n), c.bMate) << c.fen << " " << c.n;
    }
}
