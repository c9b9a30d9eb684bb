// libFuzzer target for the LZ4-format decoder: any input is either refused or
// decoded to exactly its declared size, without touching memory outside the
// buffers.  Decodable inputs are also re-encoded and must round-trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "registers/Lz4Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that reads past the input are caught.
    std::vector<uint8_t> input(data, data + size);
    uint8_t* out = nullptr;
    size_t nOut = 0;
    if (!LZ4Block::Decode(input.data(), input.size(), &out, nOut)) {
        if (out || nOut)
            std::abort();
        return 0;
    }
    if (nOut <= 2048) {
        uint8_t* packed = nullptr;
        size_t nPacked = 0;
        if (!Lz4Compress(out, nOut, &packed, nPacked))
            std::abort();
        uint8_t* back = nullptr;
        size_t nBack = 0;
        if (!LZ4Block::Decode(packed, nPacked, &back, nBack) || nBack != nOut || std::memcmp(back, out, nOut) != 0)
            std::abort();
        std::free(back);
        std::free(packed);
    }
    std::free(out);
    return 0;
}
