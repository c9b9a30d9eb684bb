#include "problems/TempRegisterLimit.h"

#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"

bool ApplyTempRegMemoryLimit(TProblemCollection& collection, uint64_t nTotalPhysicalBytes)
{
    const uint32_t nLimit = ComputeTempRegMemoryLimitMB(nTotalPhysicalBytes, MaxMemRatioForTempReg.load());
    if (nLimit == TempRegMemoryLimitMB.load())
        return false;
    TempRegMemoryLimitMB.store(nLimit);
    // A problem still kept as text has no register yet.
    for (auto& [number, entry] : collection.m_Collection)
        if (TChessProblem* pProblem = entry.IfMade(); pProblem && pProblem->m_TempRegister)
            pProblem->m_TempRegister->SetMemoryLimits();
    return true;
}
