#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// INI ("private profile") files read and written like the Windows profile
// functions do, so that settings files from Windows read the same:
// - "[section]" lines and "key=value" lines; names are compared without regard
//   to ASCII case and without the blanks around them; lines starting with ';'
//   are comments; the first matching section and the first matching key count;
// - a value loses the blanks around it and one pair of enclosing quotes;
// - a missing file, section, key or '=' gives the caller's default.
// A write changes only the value of its key (or adds one line, or a section at
// the end) and keeps every other byte of the file; the new file is written
// beside the old one and renamed over it.  Texts are UTF-8.
// All file operations of this layer are serialised by one process-wide lock,
// and a write holds an advisory lock (flock) on the file from reading it to
// replacing it, so that writers in other programs cannot lose its keys.  A new
// file gets the mode that the umask leaves of 0666.
namespace platform {

// Settings files are small: one larger than this is not read (nor written).
constexpr uint64_t MAX_PROFILE_FILE_BYTES = uint64_t(1) << 20;

// The integer conversion of the Windows profile functions: blanks, an optional
// sign, then decimal digits up to the first other character, wrapping modulo
// 2^32 ("42abc" is 42, "-1" is 0xFFFFFFFF, "0x10" is 0).  False when no digit
// follows the sign; the result is 0 then.
bool ParseProfileInt(std::string_view text, uint32_t& result);

// Texts of one profile file, read once; for callers that read many keys.
class TPrivateProfile {
public:
    // A missing or unreadable file gives an empty profile; so does one that
    // is no regular file or is larger than MAX_PROFILE_FILE_BYTES, and
    // *pError, when given, then says why (nothing for a missing file).
    static TPrivateProfile Load(const std::filesystem::path& file, std::string* pError = nullptr);
    static TPrivateProfile FromText(std::string text);

    // The value as GetPrivateProfileString returns it; nullopt when the
    // section, the key or its '=' is missing.
    std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;
    // GetPrivateProfileInt on this text: the default for a missing or empty
    // value, else ParseProfileInt of its first 29 characters.  *pbNotNumber
    // tells a value without digits (read as 0) from a real 0.
    uint32_t GetInt(std::string_view section, std::string_view key, int32_t nDefault,
                    bool* pbNotNumber = nullptr) const;

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// GetPrivateProfileInt: the value of the key converted by ParseProfileInt; the
// default when the key is missing or its value is empty.
uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t nDefault,
                              const std::filesystem::path& file);

// GetPrivateProfileString: the value, else the default, cut to at most
// nMaxChars characters (code points).
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultText,
                                    const std::filesystem::path& file, size_t nMaxChars = SIZE_MAX);

// WritePrivateProfileString.  False, with the file unchanged, when a name or a
// value cannot be stored in the format (line breaks, '=' in a key, ...) or the
// file could not be read or replaced.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file);

// Several keys of one section in one replacement of the file: all or nothing.
bool WritePrivateProfileStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values,
                                const std::filesystem::path& file);

// The text after setting one key, for the writers above; nullopt for names or
// values that the format cannot hold.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value);

} // namespace platform
