// Stand-ins for the depth-keyed register a problem holds, until it is built:
// no register is kept, so nothing is found or stored.

#include "registers/ProblemRegisters.h"

TOpaqueOwner<TChessboardRegister> CreateProblemRegister(TRegisterSettings&)
{
    return {};
}

void SetRegisterRootPosition(TChessboardRegister*, const TChessboard&, TRegisterSettings*) {}
