#include "registers/ProblemRegisters.h"

#include "board/node/Chessboard.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"

TOpaqueOwner<TAggregatedTemporaryChessboardRegister> CreateProblemTemporaryRegister(TRegisterSettings& problem)
{
    auto* pRegister = new TAggregatedTemporaryChessboardRegister();
    pRegister->m_pProblem = &problem;
    return TOpaqueOwner<TAggregatedTemporaryChessboardRegister>(
        pRegister, [](TAggregatedTemporaryChessboardRegister* p) { delete p; });
}

void SetTemporaryRegisterHashTableSize(TAggregatedTemporaryChessboardRegister* pRegister, uint32_t nEntries, bool bFlag)
{
    if (pRegister)
        pRegister->SetHashTableSize(nEntries, bFlag);
}

uint32_t TemporaryRegisterHashSize(uint16_t pliesAtRoot)
{
    if (pliesAtRoot < 15)
        return 0x4000;
    if (pliesAtRoot < 23 || TempRegMemoryLimitMB.load(std::memory_order_relaxed) <= 8192)
        return 0x80000;
    return 0x400000;
}

TOpaqueOwner<TChessboardRegister> CreateProblemRegister(TRegisterSettings&)
{
    return TOpaqueOwner<TChessboardRegister>(new TChessboardRegister(), [](TChessboardRegister* p) { delete p; });
}

void SetRegisterRootPosition(TChessboardRegister* pRegister, const TChessboard& node, TRegisterSettings* pProblem)
{
    if (pRegister)
        pRegister->SetRootPosition(node.m_squares, pProblem);
}
