// Stand-ins for the depth-keyed register a problem holds, until it is built:
// no register is kept, so nothing is found or stored.

#include "problems/ProblemRegisters.h"

TOpaqueOwner<TChessboardRegister> CreateProblemRegister(TChessProblem&)
{
    return {};
}

void SetRegisterRootPosition(TChessboardRegister*, const TChessboard&, TChessProblem*) {}
