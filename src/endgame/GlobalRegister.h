#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/CriticalSection.h"
#include "registers/CombinationMapping.h"
#include "registers/PackedBuffer.h"

class TChessboard;
class TGlobalRegisterUse;

// A look-up's answer in plies: 0 no mate, 2v - 1 for a mate in v moves,
// TABLE_NO_ANSWER for an entry that was not generated or cannot be read.
constexpr uint16_t TABLE_NO_ANSWER = 0xFFFF;

// The flags byte at index 0 of a table (index 0 is never a position), and the
// flags word of a packed image.
constexpr uint8_t TABLE_FLAG_PAWNS_ON_48 = 1;
constexpr uint8_t TABLE_FLAG_COMBINATIONS = 2;
constexpr uint8_t TABLE_FLAG_TWO_BYTES = 4;

// The value of a one-byte table for a position not generated.
constexpr uint8_t TABLE_NOT_GENERATED = 255;

// The bytes of a 2-bit table of n indexes (four indexes a byte).
constexpr uint64_t TwoBitBytes(uint64_t n)
{
    return (n + 3) / 4;
}

// One placement of the men of a type: the kings and the men in letter order.
struct TTablePlacement {
    uint8_t m_whiteKing = 0;
    uint8_t m_blackKing = 0;
    uint8_t m_nMen = 0;
    uint8_t m_code[8] = {};   // piece codes of the board
    uint8_t m_square[8] = {};
};

// The kinds of file name of a type (GetFileName).
enum class TTableFileKind : uint8_t { Plain = 0, Lz4 = 1, PackedLzw = 2, PackedLz4 = 3 };

// How the values of a loaded table are held in memory.
enum class TTableStorage : uint8_t { Plain = 0, SimpleImage = 1, Packed = 2 };

// The precalculated mate lengths of one position type, White to move, one
// value per position index.
//
// The index is a mixed-radix number; its places are, from the most
// significant: the type's letters (64 squares, a pawn 48: a2 to h7, a run of
// equal letters in combination mode one digit over the sets of its squares),
// the black king (64) and the white king (10 squares of the a1-d1-d4 triangle
// without pawns, 32 of files a-d with pawns).  Without pawns a board is
// mirrored and transposed until the white king stands in the triangle; with
// pawns it is only mirrored until the king stands on files a-d.
//
// The fields are set before the register is published to the manager's map
// and only read afterwards, except the values (written while a table is
// generated) and the pending queues (under their sections).
class TGlobalRegister {
public:
    TGlobalRegister();
    explicit TGlobalRegister(uint64_t typeNumber);
    // A custom type (CustomType.cpp): the board's free men and the men on
    // the fixed squares.
    TGlobalRegister(uint64_t typeNumber, const TChessboard& board, const std::set<uint8_t>& fixed, bool bFreePawns);
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;
    virtual ~TGlobalRegister();

    // Closes the files and frees the data; the register is empty afterwards.
    void Free();

    // Type.
    const std::string& GetTypeString() const { return m_sType; }
    uint64_t GetTypeNumber() const { return m_nTypeNumber; }
    // Men of the type, both kings included.
    uint8_t GetPieceCount() const;
    // The number of indexes.
    uint64_t GetElementCount() const { return m_nElementCount; }
    // The pawn flags of the letters (1 for P or p); the number of pawns.
    int GetPawnFlags(uint8_t* pFlags) const;
    bool HasRepeatedPiece() const;
    // The flags byte this register's tables carry at index 0.
    uint8_t TableFlags() const;

    // Set-up of the index: place weights, and the run mappings of
    // combination mode (types of four letters or more); false when a mapping
    // cannot be made.
    void ComputeStrides();
    bool CreateMappings();
    // Turns combination mode on or off and sets the index up again.
    bool SetCombinations(bool bOn);

