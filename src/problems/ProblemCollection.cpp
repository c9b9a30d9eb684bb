#include "problems/ProblemCollection.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemFile.h"
#include "problems/ThemeTerms.h"
#include "problems/VariantLines.h"
#include "settings/LangText.h"

namespace {

uint64_t ReadLastWriteTime(const std::string& sPath)
{
    std::error_code ec;
    const std::filesystem::path path(sPath);
    if (!std::filesystem::is_regular_file(path, ec))
        return 0;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return 0;
    return static_cast<uint64_t>(time.time_since_epoch().count());
}

// Held while a problem kept as text is made whole, and while the language
// command brings the problems made whole into a language: a problem is
// made once, and made either before a switch (the command translates it)
// or after it (it takes the switch as it is made).
std::recursive_mutex& MakingMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Every language the language command switched to, in order; under MakingMutex.
std::vector<uint8_t>& LanguageSwitches()
{
    static std::vector<uint8_t> switches;
    return switches;
}

} // namespace

std::unique_ptr<TChessProblem> MakeRefusedProblem(const TRefusedProblemText& refused, uint32_t nNumber)
{
    auto pProblem = std::make_unique<TChessProblem>();
    pProblem->m_sRefusedText = refused.m_sText;
    pProblem->m_sRefusal = refused.m_sRefusal;
    pProblem->m_nNumber = nNumber;
    return pProblem;
}

TCollectedProblem::TCollectedProblem(TCollectedProblem&& other) noexcept
    : m_pProblem(other.m_pProblem.exchange(nullptr)),
      m_pSource(std::move(other.m_pSource)),
      m_nOffset(other.m_nOffset),
      m_pRefused(std::move(other.m_pRefused)),
      m_nNumber(other.m_nNumber.load()),
      m_bHasTags(other.m_bHasTags)
{
}

TCollectedProblem& TCollectedProblem::operator=(TCollectedProblem&& other) noexcept
{
    if (this != &other) {
        delete m_pProblem.exchange(other.m_pProblem.exchange(nullptr));
        m_pSource = std::move(other.m_pSource);
        m_nOffset = other.m_nOffset;
        m_pRefused = std::move(other.m_pRefused);
        m_nNumber.store(other.m_nNumber.load());
        m_bHasTags = other.m_bHasTags;
    }
    return *this;
}

TCollectedProblem::~TCollectedProblem()
{
    delete m_pProblem.load();
}

TChessProblem* TCollectedProblem::get() const
{
    if (TChessProblem* pProblem = m_pProblem.load(std::memory_order_acquire))
        return pProblem;
    if (!m_pSource && !m_pRefused)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(MakingMutex());
    if (TChessProblem* pProblem = m_pProblem.load(std::memory_order_acquire))
        return pProblem;
    TChessProblem* pMade = (m_pRefused ? MakeRefusedProblem(*m_pRefused, m_nNumber.load())
                                       : ReadKeptProblem(*m_pSource, m_nOffset, m_nNumber.load()))
                               .release();
    m_pProblem.store(pMade, std::memory_order_release);
    return pMade;
}

TChessProblem* TCollectedProblem::Look(std::unique_ptr<TChessProblem>& scratch) const
{
    if (TChessProblem* pProblem = IfMade())
        return pProblem;
    if (!m_pSource && !m_pRefused)
        return nullptr;
    scratch = m_pRefused ? MakeRefusedProblem(*m_pRefused, m_nNumber.load())
                         : ReadKeptProblem(*m_pSource, m_nOffset, m_nNumber.load());
    return scratch.get();
}

bool TCollectedProblem::MayHaveTags() const
{
    if (const TChessProblem* pProblem = IfMade())
        return !pProblem->m_Tags.empty();
    return m_pSource && m_bHasTags;
}

TChessProblem* TCollectedProblem::release()
{
    TChessProblem* pProblem = get();
    m_pProblem.store(nullptr);
    m_pSource.reset();
    m_pRefused.reset();
    return pProblem;
}

void TCollectedProblem::Renumber(uint32_t nNumber)
{
    std::lock_guard<std::recursive_mutex> lock(MakingMutex());
    m_nNumber.store(nNumber);
    if (TChessProblem* pProblem = IfMade())
        pProblem->m_nNumber = nNumber;
}

TProblemCollection::~TProblemCollection()
{
    TProblemFileWatch::Close(*this);
    Clear();
}

TProblemCollection::TProblemCollection(TProblemCollection&& source) noexcept
    : m_Collection(std::move(source.m_Collection)),
      m_sPath(std::move(source.m_sPath)),
      m_nLastWriteTime(source.m_nLastWriteTime),
      m_sFolder(std::move(source.m_sFolder)),
      m_sFileName(std::move(source.m_sFileName)),
      m_bWatching(source.m_bWatching),
      m_sHeadComments(std::move(source.m_sHeadComments)),
      m_sDefaultClauses(std::move(source.m_sDefaultClauses))
{
    source.m_Collection.clear();
    source.m_sHeadComments.clear();
    source.m_sDefaultClauses.clear();
    source.m_sPath.clear();
    source.m_sFolder.clear();
    source.m_sFileName.clear();
    source.m_bWatching = false;
}

