#pragma once
#include "settings/Options.h"

namespace test_support {

// The option that clears the temporary register when a solve starts, on for
// the object's life and then as it was.
class TClearRegisterOnStart {
public:
    TClearRegisterOnStart() : m_bSaved(ClearRegisterOnStartSolving.exchange(true)) {}
    ~TClearRegisterOnStart() { ClearRegisterOnStartSolving.store(m_bSaved); }
    TClearRegisterOnStart(const TClearRegisterOnStart&) = delete;
    TClearRegisterOnStart& operator=(const TClearRegisterOnStart&) = delete;

private:
    bool m_bSaved;
};

} // namespace test_support
