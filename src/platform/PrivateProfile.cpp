#include "platform/PrivateProfile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePoints.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {

std::mutex g_profileMutex;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

enum class ELineKind { Other, Section, Key };

// One line of the file: its content is [m_begin, m_end), its line end
// [m_end, m_next).  For a key line, m_valueBegin/m_valueEnd delimit the value
// without the blanks around it (both 0 when the line has no '=').
struct TLine {
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_next = 0;
    ELineKind m_kind = ELineKind::Other;
    std::string_view m_name;
    bool m_bHasValue = false;
    size_t m_valueBegin = 0;
    size_t m_valueEnd = 0;
};

TLine ParseLine(std::string_view text, size_t begin)
{
    TLine line;
    line.m_begin = begin;
    size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos) {
        line.m_end = line.m_next = text.size();
    } else {
        line.m_next = newline + 1;
        line.m_end = (newline > begin && text[newline - 1] == '\r') ? newline - 1 : newline;
    }
    std::string_view content = text.substr(begin, line.m_end - begin);
    std::string_view body = Trim(content);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        size_t close = body.rfind(']');
        if (close != std::string_view::npos) {
            line.m_kind = ELineKind::Section;
            line.m_name = Trim(body.substr(1, close - 1));
        }
        return line;
    }
    line.m_kind = ELineKind::Key;
    size_t eq = content.find('=');
    if (eq == std::string_view::npos) {
        line.m_name = body;
        return line;
    }
    line.m_name = Trim(content.substr(0, eq));
    line.m_bHasValue = true;
    size_t valueBegin = begin + eq + 1;
    size_t valueEnd = line.m_end;
    while (valueBegin < valueEnd && IsBlank(text[valueBegin]))
        ++valueBegin;
    while (valueEnd > valueBegin && IsBlank(text[valueEnd - 1]))
        --valueEnd;
    line.m_valueBegin = valueBegin;
    line.m_valueEnd = valueEnd;
    return line;
}

size_t FirstLineBegin(std::string_view text)
{
    return text.substr(0, Utf8Bom.size()) == Utf8Bom ? Utf8Bom.size() : 0;
}

// The line that holds the key in the first matching section, if any.
std::optional<TLine> FindKeyLine(std::string_view text, std::string_view section, std::string_view key)
{
    bool bInSection = false;
    for (size_t pos = FirstLineBegin(text); pos < text.size();) {
        TLine line = ParseLine(text, pos);
        pos = line.m_next;
        if (line.m_kind == ELineKind::Section) {
            if (bInSection)
                return std::nullopt; // only the first matching section counts
            bInSection = EqualNoCase(line.m_name, section);
        } else if (bInSection && line.m_kind == ELineKind::Key && EqualNoCase(line.m_name, key)) {
            return line;
        }
    }
    return std::nullopt;
}

bool ContainsLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool IsStorableSection(std::string_view section)
{
    return !section.empty() && Trim(section) == section && !ContainsLineBreak(section) &&
           section.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view key)
{
    return !key.empty() && Trim(key) == key && !ContainsLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

// A settings file is read only when it is a regular file of a sane size: a
// device, a pipe or a huge file would be read for ever or until memory runs
// out.  errno tells EFBIG for a file past the bound.
bool ReadAll(int fd, std::string& text)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > MAX_PROFILE_FILE_BYTES) {
        errno = EFBIG;
        return false;
    }
    char buffer[16384];
    for (;;) {
        if (text.size() > MAX_PROFILE_FILE_BYTES) {
            errno = EFBIG; // grown while it was read
            return false;
        }
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& text)
{
    text.clear();
    // Opened without waiting: the open of a pipe would otherwise block until
    // some program opened it for writing, before ReadAll could refuse it.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bOk = ReadAll(fd, text);
    ::close(fd);
    return bOk;
}

// An exclusive advisory lock on the file that a path names now, held while
// the file is read and replaced, so that two programs writing keys to one
// file cannot drop each other's.  A replacement is a new file: a writer that
// waited on the old one sees that the path has moved on and locks again.  A
// missing file is created empty (with the mode the umask gives) so that there
// is something to lock; a write that does not fill it removes it again.
class TProfileFileLock {
public:
    explicit TProfileFileLock(const std::filesystem::path& target) : m_target(target)
    {
        for (;;) {
            m_bCreated = false;
            m_fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT) {
                m_fd = OpenFileForWriting(target, EWriteOpen::Create);
                if (m_fd < 0 && errno == EEXIST)
                    continue;
                m_bCreated = m_fd >= 0;
            }
            if (m_fd < 0)
                return;
            int rc;
            while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat locked {};
            struct stat current {};
            if (rc == 0 && ::fstat(m_fd, &locked) == 0 && ::stat(target.c_str(), &current) == 0 &&
                locked.st_dev == current.st_dev && locked.st_ino == current.st_ino)
                return;
            ::close(m_fd);
            m_fd = -1;
            if (rc != 0)
                return;
        }
    }
    ~TProfileFileLock()
    {
        if (m_fd < 0)
            return;
        if (m_bCreated && !m_bKeep)
            ::unlink(m_target.c_str());
        ::close(m_fd);
    }
    TProfileFileLock(const TProfileFileLock&) = delete;
    TProfileFileLock& operator=(const TProfileFileLock&) = delete;

    bool IsLocked() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The file now holds what the writer wanted: a file it created stays.
    void Keep() { m_bKeep = true; }

