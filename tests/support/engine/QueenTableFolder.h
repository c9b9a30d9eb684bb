#pragma once
// Header only: the tests that include it link the endgame library (the
// engine tests' main).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableFolder.h"
#include "endgame/TableGenerator.h"

namespace test_support {

// The queen's table generated into a folder of its own, which is the table
// folder for the object's lifetime.
class TQueenTableFolder {
public:
    TQueenTableFolder()
        : m_dir(std::filesystem::temp_directory_path() / ("torvale-queen-table-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
        TTableGeneration run;
        run.m_nThreads = 2;
        run.m_subTable = [](const std::string&) -> const TTableData* { return nullptr; };
        std::unique_ptr<TTableData> q = GenerateTable("Q", run, m_sError);
        m_bReady = q && q->Save(TableFilePath(m_dir.string(), "Q"), m_sError) && SetTableFolder(m_dir.string()) == 1;
    }
    ~TQueenTableFolder()
    {
        SetTableFolder("");
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        std::filesystem::remove_all(m_dir);
    }
    TQueenTableFolder(const TQueenTableFolder&) = delete;
    TQueenTableFolder& operator=(const TQueenTableFolder&) = delete;
    bool Ready() const { return m_bReady; }
    const std::string& Error() const { return m_sError; }

private:
    std::filesystem::path m_dir;
    std::string m_sError;
    bool m_bReady = false;
};

} // namespace test_support
