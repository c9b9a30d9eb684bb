#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "endgame/PrecalcProgress.h"

class TChessboard;

// The precalculation of tables: a type's table generated level by level
// into the data folder's "Precalc" folder, saved after every level so that
// a stopped run resumes from its last saved level, and finished with its
// copies (".lz4" below six men, ".packed.lzw" from five men on).
//
// Files of a type (A is "<type>.precalc"): A + ".level" (the last saved
// level with the working buffer: byte mode the entries, bit-data mode the
// 2-bit array; replaced whole at each save), A + ".details" (bit-data mode:
// the mate lengths as they are found), A + ".iter" (the last saved level,
// u32 little-endian), A + ".SAVE_PENDING" (exists while a level is saved; one
// left by a run that died stops every later run of the type until it is
// removed by hand), A + ".BIT_DATA" (the
// last 2-bit array of a finished bit-data run).  A itself and its copies are
// written only when the table is finished, each under a temporary name,
// with its check record, then renamed into place (TableIntegrity.h): a table
// under its final name is always whole.  Generators of one folder run one
// at a time (its lock file "precalc.lock").

// How a run answers its questions.  The window shows them (bAsk); a headless
// run takes the answers given.
struct TPrecalcAnswers {
    bool m_bAsk = false;
    // Options that slow the generation down (packed random access, disk
    // access): the message box answer, IDCANCEL switching them off for the run.
    int m_nSlowOptions = 2;
    // "File already exists and contains up to #n": IDYES continue after the
    // saved level, IDNO repeat it, IDCANCEL stop.
    int m_nResume = 6;
    // After a failed level: remove the partly generated files (IDYES).
    int m_nRemovePartial = 7;
    // "Should short analysis for unblocked black pawns be used?": IDYES
    // writes free black pawns with their ranges.
    int m_nPawnRanges = 7;
};

// The storage of a run: chosen by the type (bit-data mode from six men on
// and for "PPp"), or forced.
enum class TGenerationMode : uint8_t { Auto, Byte, BitData };

struct TPrecalculateRun {
    std::vector<std::string> m_types; // as the user wrote them ("Qr", "KRk")
    unsigned m_nThreads = 0;          // 0: one per logical processor
    // 0 run, 1 or 2 pause, 3 stop (the problem's solving command).
    std::atomic<uint8_t>* m_pCommand = nullptr;
    // One line per step: a level done, a table finished.
    std::function<void(const std::string& line)> m_progress;
    // Where the running level stands, at most once a second.
    TPrecalcProgressReport m_tick;
    // A custom type's filling: the plies of each level as it starts
    // searching (the problem's ply counts while the run lasts).
    std::function<void(uint16_t plies)> m_levelPlies;
    // Called after each saved level with the type and the level.
    std::function<void(const std::string& letters, uint16_t level)> m_levelSaved;
    TPrecalcAnswers m_answers;
    TGenerationMode m_mode = TGenerationMode::Auto;
};

// The custom type of a board (men fixed on their squares) for the
// window's command on the displayed position: its table filled level by
// level.  1 done, 0 failed, -1 refused or stopped.
int8_t PrecalculateCustomType(const TChessboard& start, const TPrecalculateRun& run, std::string& error);

// Generates the tables of the given types with the tables of the smaller
// types they need that the folder does not hold yet.  A type asked for whose
// table is finished is made again; a run left unfinished is resumed.  Returns "" or the
// reason the run failed ("Cancelled" when stopped).
std::string RunPrecalculation(const TPrecalculateRun& run);

// The types of a list written "Q,R,Qr" or "Q R Qr".
std::vector<std::string> SplitTypeList(const std::string& text);
