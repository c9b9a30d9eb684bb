#pragma once
#include <string_view>

#include "board/texts/RootPosition.h"
#include "search/runtime/SearchContext.h"

// A root position from FEN text with a search context of its own, the root
// being the owner of the solving state.
class TSearchRoot : public TRootPosition {
public:
    explicit TSearchRoot(std::string_view fen, int plies = -1);
    TSearchContext& Context() { return static_cast<TSearchContext&>(Stack()); }
};
