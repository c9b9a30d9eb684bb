#pragma once
#include <cstddef>
#include <cstdint>

// The program's own LZ4-format containers.
//
// Single block, 16-byte header: magic "LZ4 " (plain sequences) or "LZ4e"
// (extended sequences), u32 uncompressed size, u32 container size (header
// included), u32 0, then the sequences.  Multi-block, 32-byte header: magic
// "lz4 " (written; "lz4e" is read too), u32 total uncompressed size, u32 sum of
// the block containers' sizes, u32 block count, 16 zero bytes, then the blocks,
// each a complete single-block container.  All integers little-endian.
//
// Plain sequences are the LZ4 block format with three rules of our own: the
// stream ends with a literal-only sequence that may be empty and may follow a
// match reaching the very end; a match whose offset is below 16 is never
// longer than its offset; offsets are 1 to 65,535.  Extended sequences keep
// the token and literals; a match nibble of 15 is followed by one byte X whose
// low seven bits extend the length (127 continues with the plain extension
// bytes) and whose bit 7 announces a 3-byte offset; the offset comes last.
//
// The encoders search every earlier position whose four bytes equal the
// current ones, newest first, among the last 2,048 of its chain (4,096 in
// the extended format) within the window, and take the longest match, the
// nearest of equally long ones; positions inside matches are searched too.
//
// Buffers are C-heap memory: an encoder or decoder that allocates the output
// hands it over to the caller, who releases it with free().  Nothing throws.

constexpr uint32_t LZ4_SINGLE_HEADER_SIZE = 16;
constexpr uint32_t LZ4_MULTI_HEADER_SIZE = 32;

struct LZ4Block {
    // Decodes a container of any of the four magics.
    //
    // Single block: with *ppOutput null the decoder allocates uncompressed
    // size + 32 bytes; a caller's buffer must hold the uncompressed size, and
    // nOutputSize states its capacity on entry (a smaller buffer fails; it is
    // never reallocated).  Multi-block: a caller's buffer whose stated
    // capacity is below total + 16 is reallocated.  On return nOutputSize is
    // the uncompressed size.
    //
    // Fails on a magic that is not "LZ4?" or "lz4?", on sizes that do not fit
    // the container, on a stream that would read or write outside its data or
    // does not produce exactly the declared size, and on a failed allocation.
    // After a failure nOutputSize is 0 and a buffer the decoder allocated or
    // reallocated is freed (*ppOutput null); a single-block caller's buffer is
    // left to the caller.
    static bool Decode(const uint8_t* pContainer, size_t nContainerSize, uint8_t** ppOutput, size_t& nOutputSize);
};

// Encoders.  With *ppOutput null the output is allocated; a caller's buffer
// must be able to hold the worst case, Lz4WorstCaseSize(nSize) bytes (it is
// reallocated by the shrinking encoders).  nOutputSize receives the container
// size.  False for inputs above 0xFFFFFFFF bytes, on a failed allocation and
// for containers that would reach 2^32 bytes.
bool Lz4Compress(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize);
bool Lz4eCompress(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize);
bool Lz4eCompressNoShrink(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize);
// "lz4 " over all processor cores when the input is larger than 0x1FFFFF
// bytes and the machine has more than one core, else as Lz4Compress.
bool Lz4CompressAdaptive(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize);
// "lz4 " with one block per processor core, each compressed on its own thread.
bool Lz4CompressMultiBlock(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize);
// The same with a chosen number of blocks (at least 1); fewer are written
// when the input is too small to give each block some bytes.
bool Lz4CompressMultiBlock(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize,
                           uint32_t nBlocks);
// The worker entry of the multi-block encoder: Lz4eCompress when bExtended,
// else Lz4Compress.
bool CompressBlockDispatch(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize,
                           bool bExtended);

// Bytes a single-block container of an input of nSize bytes may need.
size_t Lz4WorstCaseSize(size_t nSize);