TProblemCollection TProblemCollection::TakeFrom(TProblemCollection& source)
{
    return TProblemCollection(std::move(source));
}

TProblemCollection& TProblemCollection::Replace(TProblemCollection& source)
{
    TProblemCollection& program = GetProgramCollection();
    if (&program == &source)
        return program;
    TProblemFileWatch::Close(program);
    program.Clear();
    program.m_Collection = std::move(source.m_Collection);
    source.m_Collection.clear();
    program.m_sPath = std::move(source.m_sPath);
    program.m_sFolder = std::move(source.m_sFolder);
    program.m_sFileName = std::move(source.m_sFileName);
    program.m_nLastWriteTime = source.m_nLastWriteTime;
    program.m_bWatching = source.m_bWatching;
    source.m_bWatching = false;
    program.m_sHeadComments = std::move(source.m_sHeadComments);
    source.m_sHeadComments.clear();
    program.m_sDefaultClauses = std::move(source.m_sDefaultClauses);
    source.m_sDefaultClauses.clear();
    return program;
}

void TProblemCollection::Clear()
{
    m_Collection.clear();
    m_sHeadComments.clear();
    m_sDefaultClauses.clear();
}

void TProblemCollection::Insert(TChessProblem* pProblem)
{
    TCollectedProblem& entry = m_Collection[pProblem->GetNumber()];
    if (entry.IfMade() != pProblem)
        entry = TCollectedProblem(pProblem);
}

void TProblemCollection::Insert(uint32_t nNumber, TCollectedProblem entry)
{
    m_Collection.insert_or_assign(nNumber, std::move(entry));
}

TChessProblem* TProblemCollection::Find(uint32_t nNumber) const
{
    auto it = m_Collection.find(nNumber);
    return it == m_Collection.end() ? nullptr : it->second.get();
}

void TProblemFileWatch::Open(TProblemCollection& collection)
{
    collection.m_nLastWriteTime = ReadLastWriteTime(collection.m_sPath);
    const std::string& sPath = collection.m_sPath;
    const size_t slash = sPath.find_last_of("/\\");
    if (slash == std::string::npos) {
        collection.m_sFolder.assign(1, '.');
        collection.m_sFileName = sPath;
    } else {
        collection.m_sFolder = sPath.substr(0, slash);
        collection.m_sFileName = sPath.substr(slash + 1);
    }
    std::error_code ec;
    const std::string& sFolder = collection.m_sFolder.empty() ? std::string("/") : collection.m_sFolder;
    collection.m_bWatching = std::filesystem::is_directory(sFolder, ec);
}

void TProblemFileWatch::Close(TProblemCollection& collection)
{
    collection.m_bWatching = false;
}

bool TProblemFileWatch::HasChanged(const TProblemCollection& collection)
{
    return collection.m_bWatching && ReadLastWriteTime(collection.m_sPath) != collection.m_nLastWriteTime;
}

TProblemCollection& GetProgramCollection()
{
    static TProblemCollection collection;
    return collection;
}

platform::TCriticalSection& GetCollectionLock()
{
    static platform::TCriticalSection section(4000);
    return section;
}

void WatchProblemFile(const std::string& sPath)
{
    TProblemCollection& collection = GetProgramCollection();
    TProblemFileWatch::Close(collection);
    collection.m_sPath = sPath;
    TProblemFileWatch::Open(collection);
}

TGlobalTagSet GlobalTagSet;

void TGlobalTagSet::Insert(const std::string& sTag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_Tags.insert(sTag);
}

void TGlobalTagSet::Erase(const std::string& sTag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_Tags.erase(sTag);
}

void TGlobalTagSet::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_Tags.clear();
}

bool TGlobalTagSet::Contains(const std::string& sTag) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_Tags.count(sTag) != 0;
}

std::set<std::string> TGlobalTagSet::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_Tags;
}

void RebuildGlobalTagSet()
{
    GlobalTagSet.Clear();
    std::unique_ptr<TChessProblem> scratch;
    for (const auto& [number, entry] : GetProgramCollection().m_Collection)
        if (entry.MayHaveTags())
            if (const TChessProblem* pProblem = entry.Look(scratch))
                for (const std::string& sTag : pProblem->m_Tags)
                    GlobalTagSet.Insert(sTag);
}

