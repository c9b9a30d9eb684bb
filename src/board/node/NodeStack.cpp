#include "board/node/NodeStack.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "board/node/ChessException.h"

namespace {

TChessboard* AllocateSlots(bool bZero)
{
    // TChessboard is an aggregate of bytes and pointers, so raw memory holds
    // the boards at once; one block, never resized.
    void* p = bZero ? std::calloc(SEARCH_STACK_SLOTS, sizeof(TChessboard))
                    : std::malloc(SEARCH_STACK_SLOTS * sizeof(TChessboard));
    if (!p)
        throw std::runtime_error("Cannot allocate memory");
    return static_cast<TChessboard*>(p);
}

} // namespace

TNodeStack::TNodeStack() : m_pOwnFields(std::make_unique<TBoardSolveFields>())
{
    m_pFields = m_pOwnFields.get();
    m_pBoards = AllocateSlots(true);
}

TNodeStack::TNodeStack(TBoardSolveFields& fields, TZeroed zeroed) : m_pFields(&fields)
{
    m_pBoards = AllocateSlots(zeroed == TZeroed::Yes);
}

TNodeStack::~TNodeStack()
{
    std::free(m_pBoards);
}

bool TNodeStack::MatesInOne(TChessboard&)
{
    return true;
}

bool TNodeStack::MatesInTwo(TChessboard&)
{
    return true;
}

bool TNodeStack::TryEnableSingleQueenMate(TChessboard&)
{
    return false;
}

uint8_t TNodeStack::CountMoveSequences(TChessboard&, TMove*)
{
    return 0;
}

uint16_t TNodeStack::RepetitionHorizon(const TChessboard& node) const
{
    return node.m_shPliesAtRoot;
}

void TChessboard::ReleaseSearchContext()
{
    delete m_pContext;
    m_pContext = nullptr;
}

void CheckRootPlies(uint32_t plies)
{
    if (plies > static_cast<uint32_t>(MAX_ROOT_PLIES))
        throw ChessException("The stipulation needs " + std::to_string(plies) + " plies, but a search can hold at most " +
                             std::to_string(MAX_ROOT_PLIES) + " plies (a mate in " +
                             std::to_string((MAX_ROOT_PLIES + 1) / 2) + ").");
}
