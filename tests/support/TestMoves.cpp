#include "support/TestMoves.h"

#include <sstream>
#include <stdexcept>

#include "support/BoardFixtures.h"

namespace test_support {

int SquareOf(const std::string& name)
{
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
        throw std::invalid_argument("bad square: " + name);
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

TMove MoveOf(const std::string& text)
{
    if (text.size() != 4 && text.size() != 5)
        throw std::invalid_argument("bad move: " + text);
    uint8_t kind = 0;
    if (text.size() == 5) {
        switch (text[4]) {
        case 'q': kind = KIND_QUEEN; break;
        case 'r': kind = KIND_ROOK; break;
        case 'b': kind = KIND_BISHOP; break;
        case 'n': kind = KIND_KNIGHT; break;
        default: throw std::invalid_argument("bad promotion: " + text);
        }
    }
    return PackMove(static_cast<uint8_t>(SquareOf(text.substr(0, 2))), static_cast<uint8_t>(SquareOf(text.substr(2, 2))), kind);
}

TChessboard* PlayMove(TChessboard& node, const std::string& text, uint8_t* pAnswer, bool bSkipLegality, uint8_t flags)
{
    TMove move = MoveOf(text);
    move.m_flags = static_cast<uint8_t>(move.m_flags | flags);
    TChessboard& child = CopyToChildSlot(node);
    TBlackMoveResult answer = node.IsWhiteToMove() ? (child.MakeWhiteMove(move) ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED) : child.MakeBlackMove(move, bSkipLegality);
    if (pAnswer)
        *pAnswer = answer;
    return answer == BLACK_MOVE_MADE ? &child : nullptr;
}

TChessboard* PlayLine(TChessboard& node, std::initializer_list<const char*> moves)
{
    TChessboard* current = &node;
    for (const char* m : moves) {
        current = PlayMove(*current, m);
        if (!current)
            return nullptr;
    }
    return current;
}

} // namespace test_support
