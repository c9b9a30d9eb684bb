#pragma once
#include <cstdint>

#include "platform/OpaqueOwner.h"
#include "registers/RegisterSettings.h"

class TChessboard;
class TChessboardRegister;
class TAggregatedTemporaryChessboardRegister;

// What a problem asks of its two registers of solved positions.

// The register of analysed positions with its solved-problems files, and the
// temporary register of solved sub-positions told that `problem` owns it.
// Either may be empty where no register is kept.
TOpaqueOwner<TChessboardRegister> CreateProblemRegister(TRegisterSettings& problem);
TOpaqueOwner<TAggregatedTemporaryChessboardRegister> CreateProblemTemporaryRegister(TRegisterSettings& problem);

// The hash-table size of a problem's temporary register for a solve whose
// start node has pliesAtRoot plies.
uint32_t TemporaryRegisterHashSize(uint16_t pliesAtRoot);

// The temporary register's hash table (and its sub-registers') gets nEntries.
void SetTemporaryRegisterHashTableSize(TAggregatedTemporaryChessboardRegister* pRegister, uint32_t nEntries, bool bFlag);

// The register takes the node's squares as its root position; given the
// problem, a changed root marks m_bRegisterRootChanged instead of reading the
// solved-problems files at once.
void SetRegisterRootPosition(TChessboardRegister* pRegister, const TChessboard& node, TRegisterSettings* pProblem);
