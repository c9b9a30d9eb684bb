#include "search/main/ZugzwangMovesQuick.h"

#include "search/main/QuickerMates.h"
#include "search/short/ZugzwangMoves.h"

uint8_t ListWhiteMovesKeepingZugzwangQuick(TChessboard& node, TMove* out)
{
    return ListWhiteMovesKeepingZugzwangBy(node, out, [](TChessboard& g) { return QuickMateTest(g) != 0; });
}
