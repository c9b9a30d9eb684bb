#pragma once
#include <cerrno>
#include <vector>

#include "platform/SafeFile.h"

// Fails the n-th step of safe replacements that touches the disk (counted
// from 0) with EIO while it lives, and records the steps seen.  A test runs a
// save with n = 0, 1, ... until it succeeds: then every step has failed once.
class TSafeFileFaultAt {
public:
    explicit TSafeFileFaultAt(int nFailAt)
    {
        s_nFailAt = nFailAt;
        s_nSeen = 0;
        s_steps.clear();
        platform::SetSafeFileFaultHook(&Hook);
    }
    ~TSafeFileFaultAt() { platform::SetSafeFileFaultHook(nullptr); }
    TSafeFileFaultAt(const TSafeFileFaultAt&) = delete;
    TSafeFileFaultAt& operator=(const TSafeFileFaultAt&) = delete;

    static int Seen() { return s_nSeen; }
    static const std::vector<platform::ESafeFileStep>& Steps() { return s_steps; }

private:
    static int Hook(platform::ESafeFileStep step)
    {
        s_steps.push_back(step);
        return s_nSeen++ == s_nFailAt ? EIO : 0;
    }

    static inline int s_nFailAt = -1;
    static inline int s_nSeen = 0;
    static inline std::vector<platform::ESafeFileStep> s_steps;
};
