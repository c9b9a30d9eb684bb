#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

struct TTablebaseAnswer;
class TChessboardId;

// Every answer of the online tablebase is appended to a cache file of the
// problem, so that a position is asked for once per problem and the answers
// outlive the run.  The file lies in the folder "SavedTmpSyzygyData" of the
// current folder (which the program does not make), named after the
// problem's start position; it holds one record an answer, no header
// (integers little-endian):
//   key length L (1 byte), move count n (1 byte), the key (L bytes), result
//   (i8), distance to mate (i16), distance to zeroing (u8), move count (i16),
//   then n moves of 8 bytes: from, to, promotion kind, a reserved byte,
//   result (i8), distance to mate (i16), distance to zeroing (u8).
// Files are only ever appended to.

// "SavedTmpSyzygyData/<id>.<case>.lichess".
std::filesystem::path GetLichessCachePath(const TChessboardId& id);

// A second running instance of the program reads the cache files but never
// writes them.
void SetTablebaseCacheFilesReadOnly(bool bReadOnly);

// Appends the answer to the cache file of the problem whose start position
// has these squares; false in a second instance or when the file cannot be
// written (said once a path).
bool WriteLichessCacheFile(const std::string& key, const TTablebaseAnswer& answer, const uint8_t* pStartSquares);

// Merges the cache file of the problem whose start position has these
// squares into the cache.  False for a missing file (without a word) and for
// a damaged one: an invalid or cut record stops the merge with a message, the
// records before it staying merged.  With bValidate every key must be a
// position and every value within its range, and a record whose answer does
// not hold for its position (CheckTablebaseAnswer) is left out and logged.
bool ReadLichessCacheFile(const uint8_t* pStartSquares, bool bValidate);

// Makes the cache that of the problem with this start position when it is
// another problem's: emptied, then filled from the problem's file.
void UseTablebaseCacheOfProblem(const uint8_t* pStartSquares);
