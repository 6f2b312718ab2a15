#pragma once
// The preference store: every piece of saved state lives here, as typed single values under
// string keys (32-bit int, 32-bit float, string). Structured state is a JSON document kept in a
// string value (see JsonDoc.h).
//
// Reading rules, shared by every store:
// - a missing key yields the default;
// - a value stored under another type than the one asked for yields the default and logs one
//   warning per key per session;
// - a float that is NaN or infinite yields the default with a warning (once per key);
// - a flag is an int that reads true only when it is exactly 1;
// - a value the store cannot decode (a foreign row, an unknown type tag) reads as missing, with
//   one warning per key.
// Writes are visible to reads at once. Commit() ends a frame: the writes since the previous
// Commit() become durable together, or not at all.
// Stores are used from the main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng::data {

using Value = std::variant<int, float, std::string>;

// How the saved game was found when its store was opened: what the player must be told once.
struct SaveStatus {
  enum class Kind {
    Fine,       // opened, or a new save started where there was none
    Recovered,  // the file was damaged: it was kept aside under a new name and a new save started
    ReadOnly,   // the file cannot be written: its values are loaded, progress is not kept
    NotKept,    // no file can be opened or made there: a new game in memory, progress is not kept
  };
  Kind kind = Kind::Fine;
  std::string file;    // the save file
  std::string keptAs;  // Recovered: where the damaged file is now
  std::string reason;  // what was wrong, in a few words
  bool told = false;   // the player has been told (the game shows one notice per session)
};

// "fine", "recovered", "read-only" or "not-kept".
const char* SaveStatusName(SaveStatus::Kind kind);

// "int", "float" or "string".
const char* TypeName(const Value& v);

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  virtual int GetInt(std::string_view key, int def = 0);
  virtual float GetFloat(std::string_view key, float def = 0.f);
  virtual std::string GetString(std::string_view key, std::string_view def = {});
  bool GetFlag(std::string_view key, bool def = false);

  virtual void SetInt(std::string_view key, int value);
  virtual void SetFloat(std::string_view key, float value);
  virtual void SetString(std::string_view key, std::string_view value);
  void SetFlag(std::string_view key, bool on) { SetInt(key, on ? 1 : 0); }

  // True when the key holds a value this store can decode.
  virtual bool HasKey(std::string_view key);
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // End of frame: make this frame's writes durable in one step.
  virtual void Commit() = 0;
  // Every key with its typed value, sorted by key (byte order); undecodable entries are left out.
  virtual std::vector<std::pair<std::string, Value>> All() = 0;

  // How the save was found at opening (a memory store is always fine).
  const SaveStatus& Status() const { return status_; }
  void MarkStatusTold() { status_.told = true; }

 protected:
  enum class Found { Missing, Present, Undecodable };
  struct Lookup {
    Found found = Found::Missing;
    Value value;
    std::string problem;  // why an entry is undecodable, for the log
  };
  // The raw entry under `key`.
  virtual Lookup Load(std::string_view key) = 0;
  virtual void Store(std::string_view key, Value value) = 0;

  // Load() with the undecodable case logged (once per key) and folded into Missing.
  Lookup LoadChecked(std::string_view key);
  // The one warning for an entry that cannot be decoded.
  static void WarnUndecodable(std::string_view key, std::string_view problem);

  SaveStatus status_;
};

// Logs `message` as a warning the first time it is called for this (topic, key) in the running
// session; returns whether it logged. Keeps a read that fails every frame from flooding the log.
bool WarnOncePerKey(std::string_view topic, std::string_view key, std::string_view message);

// A key as it appears in log lines: quoted, control characters escaped, long keys shortened.
std::string QuoteKey(std::string_view key);

// The running world's store (a session service: it closes, committing, with the world). Until
// SetPrefs() is called it is a MemoryPrefStore.
PrefStore& Prefs();
// Replaces the running world's store (the previous one is destroyed, which commits it); nullptr
// installs a fresh MemoryPrefStore.
void SetPrefs(std::unique_ptr<PrefStore> store);

}  // namespace eng::data
