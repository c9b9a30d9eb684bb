#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the precalculated tables are looked for: one folder of ".precalc"
// files named by the file-safe type text.  Setting a folder lists the tables
// it holds; a table is loaded on its first use and stays loaded.

// Sets the folder ("" for none) and returns how many tables it holds.
// Tables loaded from an earlier folder stay loaded until released.
size_t SetTableFolder(const std::string& folder);
std::string GetTableFolder();
// The path of a type's table in a folder.
std::string TableFilePath(const std::string& folder, const std::string& letters);
// The types whose tables the folder held when it was set.
std::vector<std::string> ListedTableTypes();
// The reasons loads failed since the folder was set, oldest first.
std::vector<std::string> TableLoadErrors();