namespace {

// The problem's theme-term tags of another language than byLanguageId, and
// what they become in it.
void TagTranslation(const TChessProblem& problem, uint8_t byLanguageId, std::set<std::string>& toRemove,
                    std::set<std::string>& toAdd)
{
    const uint8_t byLanguage = byLanguageId == 0 || byLanguageId == 2 ? byLanguageId : 1;
    for (const std::string& sTag : problem.m_Tags) {
        for (uint8_t i = 0; i < 3; ++i) {
            if (i == byLanguage || KnownTermsByLanguage[i].count(sTag) == 0)
                continue;
            std::string sReplacement;
            for (const TThemeTerm& row : ThemeTerms) {
                if (row.m_sTexts[i] == sTag) {
                    sReplacement = row.m_sTexts[byLanguage];
                    break;
                }
            }
            toAdd.insert(sReplacement);
            toRemove.insert(sTag);
        }
    }
}

} // namespace

void TranslateProblemTags(TChessProblem& problem, uint8_t byLanguageId, std::set<std::string>* pSnapshotTags)
{
    std::set<std::string> toRemove, toAdd;
    TagTranslation(problem, byLanguageId, toRemove, toAdd);
    for (const std::string& sTag : toRemove) {
        problem.EditTags([&sTag](std::set<std::string>& tags) { tags.erase(sTag); });
        GlobalTagSet.Erase(sTag);
        if (pSnapshotTags)
            pSnapshotTags->erase(sTag);
    }
    for (const std::string& sTag : toAdd) {
        problem.EditTags([&sTag](std::set<std::string>& tags) { tags.insert(sTag); });
        GlobalTagSet.Insert(sTag);
        if (pSnapshotTags)
            pSnapshotTags->insert(sTag);
    }
}

void TranslateKeptProblemTags(TChessProblem& problem, uint8_t byLanguageId)
{
    std::set<std::string> toRemove, toAdd;
    TagTranslation(problem, byLanguageId, toRemove, toAdd);
    problem.EditTags([&](std::set<std::string>& tags) {
        for (const std::string& sTag : toRemove)
            tags.erase(sTag);
        for (const std::string& sTag : toAdd)
            tags.insert(sTag);
    });
}

void SwitchCollectionLanguage(TProblemCollection& collection, uint8_t byLanguage,
                              const std::function<void(uint32_t nNumber, TChessProblem& problem)>& translate)
{
    std::lock_guard<std::recursive_mutex> lock(MakingMutex());
    LanguageSwitches().push_back(byLanguage);
    for (auto& [number, entry] : collection.m_Collection)
        if (TChessProblem* pProblem = entry.IfMade())
            translate(number, *pProblem);
}

uint32_t LanguageSwitchCount()
{
    std::lock_guard<std::recursive_mutex> lock(MakingMutex());
    return static_cast<uint32_t>(LanguageSwitches().size());
}

std::vector<uint8_t> LanguageSwitchesSince(uint32_t nSince)
{
    std::lock_guard<std::recursive_mutex> lock(MakingMutex());
    const std::vector<uint8_t>& switches = LanguageSwitches();
    return nSince >= switches.size() ? std::vector<uint8_t>()
                                     : std::vector<uint8_t>(switches.begin() + nSince, switches.end());
}

void TranslateMainVariantName(std::map<std::string, TVariant>& variants, uint8_t byLanguageId)
{
    const uint8_t byLanguage = byLanguageId == 0 || byLanguageId == 2 ? byLanguageId : 1;
    if (variants.empty() || variants.count(MainVariantName(byLanguage)) != 0)
        return;
    for (uint8_t i = 0; i < 3; ++i) {
        auto it = variants.find(MainVariantName(i));
        if (it == variants.end())
            continue;
        TVariant copy = it->second;
        copy.m_sName = MainVariantName(byLanguage);
        variants.erase(it);
        variants[copy.m_sName] = std::move(copy);
        return;
    }
}

std::string FindDuplicatePosition(uint32_t nNumber)
{
    const TProblemCollection& collection = GetProgramCollection();
    const TChessProblem* pProblem = collection.Find(nNumber);
    if (!pProblem || !pProblem->GetStartBoard())
        return std::string();
    const TPieceCode* squares = pProblem->GetStartBoard()->m_squares;
    std::unique_ptr<TChessProblem> scratch;
    for (const auto& [n, entry] : collection.m_Collection) {
        if (n == nNumber)
            continue;
        const TChessProblem* pOther = entry.Look(scratch);
        if (!pOther || !pOther->GetStartBoard())
            continue;
        if (std::equal(squares, squares + 64, pOther->GetStartBoard()->m_squares)) {
            std::string text = std::to_string(pOther->GetNumber());
            text.append(". #").append(std::to_string((pOther->m_wPlies + 1) / 2)).append(" ");
            text.append(pOther->GetDescription());
            return text;
        }
    }
    return std::string();
}

std::unordered_map<std::string, uint32_t> BuildFenIndex()
{
    std::unordered_map<std::string, uint32_t> index;
    std::unique_ptr<TChessProblem> scratch;
    for (const auto& [number, entry] : GetProgramCollection().m_Collection)
        if (const TChessProblem* pProblem = entry.Look(scratch); pProblem && pProblem->GetStartBoard())
            index[ToFen(*pProblem->GetStartBoard(), true)] = number;
    return index;
}
