#pragma once
// Sheets of real drawings (librecad_sheets.py writes them): the primitives
// of CAD symbols in the text form that script describes, each tagged with
// the folder of the parts library it comes from.
#include <string>
#include <vector>

#include "bench/trace/test_sheets.h"
#include "geometry/entities.h"

namespace rl::bench {

struct FolderSheet {
  TestSheet sheet;
  std::vector<std::string> folders;      // in the order first met
  std::vector<int> folderOf;             // per drawn primitive
  std::vector<int> symbols;              // per folder
  std::vector<std::string> symbolPaths;  // in the order drawn
  std::vector<int> symbolOf;             // per drawn primitive, -1 outside every symbol (the frame)
};

// Throws std::runtime_error naming the line for a file that cannot be read
// or an item it does not know.
std::vector<FolderSheet> readFolderSheets(const std::string& path);

// The sheet with only the primitives of one folder measured.
TestSheet folderPart(const FolderSheet& sheet, int folder);

// Per entity, the folder most of its samples lie nearest, counting only
// samples within 20 px of a primitive; -1 for an entity far from all.
std::vector<int> entityFolders(const FolderSheet& sheet, const std::vector<Entity>& entities);

}  // namespace rl::bench