private:
    std::filesystem::path m_target;
    int m_fd = -1;
    bool m_bCreated = false;
    bool m_bKeep = false;
};

} // namespace

bool ParseProfileInt(std::string_view text, uint32_t& result)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    bool bDigits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        bDigits = true;
    }
    result = bNegative ? 0u - value : value;
    return bDigits;
}

TPrivateProfile TPrivateProfile::Load(const std::filesystem::path& file, std::string* pError)
{
    TPrivateProfile profile;
    std::lock_guard lock(g_profileMutex);
    errno = 0;
    if (!ReadWholeFile(file, profile.m_text)) {
        const int error = errno;
        profile.m_text.clear();
        if (pError && error != ENOENT)
            *pError = error == EFBIG ? "larger than " + std::to_string(MAX_PROFILE_FILE_BYTES >> 20) + " MB"
                      : error == EINVAL ? std::string("not a regular file")
                                        : std::string(std::strerror(error));
    }
    return profile;
}

TPrivateProfile TPrivateProfile::FromText(std::string text)
{
    TPrivateProfile profile;
    profile.m_text = std::move(text);
    return profile;
}

std::optional<std::string> TPrivateProfile::GetValue(std::string_view section, std::string_view key) const
{
    std::optional<TLine> line = FindKeyLine(m_text, Trim(section), Trim(key));
    if (!line || !line->m_bHasValue)
        return std::nullopt;
    std::string_view value(m_text.data() + line->m_valueBegin, line->m_valueEnd - line->m_valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

uint32_t TPrivateProfile::GetInt(std::string_view section, std::string_view key, int32_t nDefault,
                                 bool* pbNotNumber) const
{
    if (pbNotNumber)
        *pbNotNumber = false;
    std::optional<std::string> value = GetValue(section, key);
    if (!value || value->empty())
        return static_cast<uint32_t>(nDefault);
    // The Windows function reads the value into a buffer of 30 characters.
    uint32_t result = 0;
    bool bDigits = ParseProfileInt(CutToCodePoints(*value, 29), result);
    if (pbNotNumber)
        *pbNotNumber = !bDigits;
    return result;
}

uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t nDefault,
                              const std::filesystem::path& file)
{
    return TPrivateProfile::Load(file).GetInt(section, key, nDefault);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultText,
                                    const std::filesystem::path& file, size_t nMaxChars)
{
    std::optional<std::string> value = TPrivateProfile::Load(file).GetValue(section, key);
    std::string_view text = value ? std::string_view(*value) : defaultText;
    return std::string(CutToCodePoints(text, nMaxChars));
}

std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value)
{
    if (!IsStorableSection(section) || !IsStorableKey(key) || ContainsLineBreak(value))
        return std::nullopt;

    size_t firstNewline = text.find('\n');
    std::string_view eol = (firstNewline != std::string_view::npos && firstNewline > 0 && text[firstNewline - 1] == '\r')
                               ? std::string_view("\r\n")
                               : std::string_view("\n");
    std::string keyLine = std::string(key) + "=" + std::string(value);

    bool bInSection = false;
    std::optional<TLine> lastContent; // the section's header or its last non-blank line
    for (size_t pos = FirstLineBegin(text); pos < text.size();) {
        TLine line = ParseLine(text, pos);
        pos = line.m_next;
        if (line.m_kind == ELineKind::Section) {
            if (bInSection)
                break;
            bInSection = EqualNoCase(line.m_name, section);
            if (bInSection)
                lastContent = line;
            continue;
        }
        if (!bInSection)
            continue;
        if (line.m_kind == ELineKind::Key && EqualNoCase(line.m_name, key)) {
            std::string result(text);
            if (line.m_bHasValue)
                result.replace(line.m_valueBegin, line.m_valueEnd - line.m_valueBegin, value);
            else
                result.replace(line.m_begin, line.m_end - line.m_begin, keyLine);
            return result;
        }
        if (!Trim(text.substr(line.m_begin, line.m_end - line.m_begin)).empty())
            lastContent = line;
    }

    std::string result(text);
    if (lastContent) {
        if (lastContent->m_next == lastContent->m_end) // last line of a file without a final line end
            result.insert(lastContent->m_next, std::string(eol) + keyLine);
        else
            result.insert(lastContent->m_next, keyLine + std::string(eol));
        return result;
    }
    if (!result.empty() && result.back() != '\n' && result != Utf8Bom)
        result += eol;
    result += "[";
    result += section;
    result += "]";
    result += eol;
    result += keyLine;
    result += eol;
    return result;
}

bool WritePrivateProfileStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values,
                                const std::filesystem::path& file)
{
    std::lock_guard lock(g_profileMutex);
    // A symbolic link at the name is not followed: the lock's open and the
    // replacement refuse it.
    const std::filesystem::path& target = file;
    TProfileFileLock fileLock(target);
    std::string text;
    if (!fileLock.IsLocked() || !ReadAll(fileLock.Fd(), text))
        return false; // never replace a file whose content could not be read
    std::string updated = text;
    for (const auto& [key, value] : values) {
        std::optional<std::string> next = SetProfileValue(updated, section, key, value);
        if (!next)
            return false;
        updated = std::move(*next);
    }
    if (updated == text)
        return true;
    if (!ReplaceFileContents(target, updated))
        return false;
    fileLock.Keep();
    return true;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file)
{
    return WritePrivateProfileStrings(section, {{std::string(key), std::string(value)}}, file);
}

} // namespace platform
