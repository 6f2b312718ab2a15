#pragma once
#include <filesystem>
#include <memory>

#include "engine/data/PrefStore.h"

namespace eng::data {

// The saved-game store: one SQLite file (WAL journal, synchronous=NORMAL) with a table of
// (key, type, value). The writes of a frame share one transaction, opened at the frame's first
// write and closed by Commit() (the game loop calls it once per frame; the destructor calls it
// too), so a process killed at any moment leaves the file as it was at the end of some frame.
// Every row is read once at opening and kept decoded in memory, so reads never touch SQLite.
//
// Opening creates the folder if needed, and never deletes or overwrites a save it cannot use
// (Status() says what was found, for the player's notice):
// - a damaged file (not a database, failing its integrity check, another program's tables) is
//   renamed "<file>.damaged-<date>-<time>" (its journal files with it), one warning is logged
//   and a new save starts at the original name;
// - a read-only file (its mode has no write permission, or this process may not write it or
//   its folder) is read whole, one warning is logged and the store runs in memory: the game
//   plays on from the saved values, nothing is written;
// - when no file can be opened or made there (a folder in its place, a damaged file that cannot
//   be moved aside), one error is logged and the store runs in memory, starting empty.
// IsPersistent() is false whenever the store runs in memory.
class SqlitePrefStore final : public PrefStore {
 public:
  explicit SqlitePrefStore(const std::filesystem::path& path);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Commit() override;
  std::vector<std::pair<std::string, Value>> All() override;

  // False when the store fell back to memory.
  bool IsPersistent() const;
  const std::filesystem::path& Path() const;

 protected:
  Lookup Load(std::string_view key) override;
  void Store(std::string_view key, Value value) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::data
