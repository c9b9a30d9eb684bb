// libFuzzer target: loading a saved register (".tmpReg", raw or in an
// LZ4-format container) from arbitrary bytes.  The loader either reads the
// records into the register or throws ChessException; nothing crashes, and
// what it counts agrees with what the register holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/node/ChessException.h"
#include "registers/RegisterStats.h"
#include "registers/TemporaryRegister.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // An exact copy, so that reads past the input are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(bytes.data(), bytes.size(), "rb"), &std::fclose);
    Check(file != nullptr);

    TAggregatedTemporaryChessboardRegister reg;
    reg.m_nMaxElements.store(0);
    TPositionSetStats stats;
    try {
        reg.LoadNoLog(file.get(), 0x400, bytes.size(), stats);
    } catch (const ChessException&) {
        return 0;
    }
    // Every stored result was counted.
    Check(reg.GetElementsCount() <=
          stats.m_nMainMate + stats.m_nMainNoMate + stats.m_nSectionMate + stats.m_nSectionNoMate);
    Check(stats.m_nMainMate + stats.m_nMainNoMate + stats.m_nSectionMate + stats.m_nSectionNoMate <=
          2 * stats.m_nRecords);
    return 0;
}
