#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Whole-file reads and writes of the table tools, every byte checked.

// Exactly n bytes from the start of the file (bWhole: and nothing after).
bool ReadFileBytes(const std::string& name, uint8_t* p, uint64_t n, bool bWhole);
// Exactly n bytes from the stream where it stands; false on a short read.
bool ReadStreamBytes(std::FILE* f, uint8_t* p, uint64_t n);
// For tests: the reads above stop after this many bytes (0: no limit), as
// a file cut short under its reader, or a failing disk, leaves them.
void SetTableReadLimitForTests(uint64_t nBytes);
// The file of n bytes, written in pieces of at most 128 MiB through the safe
// writer: it takes the name only once complete, and a symbolic link at the
// name is refused.  pShortWrite, when given, tells whether the bytes failed
// to go out (rather than the file failing to be made or put in place).
bool WriteFileBytes(const std::string& name, const uint8_t* p, uint64_t n, bool* pShortWrite = nullptr);
// rename(), tried again after 0, 100 and 200 ms.
bool RenameWithRetry(const std::string& from, const std::string& to);
