#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/CriticalSection.h"
#include "problems/Variant.h"

class TChessProblem;

// The problems of one problem file by number, owned (a null entry is
// skipped by every operation), and the watch of that file.  The window keeps
// the real watcher; the collection says whether it should act
// (m_bWatching) and the last-write time against which a change is judged.
class TProblemCollection {
public:
    std::map<uint32_t, TChessProblem*> m_Collection;
    std::string m_sPath;
    uint64_t m_nLastWriteTime = 0; // when the watch was opened; 0 when the file did not open
    std::string m_sFolder;         // m_sPath up to its last slash or backslash, or "."
    std::string m_sFileName;       // m_sPath after that character
    bool m_bWatching = false;      // the folder is watched for changes of the file
    // The comments in front of the file's first problem, as UTF-8 text with
    // line feeds: written back at the head on a save.
    std::string m_sHeadComments;
    // The file's "//!default" lines, one a line.  Their effect is written on
    // each problem read whole; they are written back only for the problems
    // the reader refused, whose texts read as they did only with them.
    std::string m_sDefaultClauses;

    TProblemCollection() = default;
    TProblemCollection(const TProblemCollection&) = delete;
    TProblemCollection& operator=(const TProblemCollection&) = delete;
    // Closes the watch and deletes every problem.
    ~TProblemCollection();

    // A collection that takes over the source's problems and watch; the
    // source is left empty and unwatched.
    static TProblemCollection TakeFrom(TProblemCollection& source);
    TProblemCollection(TProblemCollection&& source) noexcept;

    // Moves the source into the program's collection, whose problems are
    // deleted first; returns the program's collection.
    static TProblemCollection& Replace(TProblemCollection& source);

    // Deletes every problem and empties the map; the head comments go too.
    void Clear();
    // Stores the problem under its number, deleting a problem stored there
    // before.  Takes ownership.
    void Insert(TChessProblem* pProblem);
    TChessProblem* Find(uint32_t nNumber) const;
};

// The watch of a collection's file.
struct TProblemFileWatch {
    // Records the file's last-write time (0 when it cannot be read), its
    // folder and name, and starts watching.  Never fails.
    static void Open(TProblemCollection& collection);
    static void Close(TProblemCollection& collection);
    // The file's present last-write time differs from the one recorded.
    static bool HasChanged(const TProblemCollection& collection);
};

// The collection of the open problem file, destroyed at program exit.
TProblemCollection& GetProgramCollection();
// Held while problems are put into or taken out of the program's collection.
platform::TCriticalSection& GetCollectionLock();

// Closes the watch of the program's collection, sets its path and opens it.
void WatchProblemFile(const std::string& sPath);

// Every tag of every problem of the program's collection; the window's tag
// list shows it.  Guarded by its own mutex.
class TGlobalTagSet {
public:
    void Insert(const std::string& sTag);
    void Erase(const std::string& sTag);
    void Clear();
    bool Contains(const std::string& sTag) const;
    std::set<std::string> Snapshot() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_Tags;
};
extern TGlobalTagSet GlobalTagSet;

// Empties GlobalTagSet and fills it from the program's collection.
void RebuildGlobalTagSet();

// The first problem other than nNumber, in number order, of the program's
// collection with the same start squares: "N. #m description"; empty when
// there is none.
std::string FindDuplicatePosition(uint32_t nNumber);

// FEN placement of every start node of the program's collection -> the
// problem; among equal placements the highest number wins.
std::unordered_map<std::string, TChessProblem*> BuildFenIndex();

// Brings the problem's theme-term tags into the language (0 Polish,
// 1 English, 2 Ukrainian), in the problem, in GlobalTagSet and, when given,
// in the window's snapshot of the problem.
void TranslateProblemTags(TChessProblem& problem, uint8_t byLanguage, std::set<std::string>* pSnapshotTags = nullptr);

// Stores the main variant under the main-variant name of the language.
void TranslateMainVariantName(std::map<std::string, TVariant>& variants, uint8_t byLanguage);
