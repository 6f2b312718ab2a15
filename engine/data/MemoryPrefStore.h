#pragma once
#include <map>
#include <optional>

#include "engine/data/PrefStore.h"

namespace eng::data {

// A store that lives in memory: for tests and as the fallback when no file can be opened.
// It keeps what the last Commit() made durable, so a test can throw the current frame's writes
// away (DiscardUncommitted) and see what a crash would have left behind.
class MemoryPrefStore final : public PrefStore {
 public:
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Commit() override;
  std::vector<std::pair<std::string, Value>> All() override;

  // Puts back every entry as it was at the last Commit().
  void DiscardUncommitted();
  // Writes since the last Commit() (each key counted once).
  size_t PendingKeys() const { return journal_.size(); }

 protected:
  Lookup Load(std::string_view key) override;
  void Store(std::string_view key, Value value) override;

 private:
  using Map = std::map<std::string, Value, std::less<>>;
  void Remember(std::string_view key);

  Map values_;
  // Each key touched since the last Commit(), with its value before (nullopt: it was missing).
  std::map<std::string, std::optional<Value>, std::less<>> journal_;
};

}  // namespace eng::data
