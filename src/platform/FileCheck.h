#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A check record kept beside a data file whose own format has no room for
// one: the file's name followed by ".check", a few lines of text that name
// the kind of record (its first line), the file's type, its size and a
// checksum of its bytes.  A file that does not match its record was cut
// short, damaged, or put in the place of another.
namespace platform {

// The whole of a file shorter than nMost bytes; false when it cannot be
// read or is not shorter (errno tells ENOENT for a missing file).
bool ReadShortFile(const std::string& name, size_t nMost, std::string& text);

// A checksum of bytes, continued from an earlier one (seed).
uint64_t Checksum64(const void* pData, size_t nBytes, uint64_t seed = 0);

struct TFileCheck {
    std::string m_sType;
    uint64_t m_nBytes = 0;
    uint64_t m_nChecksum = 0;
};

std::string FileCheckName(const std::string& file);

// Writes the record of the bytes (through the safe writer); false on failure.
bool WriteFileCheck(const std::string& file, std::string_view head, const std::string& type, std::string_view bytes);
// Removes a record.
void RemoveFileCheck(const std::string& file);

enum class EFileCheck : uint8_t {
    Ok,
    NoRecord,    // no record beside the file
    BadRecord,   // a record that cannot be read
    OtherType,   // the record names another type
    OtherSize,   // the file is not of the size its record gives
    BadChecksum, // the bytes are not the ones the record was made of
};
// The bytes of the file against its record.
EFileCheck CheckFileBytes(const std::string& file, std::string_view head, const std::string& type, std::string_view bytes);
// What a failed check means, for a message.
std::string FileCheckText(EFileCheck check);

} // namespace platform
