#include "search/main/PromotionKindList.h"

#include <initializer_list>

uint8_t BuildPromotionKindList(TPieceCode promoted, uint8_t* kinds)
{
    const uint8_t kind = promoted & KIND_MASK;
    if (kind != KIND_BISHOP && kind != KIND_ROOK && kind != KIND_QUEEN && kind != KIND_KNIGHT)
        return 0;
    uint8_t n = 0;
    for (uint8_t other : {KIND_BISHOP, KIND_ROOK, KIND_QUEEN, KIND_KNIGHT})
        if (other != kind)
            kinds[n++] = other;
    return n;
}