    bool IsCustom() const { return !m_FixedSquares.empty(); }
    // The index of a custom type's position over its free men, and back
    // (the fixed men put on their squares); false for a board whose men do
    // not fit the type, or an index that is no placement.
    bool TryCustomIndexOfSquares(const uint8_t* pSquares, uint64_t& index) const;
    bool SquaresOfCustomIndex(uint64_t index, uint8_t* pSquares) const;
    // The squares of a custom type's free men at an index, in the order of
    // its type string, whether or not they make a placement; their number.
    size_t CustomManSquares(uint64_t index, uint8_t* pSquares) const;
    // Puts the fixed men on 64 squares; false where a square is taken.
    bool PlaceFixedPieces(uint8_t* pSquares) const;

    // The path of a data file of the type, "" when there is none to look for
    // (bExtraPath with no PrecalcPath setting).
    std::string GetFileName(TTableFileKind kind, bool bDetails, bool bExtraPath) const;

    // Index of a board of this type; of 64 squares with the kings.  False
    // for men that are not the type's (index 0 is never a position's).
    bool IndexOfBoard(const TChessboard& node, uint64_t& index) const;
    bool TryIndexOfSquares(const uint8_t* pSquares, int whiteKing, int blackKing, uint64_t& index) const;
    // The placement of an index: false for none (men on one square, kings on
    // the same or adjacent squares, an index beyond the count).
    bool PlacementOfIndex(uint64_t index, TTablePlacement& out) const;
    // The same into a board: its squares and kings, then its counters
    // recounted; the board is changed only when the index is a placement.
    bool SetPositionFromIndex(uint64_t index, TChessboard& node) const;

    // Look-ups.  The mate length in plies of the node's position (White to
    // move); TABLE_NO_ANSWER when the table has none or the node's men are
    // not the type's.
    virtual uint16_t IsMateByIndex(const TChessboard& node) const;
    // The same by index; in 2-bit mode the raw two bits.
    uint16_t IsMateByIndexValue(uint64_t index) const;
    // The stored element as it is (no conversion); TABLE_NO_ANSWER beyond
    // the data or when it cannot be read.
    uint32_t GetStoredValue(uint64_t index) const;
    // Stores a value (in moves, or the generator's raw entry).
    void SetMateByIndex(uint64_t index, int16_t value);

    // The details file of a 2-bit generation.
    std::FILE* OpenGenerationFile(const std::string& fileName, uint64_t nBytes);
    bool WritePendingValues(bool bFlushBatch);

    // The table of a node's position type, loaded on first use, with one use
    // held by the handle; an empty handle when the material has no table.
    // Custom types count only while the node's problem is solved to make
    // tables (CustomType.h; bPrecalcMode: the caller says it is), see below.
    static TGlobalRegisterUse GetForPositionType(const TChessboard& node, bool bPrecalcMode = false);
    // At search nodes: a table not loaded yet is loaded only where the
    // node's depth and material make the load pay.  bAllSolutions: the
    // problem is solved for all solutions.
    //
    // A custom type's table holds the mates of the single queen's play with
    // every other man where it stands (the men it fixes never move): a
    // longer mate than the position may have, or none where another man
    // mates.  Its values are no mate lengths of the position, so these two
    // requests give no custom type's table, except while a problem is solved
    // to make tables.
    static TGlobalRegisterUse GetForPositionTypeAtNode(const TChessboard& node, bool bAllSolutions = false,
                                                       bool bPrecalcMode = false);
    // For the tools: the simple type of the node, no shortcut.
    static TGlobalRegisterUse GetForPositionTypeForVerification(const TChessboard& node);
    // For statistics and the look-ups of a recomputation: the simple type.
    static TGlobalRegisterUse GetForPositionTypeForStats(const TChessboard& node);
    // For the window's displayed position and its table commands: its
    // custom type (whose table they show as it stands) whether or not it is
    // the root of a search.
    static TGlobalRegisterUse GetForPositionTypeFromMenu(const TChessboard& node);

