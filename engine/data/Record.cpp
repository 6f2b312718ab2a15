/*
 * Creates catalog records from content documents and keeps one object per path, so repeated loads
 * return the same pointer. A load checks the store, makes the object through the type registry,
 * registers it, and only then fills its fields, which may load further records. One map owns the
 * records; the id and folder indexes hold plain pointers into it, so all are emptied together.
 */
#include "engine/data/Record.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/JsonFields.h"

namespace eng {
namespace {
// The running world's records (a session service).
struct RecordStore {
  std::map<std::string, std::unique_ptr<Record>, std::less<>> byPath;
  // Paths that failed once: later loads return null without logging again, until Clear().
  std::map<std::string, bool, std::less<>> failed;
  std::map<int, Record*> byId;
  std::map<std::string, std::vector<Record*>, std::less<>> folders;
};
RecordStore& S() { return Service<RecordStore>(); }
}  // namespace

const TypeInfo& Record::StaticType() {
  static TypeInfo info = [] {
    TypeInfo i;
    i.name = "Record";
    return i;
  }();
  return info;
}

Record* Records::Load(std::string_view path) {
  auto& s = S();
  if (auto it = s.byPath.find(path); it != s.byPath.end()) return it->second.get();
  if (s.failed.count(path)) return nullptr;
  const Json* doc = data::Content::Document(path);
  auto fail = [&](const std::string& why) -> Record* {
    Log::Error("Record " + std::string(path) + ": " + why);
    s.failed[std::string(path)] = true;
    return nullptr;
  };
  if (!doc || !doc->is_object()) return fail("missing or not an object");
  auto t = doc->find("type");
  if (t == doc->end() || !t->is_string()) return fail("no type");
  const TypeInfo* info = TypeRegistry::Find(t->get<std::string>());
  if (!info || !info->createRecord) return fail("unknown record type " + t->get<std::string>());
  std::unique_ptr<Record> rec(info->createRecord());
  rec->assetPath_ = std::string(path);
  rec->stableId_ = data::StableId(path);
  Record* raw = rec.get();
  // On a clash the later record takes the number, so FindByStableId() stops finding the earlier
  // one; both stay loadable by path.
  if (auto clash = s.byId.find(raw->stableId_); clash != s.byId.end())
    Log::Error("Records " + clash->second->AssetPath() + " and " + std::string(path) + " share an identity number");
  s.byId[raw->stableId_] = raw;
  // Insert before reading fields: records may refer to each other in a cycle.
  s.byPath.emplace(std::string(path), std::move(rec));
  data::JsonFieldReader reader(*doc);
  // If A refers to B and B back to A, B can receive A's pointer, and run OnLoaded(), while A is
  // still half read.
  raw->Fields(reader);
  reader.ResolveRefs();
  raw->OnLoaded();
  return raw;
}

std::vector<Record*> Records::LoadFolder(std::string_view folder) {
  auto& s = S();
  if (auto it = s.folders.find(folder); it != s.folders.end()) return it->second;
  std::vector<Record*> out;
  std::string dir = "catalog/" + std::string(folder);
  for (auto& name : data::Content::ListFolder(dir))
    if (Record* r = Load(dir + "/" + name)) out.push_back(r);
  // Cached even when empty, so the folder is not listed again before Clear().
  s.folders[std::string(folder)] = out;
  return out;
}

Record* Records::FindByStableId(int id) {
  auto& s = S();
  auto it = s.byId.find(id);
  return it == s.byId.end() ? nullptr : it->second;
}

void Records::Clear() {
  auto& s = S();
  s.byPath.clear();
  s.failed.clear();
  s.byId.clear();
  s.folders.clear();
}

}  // namespace eng
