#include "search/runtime/SearchRoot.h"

TSearchRoot::TSearchRoot(std::string_view fen, int plies) : TRootPosition(fen, plies, TSearchContext::Allocate(nullptr))
{
    Context().m_state.m_pOwnerBoard = &Root();
}