    // Loading (TableLoading.cpp): only files that match their check record
    // (TableIntegrity.h) are read.
    bool Load(bool bTools, bool bShortcut);
    bool LoadLz4File(const std::string& fileName);
    bool LoadPackedFile(const std::string& fileName, bool bDisk, bool bNoQuota);
    // Reads exactly that file into memory, as a tool does (its check
    // record is not looked at: the caller checks the values).
    bool LoadFile(const std::string& fileName, TTableFileKind kind);
    // Reads a plain file into memory; false with no change when its size is
    // not the type's, or when the file could not be read whole (then
    // *pShortRead, when given, is set).
    bool LoadPlainFile(const std::string& fileName, bool bTools, bool* pShortRead = nullptr);
    void OfferRecompression(const std::string& fileName, int kind);
    // Writes the simple run-length image of a one-byte table.
    bool PackSimple(const std::string& fileName);
    // Attaches a simple image held in memory as the table's storage, or one
    // written by PackSimple; false for an image that does not fit the type.
    bool AttachSimpleImage(std::unique_ptr<uint8_t[]> image, uint32_t nSize);
    bool LoadSimpleImage(const std::string& fileName);

    // Longest mates (MaxMate.cpp).  The largest stored value in moves (0
    // without a mate) and up to limit indexes holding it, one per placement;
    // with bUseCache the type's ".idx" file answers when it is there, and is
    // written after a scan.
    int16_t FindMaxMate(std::set<uint64_t>& out, size_t limit, bool bUseCache) const;
    int16_t ReadMaxMateCache(std::set<uint64_t>& out) const;
    bool WriteMaxMateCache(int16_t value, const std::set<uint64_t>& indexes) const;
    std::string GetMaxMateCacheFileName() const;

    bool IsLoaded() const { return m_bLoaded != 0; }
    bool HasOpenFile() const { return m_pDiskFile != nullptr; }
    bool HasPackedData() const { return m_nStorage != TTableStorage::Plain; }
    RandomAccessLZWBuffer::CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPacked.get(); }
    // Bytes of memory the data holds.
    uint64_t GetMemoryUsed() const;
    // The plain array or 2-bit array (null in the other modes), with its size.
    uint8_t* PlainData() const { return m_pData.get(); }
    uint64_t PlainDataBytes() const { return m_nDataBytes; }
    // Takes a plain or 2-bit array as the data.
    void AttachPlainData(std::unique_ptr<uint8_t[]> data, uint64_t nBytes);

    // Fields.
    std::string m_sFileName;           // explicit data file, relative to the start folder; "" by type
    std::string m_sType;               // the type string
    uint64_t m_nTypeNumber = 0;
    uint8_t m_abPawnPlace[8] = {};     // per letter: 1 for P or p
    uint64_t m_anPlaceWeight[8] = {};  // letters, then the black king, then the white king
    uint64_t m_nElementCount = 0;
    uint8_t m_bLoaded = 0;
    uint8_t m_bHasPawns = 0;
    uint8_t m_bPawnsOn48 = 1;
    uint8_t m_bWildcards = 0;
    uint8_t m_bCombinations = 0;
    std::vector<std::unique_ptr<CMappingCombinationIndexIntoSetBase>> m_vRunMapping;
    std::vector<uint8_t> m_vRunLength;
    std::vector<uint64_t> m_vRunRadix;
    std::FILE* m_pDiskFile = nullptr;  // disk mode: values read from the file
    uint8_t m_bGenerating = 0;
    uint8_t m_b2Bit = 0;               // m_pData holds 2 bits per index (generation)
    // A 2-bit table loaded for look-ups: the lengths of its mates are read
    // from its details file (m_pGenFile), its bits only say where they are.
    uint8_t m_bTwoBitLengths = 0;
    std::FILE* m_pGenFile = nullptr;   // details file of a 2-bit generation
    platform::TCriticalSection m_csPending{2000};
    std::vector<uint64_t> m_vPendingIndex;
    std::vector<uint16_t> m_vPendingValue;
    std::vector<uint64_t> m_vFlushIndex;
    std::vector<uint16_t> m_vFlushValue;
    platform::TCriticalSection m_csFlush;
    uint64_t m_nGenFilePos = 0;
    uint8_t m_nElementSize = 1;
    TTableStorage m_nStorage = TTableStorage::Plain;
    uint32_t m_nSimpleSize = 0;
    std::unique_ptr<RandomAccessLZWBuffer::CRandomAccessPackedBufferBase> m_pPacked;
    uint8_t m_bFreePawns = 1;          // custom types: black pawns written without ranges
    // Custom types: a table of the game in which Black may pass (a board of
    // one-colour play).  Its values hold for no board on which Black may not,
    // nor the other way round: its files lie apart and its check record says
    // so.
    uint8_t m_bBlackPasses = 0;
    std::set<uint8_t> m_FixedSquares;  // custom types: the fixed squares; empty for the others
    uint8_t m_aSquareNumber[64] = {};  // custom types: number of each free square, 255 a fixed one

