/*
 * Holds values in a map beside a journal of what each touched key held before. Writes and deletes
 * journal a key before changing it; Commit() drops the journal, and DiscardUncommitted() plays it
 * back.
 */
#include "engine/data/MemoryPrefStore.h"

namespace eng::data {

void MemoryPrefStore::Remember(std::string_view key) {
  // The first touch wins: a key that goes from 1 to 2 to 3 since a commit journals 1, so a discard
  // returns it to 1.
  if (journal_.find(key) != journal_.end()) return;
  auto it = values_.find(key);
  journal_.emplace(std::string(key), it == values_.end() ? std::nullopt : std::optional<Value>(it->second));
}

PrefStore::Lookup MemoryPrefStore::Load(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  return {Found::Present, it->second, {}};
}

void MemoryPrefStore::Store(std::string_view key, Value value) {
  Remember(key);
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

void MemoryPrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  Remember(key);
  values_.erase(it);
}

void MemoryPrefStore::DeleteAll() {
  for (auto& [key, value] : values_) Remember(key);
  values_.clear();
}

void MemoryPrefStore::Commit() { journal_.clear(); }

void MemoryPrefStore::DiscardUncommitted() {
  for (auto& [key, before] : journal_) {
    // No earlier value means the key was created since the commit, so it is removed.
    if (before)
      values_.insert_or_assign(key, std::move(*before));
    else
      values_.erase(key);
  }
  journal_.clear();
}

std::vector<std::pair<std::string, Value>> MemoryPrefStore::All() {
  return {values_.begin(), values_.end()};
}

}  // namespace eng::data
