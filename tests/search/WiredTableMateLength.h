#pragma once
// Header only; the tests that include it link the search library.  The
// program wires the searches' recomputation of a table's entries at
// start-up (the verification of the tables asks it); a
// test binary that verifies tables wires it the same way by including this.
#include <gtest/gtest.h>

#include "search/short/GlobalRegisterMateLength.h"

namespace test_support {

class TWiredTableMateLength : public ::testing::Environment {
public:
    void SetUp() override { WireTableMateLength(); }
};

[[maybe_unused]] inline ::testing::Environment* const g_pWiredTableMateLength =
    ::testing::AddGlobalTestEnvironment(new TWiredTableMateLength);

} // namespace test_support
