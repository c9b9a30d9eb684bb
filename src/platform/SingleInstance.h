#pragma once
#include <filesystem>
#include <string_view>

namespace platform {

// Tells a first running instance of the program from later ones: the first
// holds an advisory lock on a file for as long as it runs.  When it ends, the
// next instance to start takes the lock over.
class TSingleInstanceLock {
public:
    // Tries the lock on the file once.
    explicit TSingleInstanceLock(const std::filesystem::path& lockFile);
    ~TSingleInstanceLock();
    TSingleInstanceLock(const TSingleInstanceLock&) = delete;
    TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

    // True when another instance holds the lock.  When the lock file cannot
    // be opened at all this instance counts as the first.
    bool IsHeldElsewhere() const { return m_bHeldElsewhere; }
    bool IsHeld() const { return m_nFd >= 0 && !m_bHeldElsewhere; }

    // The lock file for a name: in the user's runtime directory
    // ($XDG_RUNTIME_DIR), else in /tmp with the user's id in the file name.
    static std::filesystem::path PathFor(std::string_view name);

private:
    int m_nFd = -1;
    bool m_bHeldElsewhere = false;
};

} // namespace platform
