#include "problems/MoveListText.h"

#include <cstdio>

#include "problems/MoveNotation.h"

void PrintMoveList(const TMoveList& list, std::string* pBuffer, bool bNewLines, const TChessboard* pBoard)
{
    // Without new lines the buffer starts empty; with them the text goes on
    // after what the buffer holds, from a new line.
    if (pBuffer && !bNewLines)
        pBuffer->clear();
    std::string text;
    if (bNewLines)
        text += '\n';
    for (int i = 0; i < list.m_nMoves && i < MOVE_LIST_SIZE; ++i) {
        text += std::to_string(i + 1) + ". " + MoveToFullNotation(list.m_moves[i], pBoard);
        if (bNewLines)
            text += '\n';
    }
    if (pBuffer)
        *pBuffer += text;
    else
        std::fputs(text.c_str(), stdout);
}
