#include "board/SolvingControl.h"

bool TSolvingControl::SetCommand(uint8_t nCommand, int16_t shSelector)
{
    TSpinFlagGuard guard(m_SpinFlag);
    if (m_nCommand.load() == CMD_STOP)
        return false;
    m_shSelector.store(shSelector);
    m_nCommand.store(nCommand);
    return true;
}

bool TSolvingControl::RaiseCommand(uint8_t nCommand, int16_t shSelector)
{
    TSpinFlagGuard guard(m_SpinFlag);
    const uint8_t nInForce = m_nCommand.load();
    if (nInForce > nCommand)
        return false;
    if (nInForce == nCommand && shSelector != ALL_WORKERS && m_shSelector.load() != shSelector)
        return false;
    m_shSelector.store(shSelector);
    m_nCommand.store(nCommand);
    return true;
}

void TSolvingControl::Cancel()
{
    TSpinFlagGuard guard(m_SpinFlag);
    m_shSelector.store(ALL_WORKERS);
    m_nCommand.store(CMD_STOP);
}

void TSolvingControl::ClearJumpCommand()
{
    TSpinFlagGuard guard(m_SpinFlag);
    if (m_nCommand.load() == CMD_JUMP)
        m_nCommand.store(CMD_RUN);
}
