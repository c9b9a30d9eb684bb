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
// problem's start position; it holds records, no header (integers
// little-endian):
//   key length L (1 byte), move count n (1 byte), the key (L bytes), result
//   (i8), distance to mate (i16), distance to zeroing (u8), move count (i16),
//   then n moves of 8 bytes: from, to, promotion kind, a reserved byte,
//   result (i8), distance to mate (i16), distance to zeroing (u8).
// A record whose key is "@" and an address, without moves, names the service
// that gave the answers after it; each answer is written after the record of
// its service, and only the answers of the service asked now are read, so
// that what one service said is never taken for another's (nor for an answer
// when none is asked).  Answers before any such record are of no known
// service and are not read.  Files are appended to; a read that drops a
// record whose answer cannot be true writes the file anew without it.

// "SavedTmpSyzygyData/<id>.<case>.lichess".
std::filesystem::path GetLichessCachePath(const TChessboardId& id);

// A second running instance of the program reads the cache files but never
// writes them.
void SetTablebaseCacheFilesReadOnly(bool bReadOnly);

// Appends the answer of the service at the address to the cache file of the
// problem whose start position has these squares; false in a second instance,
// for an address too long for the file, or when the file cannot be written
// (said once a path).
bool WriteLichessCacheFile(const std::string& address, const std::string& key, const TTablebaseAnswer& answer,
                           const uint8_t* pStartSquares);

// Merges the answers of the service asked now (GetTablebaseAddress) in the
// cache file of the problem whose start position has these squares into the
// cache.  False when no service is asked, for a missing file (without a word)
// and for a damaged one: an invalid or cut record stops the merge with a
// message, the records before it staying merged.  With bValidate every key
// must be a position and every value within its range, and a record whose
// answer does not hold for its position (CheckTablebaseAnswer) is left out,
// logged and dropped from the file.
bool ReadLichessCacheFile(const uint8_t* pStartSquares, bool bValidate);
