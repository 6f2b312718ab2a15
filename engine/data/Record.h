#pragma once
// Catalog records: authored, shared, read-mostly data (products, furniture, orders, settings).
// A record file is JSON: {"type": "ProductData", ...fields}. Records are owned by the catalog for
// the whole run; code holds plain pointers or RecordRef<T>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Type.h"

namespace eng {

class Record {
 public:
  virtual ~Record() = default;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetTypeInfo() const { return StaticType(); }
  virtual void Fields(FieldVisitor&) {}
  // Called once after the fields are read (references to other records resolved).
  virtual void OnLoaded() {}

  // Where it came from ("catalog/ProductDatas/PaperClassic"); empty for records made at run time.
  const std::string& AssetPath() const { return assetPath_; }
  // Stable across runs: derived from the asset path. 0 for run-time records.
  int StableId() const { return stableId_; }

 private:
  friend class Records;
  std::string assetPath_;
  int stableId_ = 0;
};

// Loads and owns every record.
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
  // Drop everything (tests, level reload of content).
  static void Clear();
};

// A reference to another record in data: its path, e.g. "catalog/ProductDatas/PaperClassic".
template <class T>
struct RecordRef {
  T* ptr = nullptr;
  T* operator->() const { return ptr; }
  T* Get() const { return ptr; }
  explicit operator bool() const { return ptr != nullptr; }
};

template <class T>
struct FieldCodec<RecordRef<T>> {
  static void Read(FieldVisitor&, const Json& j, RecordRef<T>& r) {
    if (j.is_string()) r.ptr = Records::Load<T>(j.get<std::string>());
    else r.ptr = nullptr;
  }
  static Json Write(FieldVisitor&, const RecordRef<T>& r) {
    if (!r.ptr) return nullptr;
    return r.ptr->AssetPath();
  }
};

}  // namespace eng
