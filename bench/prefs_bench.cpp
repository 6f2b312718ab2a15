// Cost of the preference store's writes: a busy frame sharing one transaction, against a commit
// after every write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SqlitePrefStore.h"

namespace {

using eng::data::SqlitePrefStore;

// A store in a fresh temp folder, removed afterwards, in a session of its own.
struct BenchStore {
  eng::World world;
  std::filesystem::path dir;
  std::unique_ptr<SqlitePrefStore> store;
  BenchStore() {
    eng::Log::SetConsole(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
    store = std::make_unique<SqlitePrefStore>(dir / "prefs.db");
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

std::string Key(const char* base, int i) { return std::string(base) + std::to_string(i); }

// 100 float writes and 100 small JSON documents, then the end-of-frame commit.
void BM_PrefsBusyFrame(benchmark::State& state) {
  BenchStore s;
  if (!s.store->IsPersistent()) state.SkipWithError("cannot open a store in the temp folder");
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < 100; ++i) {
      s.store->SetFloat(Key("Shelf.Fill.", i), float(frame + i) * 0.25f);
      s.store->SetString(Key("Shelf.State.", i),
                         "{\"id\":" + std::to_string(i) + ",\"products\":[3,3,7],\"frame\":" + std::to_string(frame) + "}");
    }
    s.store->Commit();
  }
  state.SetItemsProcessed(state.iterations() * 200);  // items/s is writes per second
}
BENCHMARK(BM_PrefsBusyFrame)->Unit(benchmark::kMicrosecond);

// One write per transaction, for comparison.
void BM_PrefsCommitPerWrite(benchmark::State& state) {
  BenchStore s;
  if (!s.store->IsPersistent()) state.SkipWithError("cannot open a store in the temp folder");
  int n = 0;
  for (auto _ : state) {
    s.store->SetFloat(Key("Shelf.Fill.", n % 100), float(n));
    s.store->Commit();
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsCommitPerWrite)->Unit(benchmark::kMicrosecond);

// A read of a key that is present (reads go through the cached statement, no transaction).
void BM_PrefsRead(benchmark::State& state) {
  BenchStore s;
  for (int i = 0; i < 100; ++i) s.store->SetFloat(Key("Shelf.Fill.", i), float(i));
  s.store->Commit();
  const std::string key = Key("Shelf.Fill.", 42);
  for (auto _ : state) benchmark::DoNotOptimize(s.store->GetFloat(key, 0.f));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsRead)->Unit(benchmark::kMicrosecond);

}  // namespace
