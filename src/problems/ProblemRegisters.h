#pragma once
#include <cstdint>

#include "problems/ChessProblem.h"

// What a problem asks of its two registers of solved positions.  The
// registers' own code defines these.

// The register of analysed positions with its solved-problems files, and the
// temporary register of solved sub-positions told that `problem` owns it.
// Either may be empty where no register is kept.
TOpaqueOwner<TChessboardRegister> CreateProblemRegister(TChessProblem& problem);
TOpaqueOwner<TAggregatedTemporaryChessboardRegister> CreateProblemTemporaryRegister(TChessProblem& problem);

// The temporary register's hash table (and its sub-registers') gets nEntries.
void SetTemporaryRegisterHashTableSize(TAggregatedTemporaryChessboardRegister* pRegister, uint32_t nEntries, bool bFlag);

// The register takes the node's squares as its root position; given the
// problem, a changed root marks m_bRegisterRootChanged instead of reading the
// solved-problems files at once.
void SetRegisterRootPosition(TChessboardRegister* pRegister, const TChessboard& node, TChessProblem* pProblem);
