#pragma once
// Catalog records: authored, shared, read-mostly data (the game's kinds of things, settings).
// A record file is JSON: {"type": "ItemData", ...fields}. Records are owned by the running
// world's record store (a session service) until it is cleared or the world ends. Code that keeps
// a record past the frame it looked it up in holds a RecordRef<T>, which reads as empty once the
// record is gone; a plain pointer is for the moment only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Type.h"

namespace eng {

class Record {
 public:
  Record() = default;
  virtual ~Record() { life_->alive = false; }
  // A copy is a record of its own: it lives and dies apart from the original.
  Record(const Record& o) : assetPath_(o.assetPath_), stableId_(o.stableId_) {}
  Record& operator=(const Record& o) {
    assetPath_ = o.assetPath_;
    stableId_ = o.stableId_;
    return *this;
  }
  // Reads false once the record is destroyed (its store cleared, its owner gone).
  const std::shared_ptr<LiveHandle>& Life() const { return life_; }
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetTypeInfo() const { return StaticType(); }
  virtual void Fields(FieldVisitor&) {}
  // Called once after the fields are read (references to other records resolved).
  virtual void OnLoaded() {}

  // Where it came from ("catalog/ItemDatas/RedLamp"); empty for records made at run time.
  const std::string& AssetPath() const { return assetPath_; }
  // Stable across runs: derived from the asset path. 0 for run-time records.
  int StableId() const { return stableId_; }

 private:
  friend class Records;
  std::shared_ptr<LiveHandle> life_ = std::make_shared<LiveHandle>();
  std::string assetPath_;
  int stableId_ = 0;
};

// Loads and owns the running world's records.
class Records {
 public:
  // One record by path under the content root ("Game Resources/Game Settings Data").
  static Record* Load(std::string_view path);
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path));
  }
  // Every record of type T (or derived) in catalog/<folder>, in file-name order.
  template <class T>
  static std::vector<T*> LoadAll(std::string_view folder) {
    std::vector<T*> out;
    for (Record* r : LoadFolder(folder))
      if (auto* t = dynamic_cast<T*>(r)) out.push_back(t);
    return out;
  }
  static std::vector<Record*> LoadFolder(std::string_view folder);
  static Record* FindByStableId(int id);
  // Drops every record (a reload of the content): every RecordRef to them reads as empty.
  static void Clear();
};

// A record kept past the moment: reads as empty once the record is destroyed, so a settings
// cache, a catalog list or a reference in data never reaches a freed record. In data it is the
// record's path, e.g. "catalog/ItemDatas/RedLamp".
template <class T>
class RecordRef {
 public:
  RecordRef() = default;
  RecordRef(std::nullptr_t) {}
  RecordRef(T* p) : ptr_(p), life_(p ? static_cast<const Record*>(p)->Life() : nullptr) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const RecordRef& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LiveHandle> life_;
};

template <class T>
struct FieldCodec<RecordRef<T>> {
  static void Read(FieldVisitor&, const Json& j, RecordRef<T>& r) {
    r = j.is_string() ? RecordRef<T>(Records::Load<T>(j.get<std::string>())) : RecordRef<T>();
  }
  static Json Write(FieldVisitor&, const RecordRef<T>& r) {
    if (!r) return nullptr;
    return r->AssetPath();
  }
};

// RecordRefs from plain pointers, for keeping a loaded list.
template <class T>
std::vector<RecordRef<T>> RecordRefs(const std::vector<T*>& records) {
  return std::vector<RecordRef<T>>(records.begin(), records.end());
}

}  // namespace eng
