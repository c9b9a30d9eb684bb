// libFuzzer target: the readers of move texts (ParseMove, variant lines, sort
// indications) on arbitrary text.  The first byte picks a position.  Bad text
// must end in a ChessException and leave the board as it was; an accepted
// move must be legal and write back to a text that reads to the same move.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/MoveNotation.h"
#include "problems/SortIndications.h"
#include "problems/VariantLines.h"
#include "search/runtime/SearchContext.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

TChessboard* NewRoot(const char* fen, uint16_t plies)
{
    auto* b = new TChessboard();
    b->m_shPliesLeft = b->m_shPliesAtRoot = plies;
    AttachNewSearchContext(*b);
    bool r = false, e = false;
    Check(SetFromFen(*b, fen, r, e));
    return b;
}

TChessboard* Child(TChessboard& node, const char* move)
{
    TChessboard* child = &node.m_pContext->Slot(node.m_shPliesLeft);
    *child = node;
    child->m_pParent = &node;
    TMove m = ParseMove(node, move);
    Check(node.IsWhiteToMove() ? child->MakeWhiteMove(m) : child->MakeBlackMove(m, false) != 0);
    return child;
}

const std::vector<TChessboard*>& Positions()
{
    // Kept for the life of the process.
    static const std::vector<TChessboard*>& positions = *[] {
        auto* pList = new std::vector<TChessboard*>();
        std::vector<TChessboard*>& p = *pList;
        TChessboard* start = NewRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 9);
        p.push_back(start);
        TChessboard* e4 = Child(*start, "e2-e4");
        p.push_back(e4);
        p.push_back(Child(*e4, "d7-d5"));
        p.push_back(NewRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 9));
        p.push_back(NewRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 8));
        p.push_back(NewRoot("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N", 9));
        p.push_back(NewRoot("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N", 8));
        p.push_back(NewRoot("4r1k1/8/8/8/1N6/4N3/8/4K3", 9));
        return pList;
    }();
    return positions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<TChessboard*>& positions = Positions();
    TChessboard& board = *positions[data[0] % positions.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TChessboard before = board;

    try {
        const TMove move = ParseMove(board, text);
        TChessboard child = board;
        child.m_pParent = &board;
        TMove made = move;
        Check(board.IsWhiteToMove() ? child.MakeWhiteMove(made) : child.MakeBlackMove(made, false) != 0);
        const std::string full = MoveToFullNotation(move, &board);
        Check(ParseMove(board, full) == move);
        // A full text carries no marks: one with a check or mate sign is refused.
        const std::string marks = MoveMarks(child, true);
        bool bRefused = false;
        try {
            (void)ParseMove(board, full + marks);
        } catch (const ChessException&) {
            bRefused = true;
        }
        Check(marks.empty() || bRefused);
        Check(!MoveToText2(child).empty());
    } catch (const ChessException&) {
    }
    Check(std::memcmp(&board, &before, sizeof board) == 0);

    TSortIndications indications;
    indications.Parse("1.e2-e4");
    const std::string kept = indications.ToText();
    bool bRead = true;
    try {
        indications.Parse(text);
    } catch (const ChessException&) {
        bRead = false;
        Check(indications.ToText() == kept);
    }
    if (bRead) {
        // What was read prints to a text that reads to the same entries.
        const std::string printed = indications.ToText();
        TSortIndications again;
        try {
            again.Parse(printed);
        } catch (const ChessException&) {
            Check(false);
        }
        Check(again.ToText() == printed);
    }

    TVariant variant;
    try {
        ParseVariantLine(variant, text, true);
    } catch (const ChessException&) {
    }
    return 0;
}
