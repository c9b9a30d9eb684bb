#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/node/Move.h"
#include "registers/ChessboardId.h"

class TChessboardRegister;
struct TSolvedProblemRecord;

// The solved-problems files of a root position live in the solved-problems
// folder ("SolvedProblemsDB" under the working folder, or under the data
// folder the program was given), named after the root's id text and the
// letter case of that text (so that ids differing only in case never share a
// file on a file system that ignores case): "<id>.<case>.cspdb" holds the
// analysed positions, 76 bytes a record; "<id>.<case>.cpdb" the root's own
// record and its solution moves.
std::string GetSolvedProblemsDBFileName(const TChessboardId& id);
std::string GetSolvedProblemsDBFileName2(const TChessboardId& id);

// The solved-problems folder; set once at the start, before any register
// takes its file names.
void SetSolvedProblemsFolder(const std::filesystem::path& folder);
std::filesystem::path GetSolvedProblemsFolder();

// A register file holds at most this many records (just under 1 MiB).
constexpr uint32_t MAX_SOLVED_PROBLEMS_RECORDS = 13797;
constexpr size_t SOLVED_PROBLEMS_RECORD_SIZE = 76;

// Writes the register file and its check record; the caller holds the
// register lock.  The old file stays under the same name with ".BAK"
// appended.  False when the register keeps no files, the file cannot be
// written (why, the first time, into *pNotice, for the caller to show once
// it holds the lock no more), or the file is full (it then holds the first
// records in depth and position order).
bool WriteSolvedProblemsRegisterFile(const TChessboardRegister& reg, std::string* pNotice);

// The root record's file: the 48-byte record, then the all-solutions list
// (four bytes a move), little-endian.  The writer keeps the old file as
// ".BAK" and puts the new one in place only once complete; false when the
// register keeps no files or the file cannot be written (the old file is
// then in place as it was).
std::string SolvedProblemFileBytes(const TSolvedProblemRecord& record, const std::vector<TMove>& moves);
bool WriteSolvedProblemFile(const TChessboardRegister& reg);

// Whether a half of the root record answers a request for `plies` (read as
// a signed number: negative asks for any stored half): the all-solutions
// half for the same plies; the single-solution half without a key for at most
// its plies, with a key for at least its plies.
bool AllSolutionsAnswer(const TSolvedProblemRecord& record, uint16_t plies);
bool SingleSolutionAnswers(const TSolvedProblemRecord& record, uint16_t plies);

// Base-32 text ("0"-"9", "a"-"v") of count bits, five a digit, bit k being bit
// k % 8 of byte k / 8; bits past the array count as 0.
std::string ToAlphanum5(std::span<const uint8_t> bits, uint16_t count);
// The letter case of a text as a base-32 code (1 bit per ASCII letter, 1 for
// upper case), so that texts differing only in case get different file names.
std::string MakeRegisterFileName(std::string_view text);
