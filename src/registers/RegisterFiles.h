#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SafeFile.h"

class TAggregatedTemporaryChessboardRegister;
class TRegisterSettings;
class THashedRegister;

// A saved register (".tmpReg") is a stream of 68-byte records (i16 mate
// depth, u16 no-mate depth, 64 squares) and 12-byte section markers (0xFFFF,
// 0xFFFF, u32 mask, u32 HeurParams; mask and HeurParams 0 open the main
// table), raw or in one of the LZ4-format containers.  A saved stream opens
// with a header marker (mask "tReg", HeurParams the format's version, 1) and
// ends with an end marker (mask "tEnd", HeurParams the byte count between the
// two, modulo 2^32), so that a loader tells a file cut at a record boundary
// from a whole one.  Streams without the header, as earlier versions saved
// them, load as before.  Readers that know no header take both for empty
// sections.
constexpr uint32_t REGISTER_FILE_HEADER_TAG = 0x67655274; // "tReg"
constexpr uint32_t REGISTER_FILE_END_TAG = 0x646E4574;    // "tEnd"
constexpr uint32_t REGISTER_FILE_VERSION = 1;

// The raw stream of a save, gathered into large writes to a safe file.
class TRecordWriter {
public:
    explicit TRecordWriter(platform::TSafeFileWriter& file) : m_file(file), m_buffer(1u << 20) {}
    // False once a write to the file has failed.
    bool Write(const uint8_t* pData, size_t nBytes);
    bool Flush();

private:
    platform::TSafeFileWriter& m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_nUsed = 0;
};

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
// The same for a register and a stipulation in plies.  The file is replaced
// only once the new one is complete on the disk (platform::TSafeFileWriter):
// a failed save leaves the previous file as it was.  With a backup name the
// previous file also stays under that name.
uint8_t SaveTemporaryRegisterData(TAggregatedTemporaryChessboardRegister& reg, uint16_t wPlies,
                                  const std::filesystem::path& file, bool bCompress, bool bSilent, uint64_t nLimitMB,
                                  const std::filesystem::path& backup = {});

// The entries of one table whose larger depth is wDepth, to a file or into a
// buffer, each record only while it fits the byte limit; false when the
// limit stopped it.  A failed write throws ChessException.
bool SaveTableExact(const THashedRegister& table, TRecordWriter& writer, uint64_t nByteLimit, uint64_t& nCount,
                    uint16_t wDepth);
bool SaveTableExactToMemory(const THashedRegister& table, uint8_t* pBuffer, uint64_t nBufferSize, uint64_t& nUsed,
                            uint16_t wDepth);

// Appends a line to TmpRegLoad.log (in the working directory).
void WriteTmpRegLoadLog(int nMate, int nNoMate, uint32_t nMask, uint32_t nHeurParams, const uint8_t* squares);

// The texts the window shows after a load; bCut is the stats' m_bCut.
std::string RegisterFileReadText(const std::string& fileName, const std::string& statsText, bool bValid,
                                 bool bCut = false);
std::string RegisterFileErrorText(const std::string& fileName, const std::string& message);
