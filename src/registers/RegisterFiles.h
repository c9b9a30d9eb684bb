#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class TAggregatedTemporaryChessboardRegister;
class TRegisterSettings;
class THashedRegister;

// A saved register (".tmpReg") is a stream of 68-byte records (i16 mate
// depth, u16 no-mate depth, 64 squares) and 12-byte section markers (0xFFFF,
// 0xFFFF, u32 mask, u32 HeurParams; mask and HeurParams 0 open the main
// table), raw or in one of the LZ4-format containers.

// Results of SaveTemporaryRegisterData.
enum : uint8_t {
    SAVE_FAILED = 0,
    SAVE_DONE = 1,
    SAVE_DONE_UNCOMPRESSED = 255, // compression had to be skipped
};

// Writes a problem's temporary register to the file, in depth passes from
// the stipulation down, within a size limit in MiB (AutoSaveMB when silent,
// else nLimitMB from the save dialog).  Unless silent the user is told how it
// went.
uint8_t SaveTemporaryRegisterData(void* pOwnerWindow, TAggregatedTemporaryChessboardRegister* pRegister,
                                  const std::filesystem::path& file, bool bCompress, bool bSilent, uint32_t nLimitMB = 0);
// The same for a register and a stipulation in plies.
uint8_t SaveTemporaryRegisterData(TAggregatedTemporaryChessboardRegister& reg, uint16_t wPlies,
                                  const std::filesystem::path& file, bool bCompress, bool bSilent, uint64_t nLimitMB);

// The entries of one table whose larger depth is wDepth, to a file or into a
// buffer, each record only while it fits the byte limit; false when the
// limit stopped it.  A failed write throws ChessException.
bool SaveTableExact(const THashedRegister& table, std::FILE* pFile, uint64_t nByteLimit, uint64_t& nCount,
                    uint16_t wDepth);
bool SaveTableExactToMemory(const THashedRegister& table, uint8_t* pBuffer, uint64_t nBufferSize, uint64_t& nUsed,
                            uint16_t wDepth);

// Appends a line to TmpRegLoad.log (in the working directory).
void WriteTmpRegLoadLog(int nMate, int nNoMate, uint32_t nMask, uint32_t nHeurParams, const uint8_t* squares);

// The texts the window shows after a load.
std::string RegisterFileReadText(const std::string& fileName, const std::string& statsText, bool bValid);
std::string RegisterFileErrorText(const std::string& fileName, const std::string& message);
