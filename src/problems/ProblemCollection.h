#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CriticalSection.h"
#include "problems/ProblemParser.h"
#include "problems/Variant.h"

class TChessProblem;

// The text a file's problems were read from, kept for those of them that are
// still kept as text: the file's bytes ("\r\n" already "\n"), how its free
// text is encoded, its "//!default" lines, its name for messages, and the
// language its tags and main variants were brought into as it was read (the
// language and the number of language switches made before).
struct TProblemSource {
    std::string m_sText;
    bool m_bUtf8 = true;
    TDefaultOptions m_Defaults;
    std::string m_sName;
    uint8_t m_byLanguage = 1;
    uint32_t m_nLanguageSwitches = 0;
};

// A problem the reader refused, as the collection keeps it: its text as the
// file gave it (UTF-8) and why it was refused ("reason\nwhen loading file
// F").  It is made a problem on first use, like a problem kept as text.
struct TRefusedProblemText {
    std::string m_sText;
    std::string m_sRefusal;
};

// The problem numbered nNumber that holds a refused text: written back
// unchanged on a save, refused again when it is solved.
std::unique_ptr<TChessProblem> MakeRefusedProblem(const TRefusedProblemText& refused, uint32_t nNumber);

// One entry of a collection.  A problem read from a file is kept as the
// place of its text until it is first used, and then made whole from that
// text as the reader made it when it read the file (with the language
// switches made since): a collection of a million problems costs little
// more than its file.  The entry owns the problem it made or was given; a
// default entry is a null entry, which every operation skips.  Making is
// guarded, so that threads may use one entry at once.
class TCollectedProblem {
public:
    TCollectedProblem() = default;
    // Takes ownership.
    explicit TCollectedProblem(TChessProblem* pProblem) : m_pProblem(pProblem) {}
    // The problem of number nNumber whose text begins at nOffset of the source.
    TCollectedProblem(std::shared_ptr<const TProblemSource> pSource, uint32_t nOffset, uint32_t nNumber, bool bHasTags)
        : m_pSource(std::move(pSource)), m_nOffset(nOffset), m_nNumber(nNumber), m_bHasTags(bHasTags)
    {
    }
    // The refused problem of number nNumber.
    TCollectedProblem(TRefusedProblemText refused, uint32_t nNumber)
        : m_pRefused(std::make_unique<const TRefusedProblemText>(std::move(refused))), m_nNumber(nNumber)
    {
    }
    TCollectedProblem(TCollectedProblem&& other) noexcept;
    TCollectedProblem& operator=(TCollectedProblem&& other) noexcept;
    TCollectedProblem(const TCollectedProblem&) = delete;
    TCollectedProblem& operator=(const TCollectedProblem&) = delete;
    ~TCollectedProblem();

    // The problem, made whole on first use; null for a null entry.
    TChessProblem* get() const;
    TChessProblem* operator->() const { return get(); }
    TChessProblem& operator*() const { return *get(); }
    // The problem when it is made whole already, else null: a problem still
    // kept as text is neither solved nor edited.
    TChessProblem* IfMade() const { return m_pProblem.load(std::memory_order_acquire); }
    // The problem as it stands without making it whole: the problem itself
    // when it is made, else the problem read from its text into `scratch`,
    // which the caller drops when done.  For the passes over a whole
    // collection (a list, a search, a save) that would otherwise make every
    // problem.  Null for a null entry.
    TChessProblem* Look(std::unique_ptr<TChessProblem>& scratch) const;
    // Whether the problem may have tags: it has some, or it is kept as text
    // and its text had some.
    bool MayHaveTags() const;
    // Makes the problem whole and hands it over; the entry becomes a null entry.
    TChessProblem* release();
    // Gives the problem another number, without making it whole.
    void Renumber(uint32_t nNumber);

    explicit operator bool() const { return IfMade() != nullptr || m_pSource != nullptr || m_pRefused != nullptr; }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }

private:
    mutable std::atomic<TChessProblem*> m_pProblem{nullptr};
    std::shared_ptr<const TProblemSource> m_pSource;
    uint32_t m_nOffset = 0;
    std::unique_ptr<const TRefusedProblemText> m_pRefused;
    // Atomic: an entry may be looked at on one thread while renumbered on another.
    std::atomic<uint32_t> m_nNumber{0};
    bool m_bHasTags = false;
};

// The problems of one problem file by number, owned (a null entry is
// skipped by every operation; a problem may be kept as text until first
// used), and the watch of that file.  The window keeps
// the real watcher; the collection says whether it should act
// (m_bWatching) and the last-write time against which a change is judged.
class TProblemCollection {
public:
    std::map<uint32_t, TCollectedProblem> m_Collection;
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
    // Stores an entry under the number, deleting what was stored there before.
    void Insert(uint32_t nNumber, TCollectedProblem entry);
    // The problem of that number, made whole when it was kept as text; null
    // when there is none.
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
// problem's number; among equal placements the highest number wins.  (A
// number, not the problem: the index is built without making the problems
// kept as text.)
std::unordered_map<std::string, uint32_t> BuildFenIndex();

// Brings the problem's theme-term tags into the language (0 Polish,
// 1 English, 2 Ukrainian), in the problem, in GlobalTagSet and, when given,
// in the window's snapshot of the problem.
void TranslateProblemTags(TChessProblem& problem, uint8_t byLanguage, std::set<std::string>* pSnapshotTags = nullptr);

// The same for a problem read again from the text it was kept as: its tags
// were counted in GlobalTagSet when its file was read, which is left alone.
void TranslateKeptProblemTags(TChessProblem& problem, uint8_t byLanguage);

// Stores the main variant under the main-variant name of the language.
void TranslateMainVariantName(std::map<std::string, TVariant>& variants, uint8_t byLanguage);

// The language command over a collection: `translate` brings each problem
// made whole into the language now; those still kept as text take it when
// they are made or looked at.  No problem is made meanwhile, so none is
// brought into the language twice or missed.
void SwitchCollectionLanguage(TProblemCollection& collection, uint8_t byLanguage,
                              const std::function<void(uint32_t nNumber, TChessProblem& problem)>& translate);
// How many language switches were made: a file read now records it, and
// its problems take the later ones.
uint32_t LanguageSwitchCount();
// The languages switched to after the first `nSince` switches, in order.
std::vector<uint8_t> LanguageSwitchesSince(uint32_t nSince);
