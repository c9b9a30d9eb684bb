// libFuzzer target: the FEN reader and the placement helpers on arbitrary text.
// Whatever the text, nothing may crash; a refused text leaves the board as it
// was; an accepted one writes back to a placement that reads to the same squares.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/PastedSourceText.h"
#include "problems/PlacementShift.h"
#include "problems/PositionTexts.h"
#include "search/runtime/SearchContext.h"

namespace {

TChessboard& Root()
{
    static TChessboard* pRoot = [] {
        auto* b = new TChessboard();
        b->m_shPliesLeft = b->m_shPliesAtRoot = 5;
        AttachNewSearchContext(*b);
        bool r = false, e = false;
        SetFromFen(*b, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", r, e);
        return b;
    }();
    return *pRoot;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TChessboard& board = Root();
    const TChessboard before = board;

    bool bRestricted = false, bEnPassant = false;
    std::string error;
    if (SetFromFen(board, text, bRestricted, bEnPassant, &error)) {
        const std::string placement = ToFen(board, true);
        TChessboard again = board;
        bool r = false, e = false;
        Check(SetFromFen(again, placement, r, e));
        Check(std::memcmp(again.m_squares, board.m_squares, 64) == 0);
        Check(IsValidFen(text));
        Check(PlacementDistance(board, placement, true) == 0);
        (void)ToFen(board, false);
        board = before;
    } else {
        Check(!error.empty());
        Check(std::memcmp(&board, &before, sizeof board) == 0);
    }

    (void)PlacementDistance(board, text, true);
    (void)IsFenPlacement(text);
    (void)ExtractProblemDatabaseKey(text);
    uint8_t lost = 0;
    (void)ShiftPlacementLeft(text, lost);
    (void)ShiftPlacementRight(text, lost);
    (void)ShiftPlacementUp(text, lost);
    (void)ShiftPlacementDown(text, lost);
    (void)ParsePastedSourceText(text);
    return 0;
}
