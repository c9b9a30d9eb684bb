#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/MoveNotation.h"
#include "search/runtime/SearchContext.h"

namespace notation_test {

// A board that is the root of its own search context, as a problem's start
// board is: castling rights are judged against it.
class TRootBoard {
public:
    explicit TRootBoard(const std::string& fen, uint16_t plies = 5)
    {
        m_board.m_shPliesLeft = m_board.m_shPliesAtRoot = plies;
        AttachNewSearchContext(m_board);
        bool bRestricted = false, bEnPassant = false;
        std::string error;
        if (!SetFromFen(m_board, fen, bRestricted, bEnPassant, &error))
            throw std::invalid_argument(fen + ": " + error);
    }
    ~TRootBoard() { m_board.ReleaseSearchContext(); }
    TRootBoard(const TRootBoard&) = delete;
    TRootBoard& operator=(const TRootBoard&) = delete;

    TChessboard& Board() { return m_board; }

private:
    TChessboard m_board;
};

// Makes a move given in full notation on the node's child slot and returns the child.
inline TChessboard& Play(TChessboard& node, const std::string& text)
{
    const TMove parsed = ParseMove(node, text);
    TChessboard& child = node.m_pContext->Slot(node.m_shPliesLeft);
    child = node;
    child.m_pParent = &node;
    TMove move = parsed;
    const bool made = node.IsWhiteToMove() ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != BLACK_MOVE_REFUSED;
    if (!made)
        throw std::logic_error("move refused: " + text);
    return child;
}

// Every legal move of the side to move, made by the move makers.
inline std::vector<TMove> LegalMoves(TChessboard& node)
{
    std::vector<TMove> result;
    TMove moves[MOVE_LIST_SIZE];
    const auto keep = [&](int n) {
        for (int i = 0; i < n; ++i) {
            TChessboard child = node;
            child.m_pParent = &node;
            TMove m = moves[i];
            const bool made = node.IsWhiteToMove() ? child.MakeWhiteMove(m) : child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED;
            if (made)
                result.push_back(moves[i]);
        }
    };
    if (node.IsWhiteToMove()) {
        uint8_t count = 0, next = 0;
        if (node.m_whiteKingChecker >= 0) {
            node.GenerateWhiteMovesFrom(moves, count, next);
            keep(count);
        } else {
            while (node.GenerateWhiteMovesFrom(moves, count, next))
                keep(count);
        }
    } else {
        keep(node.GenerateBlackMoves(moves));
    }
    return result;
}

} // namespace notation_test
