#include "endgame/Precalculate.h"

#include <filesystem>
#include <map>
#include <memory>

#include "endgame/TableFolder.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableType.h"

namespace {

class TPrecalculation {
public:
    explicit TPrecalculation(const TPrecalculateRun& run) : m_run(run) {}

    // The table of a type in the folder, read once.
    TTableData* Read(const std::string& letters, std::string& error)
    {
        if (auto it = m_tables.find(letters); it != m_tables.end())
            return it->second.get();
        auto table = std::make_unique<TTableData>(letters);
        if (!table->Load(TableFilePath(m_run.m_folder, letters), error))
            return nullptr;
        return m_tables.emplace(letters, std::move(table)).first->second.get();
    }

    // The table of a type: read from the folder or generated and saved.
    const TTableData* Ensure(const std::string& letters, bool bAsked, std::string& error)
    {
        if (auto it = m_tables.find(letters); it != m_tables.end())
            return it->second.get();
        const std::string path = TableFilePath(m_run.m_folder, letters);
        auto table = std::make_unique<TTableData>(letters);
        std::string readError;
        if (!bAsked && std::filesystem::exists(path)) {
            if (!table->Load(path, readError)) {
                error = readError;
                return nullptr;
            }
            Say(letters + ": read " + path);
        } else {
            for (const std::string& sub : SubTypesOf(letters))
                if (!Ensure(sub, false, error))
                    return nullptr;
            TTableGeneration gen;
            gen.m_nThreads = m_run.m_nThreads;
            gen.m_pStop = m_run.m_pStop;
            gen.m_subTable = [this](const std::string& sub) -> const TTableData* {
                auto it = m_tables.find(sub);
                return it == m_tables.end() ? nullptr : it->second.get();
            };
            gen.m_progress = [&](int level, uint64_t mates) {
                Say(letters + ": #" + std::to_string(level) + " " + std::to_string(mates) + " position(s)");
            };
            table = GenerateTable(letters, gen, error);
            if (!table)
                return nullptr;
            if (!table->Save(path, error))
                return nullptr;
            Say(letters + ": saved " + path + ", longest mate #" + std::to_string(table->LongestMate()));
        }
        return m_tables.emplace(letters, std::move(table)).first->second.get();
    }

private:
    void Say(const std::string& line) const
    {
        if (m_run.m_progress)
            m_run.m_progress(line);
    }

    const TPrecalculateRun& m_run;
    std::map<std::string, std::unique_ptr<TTableData>> m_tables;
};

} // namespace

std::vector<std::string> SplitTypeList(const std::string& text)
{
    std::vector<std::string> out;
    std::string item;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!item.empty())
                out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

std::string RunPrecalculation(const TPrecalculateRun& run)
{
    if (run.m_types.empty())
        return "no position type given";
    std::vector<std::string> types;
    for (const std::string& t : run.m_types) {
        std::string letters, error;
        if (!NormalizeTypeText(t, letters, error))
            return "'" + t + "': " + error;
        types.push_back(letters);
    }
    std::error_code ec;
    std::filesystem::create_directories(run.m_folder, ec);
    if (ec)
        return "Cannot create the folder " + run.m_folder + ": " + ec.message();
    TPrecalculation precalculation(run);
    for (const std::string& letters : types) {
        std::string error;
        if (!precalculation.Ensure(letters, true, error))
            return letters + ": " + error;
    }
    return "";
}

std::string RunTableVerification(const TPrecalculateRun& run, bool bFix)
{
    if (run.m_types.empty())
        return "no position type given";
    TPrecalculation tables(run);
    for (const std::string& t : run.m_types) {
        std::string letters, error;
        if (!NormalizeTypeText(t, letters, error))
            return "'" + t + "': " + error;
        TTableData* table = tables.Read(letters, error);
        if (!table)
            return letters + ": " + error;
        TTableGeneration check;
        check.m_nThreads = run.m_nThreads;
        check.m_pStop = run.m_pStop;
        check.m_subTable = [&tables](const std::string& sub) -> const TTableData* {
            std::string ignored;
            return tables.Read(sub, ignored);
        };
        // The fixes are made on a copy: a fault counts as fixable when the
        // rounds of fixes bring the table to agree with itself.
        TTableData copy(letters);
        copy.Values() = table->Values();
        const TTableVerification result = VerifyTable(copy, check, true);
        if (!result.m_error.empty())
            return letters + ": " + result.m_error;
        const size_t fixable = result.m_nLeft == 0 ? result.m_nFaults : 0;
        if (bFix && fixable) {
            table->Values() = copy.Values();
            if (!table->Save(TableFilePath(run.m_folder, letters), error))
                return letters + ": " + error;
        }
        if (run.m_progress)
            run.m_progress(letters + ": Complete (" + std::to_string(result.m_nFaults) + " fault(s) found, " + std::to_string(fixable) +
                           " fixable, " + std::to_string(bFix ? fixable : 0) + " fixed)");
    }
    return "";
}
