#include "problems/ProblemCollection.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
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

} // namespace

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
    for (auto& entry : m_Collection)
        delete entry.second;
    m_Collection.clear();
    m_sHeadComments.clear();
    m_sDefaultClauses.clear();
}

void TProblemCollection::Insert(TChessProblem* pProblem)
{
    TChessProblem*& slot = m_Collection[pProblem->GetNumber()];
    if (slot != pProblem)
        delete slot;
    slot = pProblem;
}

TChessProblem* TProblemCollection::Find(uint32_t nNumber) const
{
    auto it = m_Collection.find(nNumber);
    return it == m_Collection.end() ? nullptr : it->second;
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
    for (const auto& entry : GetProgramCollection().m_Collection)
        if (entry.second)
            for (const std::string& sTag : entry.second->m_Tags)
                GlobalTagSet.Insert(sTag);
}

void TranslateProblemTags(TChessProblem& problem, uint8_t byLanguageId, std::set<std::string>* pSnapshotTags)
{
    const uint8_t byLanguage = byLanguageId == 0 || byLanguageId == 2 ? byLanguageId : 1;
    std::set<std::string> toRemove, toAdd;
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
    for (const std::string& sTag : toRemove) {
        problem.m_Tags.erase(sTag);
        GlobalTagSet.Erase(sTag);
        if (pSnapshotTags)
            pSnapshotTags->erase(sTag);
    }
    for (const std::string& sTag : toAdd) {
        problem.m_Tags.insert(sTag);
        GlobalTagSet.Insert(sTag);
        if (pSnapshotTags)
            pSnapshotTags->insert(sTag);
    }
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
    for (const auto& [n, pOther] : collection.m_Collection) {
        if (n == nNumber || !pOther || !pOther->GetStartBoard())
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

std::unordered_map<std::string, TChessProblem*> BuildFenIndex()
{
    std::unordered_map<std::string, TChessProblem*> index;
    for (const auto& entry : GetProgramCollection().m_Collection)
        if (entry.second && entry.second->GetStartBoard())
            index[ToFen(*entry.second->GetStartBoard(), true)] = entry.second;
    return index;
}