private:
    // A place of a custom type's index: the man's code, the top square of a
    // ranged black pawn (-1 for none) and the radix.
    struct TCustomPlace {
        uint8_t m_code;
        int8_t m_top;
        uint64_t m_radix;
    };
    void SetUpCustom();
    std::vector<TCustomPlace> m_vCustomPlaces;
    std::vector<std::pair<uint8_t, uint8_t>> m_vFixedMen; // square, code

    bool LoadPlain(const std::string& fileName, bool bNoPlainInMemory, bool bTools);
    bool LoadTwoBitFile(const std::string& fileName);
    uint32_t TwoBitStoredValue(uint64_t index, uint8_t bits) const;
    bool LoadUnpackedLzw(const std::string& extraName, const std::string& name, const std::string& plainName,
                         bool bNoPlainInMemory, bool bTools);
    // Reads a plain table's flags byte: combination mode and element width.
    bool TakePlainHeader(const std::string& fileName);
    void OfferToSaveUnpacked(const uint8_t* pTable, uint64_t nBytes, const std::string& plainName);
    // Letters of the type with their piece codes, and per code the first
    // letter place holding it (-1 for none).
    void SetUpLetters();
    uint64_t IndexOfPlaces(uint8_t* places, int whiteKing, int blackKing) const;
    uint32_t SimpleImageValue(uint64_t index) const;
    uint16_t PliesOfStored(uint32_t stored) const;

    std::unique_ptr<uint8_t[]> m_pData; // plain array, 2-bit array or simple image
    uint64_t m_nDataBytes = 0;
    uint8_t m_nLetters = 0;
    uint8_t m_aCode[8] = {};            // piece code of each letter
    int8_t m_aFirstPlaceOfCode[256];    // the first letter place of a piece code
};

// The packed copies' names: ".packed.lzw" or ".packed.lz4" appended (a name
// holding ".LZ4" is first cut at its first "."); false for such a name
// without a ".".
bool MakePackedFileName(const std::string& name, bool bLzw, std::string& out);
// Writes an image as one LZ4e container; a short write leaves no file.
bool WritePackedImage(const uint8_t* pImage, size_t nSize, const std::string& fileName);
// Packs `count` elements of an open table file (two bytes each when flags
// say so) into an LZ4e bucket file: a 32-byte header (magic "LZ4e"), the
// offset of each 16 MiB bucket, then the buckets, each compressed alone.
// A one-line log beside it tells the progress.  False, and no file, on any
// failed read, compression or write.
bool PackFileToLz4eBuckets(const std::string& packedName, std::FILE* source, uint64_t count, uint16_t flags);

// Queues a value for the details file of a 2-bit generation; false when a
// write failed.
bool SetBitData(TGlobalRegister& reg, uint64_t index, uint16_t value);

// The lock for the 2-bit arrays of generations (bits of one byte belong to
// four positions that several workers set).
platform::TCriticalSection& TwoBitWriteLock();
