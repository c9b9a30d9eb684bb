#include "platform/LogFile.h"

#include "platform/SafeFile.h"

namespace platform {

std::FILE* OpenLogFile(const std::filesystem::path& path, bool bAppend)
{
    return OpenStreamForWriting(path, bAppend ? EWriteOpen::Append : EWriteOpen::Truncate, 0644);
}

} // namespace platform
