/*
 * Puts typed reads and one-time warnings on top of a concrete store's raw Load() and Store(). The
 * getters go through LoadChecked(), which turns an undecodable entry into a missing one, then
 * check the stored type and fall back to the caller's default. The active store and the record of
 * warnings already given sit together in one per-world holder; Prefs() reaches the store and
 * SetPrefs() replaces it.
 */
#include "engine/data/PrefStore.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/MemoryPrefStore.h"

namespace eng::data {

const char* TypeName(const Value& v) {
  // The cases follow the order of the alternatives in Value; reordering the variant means changing
  // them too.
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
  }
}

const char* SaveStatusName(SaveStatus::Kind kind) {
  switch (kind) {
    case SaveStatus::Kind::Fine: return "fine";
    case SaveStatus::Kind::Recovered: return "recovered";
    case SaveStatus::Kind::ReadOnly: return "read-only";
    case SaveStatus::Kind::NotKept: return "not-kept";
  }
  // Reached when kind holds a number outside the enum.
  return "fine";
}

std::string QuoteKey(std::string_view key) {
  constexpr size_t kMax = 80;
  std::string out = "'";
  size_t n = 0;
  for (char c : key) {
    // Counts input characters, so an 81-character key shows its first 80 and then "...", and a
    // character written as an escape counts once.
    if (n++ == kMax) {
      out += "...";
      break;
    }
    // As a signed char, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

namespace {
// The running world's saved game and the warnings it already gave (a session service).
struct PrefsHolder {
  std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
  std::set<std::pair<std::string, std::string>, std::less<>> warned;
};
PrefsHolder& Holder() { return Service<PrefsHolder>(); }
}  // namespace

bool WarnOncePerKey(std::string_view topic, std::string_view key, std::string_view message) {
  auto& warned = Holder().warned;
  // The topic is part of the entry, so one key can draw both a "type" and a "finite" warning.
  // SetPrefs() leaves this set alone, so a new store stays quiet about keys already reported under
  // the same topic.
  if (!warned.emplace(std::string(topic), std::string(key)).second) return false;
  Log::Warning(message);
  return true;
}

namespace {
template <class T>
constexpr const char* kName = std::is_same_v<T, int> ? "int" : std::is_same_v<T, float> ? "float" : "string";

void WarnMismatch(std::string_view key, const Value& stored, const char* asked) {
  WarnOncePerKey("type", key,
                 "Preferences: " + QuoteKey(key) + " holds " + TypeName(stored) + ", read as " + asked +
                     "; using the default");
}
}  // namespace

PrefStore::Lookup PrefStore::LoadChecked(std::string_view key) {
  Lookup l = Load(key);
  if (l.found == Found::Undecodable) {
    WarnUndecodable(key, l.problem);
    l.found = Found::Missing;
  }
  return l;
}

void PrefStore::WarnUndecodable(std::string_view key, std::string_view problem) {
  WarnOncePerKey("decode", key,
                 "Preferences: cannot decode " + QuoteKey(key) + " (" + std::string(problem) +
                     "); reading it as missing");
}

int PrefStore::GetInt(std::string_view key, int def) {
  Lookup l = LoadChecked(key);
  if (l.found != Found::Present) return def;
  if (auto* v = std::get_if<int>(&l.value)) return *v;
  WarnMismatch(key, l.value, kName<int>);
  return def;
}

float PrefStore::GetFloat(std::string_view key, float def) {
  Lookup l = LoadChecked(key);
  if (l.found != Found::Present) return def;
  auto* v = std::get_if<float>(&l.value);
  if (!v) {
    WarnMismatch(key, l.value, kName<float>);
    return def;
  }
  if (!std::isfinite(*v)) {
    WarnOncePerKey("finite", key, "Preferences: " + QuoteKey(key) + " is not a finite number; using the default");
    return def;
  }
  return *v;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) {
  Lookup l = LoadChecked(key);
  if (l.found != Found::Present) return std::string(def);
  // Moves out of the local Lookup, not out of the store.
  if (auto* v = std::get_if<std::string>(&l.value)) return std::move(*v);
  WarnMismatch(key, l.value, kName<std::string>);
  return std::string(def);
}

bool PrefStore::GetFlag(std::string_view key, bool def) {
  Lookup l = LoadChecked(key);
  if (l.found != Found::Present) return def;
  // A stored 2 or -1 reads as false, not as the default, and logs nothing.
  if (auto* v = std::get_if<int>(&l.value)) return *v == 1;
  WarnMismatch(key, l.value, "flag");
  return def;
}

void PrefStore::SetInt(std::string_view key, int value) { Store(key, value); }
void PrefStore::SetFloat(std::string_view key, float value) { Store(key, value); }
void PrefStore::SetString(std::string_view key, std::string_view value) { Store(key, std::string(value)); }

bool PrefStore::HasKey(std::string_view key) { return LoadChecked(key).found == Found::Present; }

PrefStore& Prefs() { return *Holder().store; }

// References from an earlier Prefs() call dangle after this, so callers must fetch the store anew.
void SetPrefs(std::unique_ptr<PrefStore> store) {
  auto& s = Holder().store;
  s.reset();  // the old store commits and closes before the new one takes over
  s = store ? std::move(store) : std::make_unique<MemoryPrefStore>();
}

}  // namespace eng::data
