#include "board/node/SolvingControl.h"

bool TSolvingControl::SetCommand(uint8_t nCommand, int16_t shSelector)
{
    TSpinFlagGuard guard(m_SpinFlag);
    if (m_nCommand.load() == CMD_STOP)
        return false;
    if (nCommand == CMD_STOP) {
        StoreStopLocked(shSelector);
        return true;
    }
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
    if (nCommand == CMD_STOP) {
        StoreStopLocked(shSelector);
        return true;
    }
    m_shSelector.store(shSelector);
    m_nCommand.store(nCommand);
    return true;
}

void TSolvingControl::Cancel()
{
    TSpinFlagGuard guard(m_SpinFlag);
    StoreStopLocked(ALL_WORKERS);
}

void TSolvingControl::ClearJumpCommand()
{
    TSpinFlagGuard guard(m_SpinFlag);
    if (m_nCommand.load() == CMD_JUMP)
        m_nCommand.store(CMD_RUN);
}

void TSolvingControl::ResetToRun()
{
    TSpinFlagGuard guard(m_SpinFlag);
    m_nCommand.store(CMD_RUN);
}

void TSolvingControl::StoreStopLocked(int16_t shSelector)
{
    m_shSelector.store(shSelector);
    m_nCommand.store(CMD_STOP);
    // Only this flag is held: a follower never takes its source's.
    if (shSelector == ALL_WORKERS && m_pStopFollower)
        m_pStopFollower->Cancel();
}

TSolvingControl* TSolvingControl::SetStopFollower(TSolvingControl* pFollower)
{
    TSpinFlagGuard guard(m_SpinFlag);
    TSolvingControl* pOld = m_pStopFollower;
    m_pStopFollower = pFollower;
    if (pFollower && StopsAll())
        pFollower->Cancel();
    return pOld;
}
