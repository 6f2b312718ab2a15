#pragma once
// The content store: read-only authored data under one folder.
//   templates/<Name>.json           object trees copied into the world ("create a copy of a template")
//   levels/<Name>.json              levels ("Game Scene")
//   catalog/<Folder>/<file>.json    catalog records loaded by folder (one folder a kind)
//   <Path>.json                     single records by path ("Game Resources/Game Settings Data")
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace eng::data {

// The folder belongs to the running world (a session service); a fresh world reads the source
// tree's content/ folder until SetRoot names another.
class Content {
 public:
  static void SetRoot(std::string path);
  static const std::string& Root();
  // Parsed JSON of "<root>/<relativePath>.json", cached; nullptr (one logged error) when missing or
  // broken. Names may not climb out of the content folder.
  static const Json* Document(std::string_view relativePathWithoutExtension);
  static const Json* Template(std::string_view name) { return Document("templates/" + std::string(name)); }
  static const Json* Level(std::string_view name) { return Document("levels/" + std::string(name)); }
  // Why Document() gave nullptr for this name (the line it logged); empty when it did not.
  static std::string Error(std::string_view relativePathWithoutExtension);
  // Files of a catalog folder without extension, sorted by name: the order look-ups return.
  static std::vector<std::string> ListFolder(std::string_view folder);
  static bool Exists(std::string_view relativePathWithoutExtension);
  static void ClearCache();
};

// 32-bit FNV-1a, folded to a positive int: the stable identity number of a record.
int StableId(std::string_view text);

}  // namespace eng::data
