#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The program's settings, kept in options.ini, section "chess", in the program
// directory.  Every key has a process-wide setting of the same name.  Solving
// threads read them while the options dialog may change them, so they are
// atomics; relaxed loads are enough (each is a value of its own).  Defaults
// hold until ReadOptions runs.

constexpr const char* OptionsSection = "chess";

extern std::atomic<int32_t> LanguageId; // 0 Polish, 2 Ukrainian, any other English
extern std::atomic<bool> QuickMode;
extern std::atomic<bool> WarningOnLichessDataRepetition;
extern std::atomic<uint16_t> SchedulerLevels; // the file's value plus 1
extern std::atomic<bool> CheckTempRegCoherency;
extern std::atomic<bool> CustomScheduler;
extern std::atomic<bool> SchedulerThreadPool;
extern std::atomic<int16_t> ObserverLevels;
extern std::atomic<int16_t> LichessLevels;
extern std::atomic<uint8_t> WarnAboutSecondInstanceOfProgram;
extern std::atomic<bool> PromptHeuristics;
extern std::atomic<uint8_t> MaxMemRatioForTempReg; // percent of physical memory
extern std::atomic<bool> ClearRegisterOnStartSolving;
extern std::atomic<uint8_t> MaxMemRatioForPrecalculatedData; // percent of physical memory
extern std::atomic<bool> LetAnalyzeTheSameMoveInTwoThreads;
extern std::atomic<bool> CommentCompatibilityMode;
extern std::atomic<bool> ShowMainVariant;
extern std::atomic<uint8_t> UseMainVariantAsSortIndications; // 0 to 2
extern std::atomic<bool> LogMoves;
extern std::atomic<bool> RegisterInfoLog;
extern std::atomic<bool> TryRelaxSpecialHeuristicsLog;
extern std::atomic<uint8_t> MinimizeToTray;
extern std::atomic<uint8_t> AskForGlobalRegisterRecompression; // never above UseDataPackedForRandomAccess
extern std::atomic<uint8_t> UseDataPackedForRandomAccess;
extern std::atomic<bool> GlobalRegisterForceDiskAccess;
// Set only by ReadOptions at start-up, before any other thread runs.
extern std::string PrecalcPath;
// Base addresses of the databases a description's keys name ("Y123"), and
// of the window's position searches in them.
extern std::string YacpdbAddress;
extern std::string PdbAddress;
extern std::string MesonAddress;
extern std::string AlbrechtAddress;
extern std::string GameknotAddress;
extern std::string ChessStarAddress;
// The https address of the program's message file; none: no messages.
extern std::string ServerMessagesAddress;
// The product's web site and the maker's e-mail address, shown in the about
// window; none: left out.
extern std::string WebSiteAddress;
extern std::string ContactAddress;
// The web address of the Frequently Asked Questions page; none: the Help
// menu's command opens nothing.
extern std::string FaqPageAddress;
extern std::atomic<bool> AskIfSaveAfterDecompressAllToMem;
extern std::atomic<uint8_t> MultithreadingLevels;
extern std::atomic<bool> LogToFileTmpRegLoad;
extern std::atomic<bool> CustomizedVersion;
extern std::atomic<bool> EnableManualEngineControl;
extern std::atomic<bool> ScalingWarningDismissed;
extern std::atomic<uint8_t> UsePredefinedIndications; // 0 to 2
extern std::atomic<int32_t> AutoSaveMinutes;
extern std::atomic<int32_t> AutoSaveMB;
// Read and written only by the handling of the server's messages.
extern std::atomic<uint32_t> LastProcessedMsgId;

// Derived from the physical memory when the ratios are read.
extern std::atomic<uint32_t> TempRegMemoryLimitMB;
extern std::atomic<uint32_t> SchedulerMemoryLimitMB;
extern std::atomic<uint64_t> PrecalcMemoryLimitBytes;
// The memory the precalculated tables may take during the solve in
// progress, in bytes: each solve sets it from its problem at the start (a
// problem may forbid the tables or name its own amount).  Negative until a
// solve or a tool run sets it; PrecalcMemoryLimitBytes holds then.
extern std::atomic<int64_t> g_nPrecalcMemoryBudget;

// 64-bit unsigned arithmetic; every division drops its remainder.
uint32_t ComputeTempRegMemoryLimitMB(uint64_t totalPhysicalBytes, uint8_t ratio);
uint32_t ComputeSchedulerMemoryLimitMB(uint64_t totalPhysicalBytes);
uint64_t ComputePrecalcMemoryLimitBytes(uint64_t totalPhysicalBytes, uint8_t ratio);

// The program directory's options.ini; fills the program directory with the
// current directory when nothing set it yet.
std::filesystem::path GetOptionsFilePath();

// Reads every setting (a missing file, section or key gives the default; a
// number too wide for its setting keeps its low bits) and derives the memory
// limits.  A value without any digit reads as 0, as the profile functions
// read it (the options dialog is where ranges are checked); the names of
// such keys are returned.
std::vector<std::string> ReadOptions();
std::vector<std::string> ReadOptions(const std::filesystem::path& file, uint64_t totalPhysicalBytes);

// Writes the 25 settings of the options dialog in one replacement of the file,
// keeping every other line.  On failure the user is told and false returned.
bool WriteOptions();
bool WriteOptions(const std::filesystem::path& file);
