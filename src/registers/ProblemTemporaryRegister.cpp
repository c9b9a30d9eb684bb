#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"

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
