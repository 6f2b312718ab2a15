/*
 * Loads levels into a world, either at once or spread over frames, and puts a finished level in
 * place of the old scene. Install adds two systems: one builds a little each frame, the other, at
 * the end of the frame, records a failure or makes the swap. They share the State service with the
 * public calls, and before Install a load builds nothing. A level with problems is dropped and the
 * current scene stays.
 */
#include "engine/platform/SceneManager.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"

namespace eng {
namespace {
// A world's levels (a session service).
struct State {
  State() = default;
  ~State() { Drop(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  void Drop() {
    if (world)
      for (int id : systems) world->RemoveSystem(id);
    systems.clear();
    builder.reset();
    op.reset();
    world = nullptr;
    active.clear();
    failure.reset();
  }
  World* world = nullptr;
  int budget = 60;
  std::string active;
  // LoadSceneAsync sets this together with pendingName and op; StepBuild counts on op being set
  // whenever this is.
  std::unique_ptr<data::LevelBuilder> builder;
  std::string pendingName;
  std::shared_ptr<AsyncOperation> op;
  bool reload = false;
  std::vector<int> systems;
  std::optional<SceneLoadFailure> failure;
};
State& S() { return Service<State>(); }

// Expects a finished builder without problems, since the old scene is gone before the new one
// activates. The name changes before Activate, so code run by it sees the new one.
void Swap(const std::string& name, std::unique_ptr<data::LevelBuilder> b) {
  auto& s = S();
  s.world->UnloadScene();
  s.active = name;
  b->Activate();
  Log::Info("Scene loaded: " + name);
}

// Records the failure; the caller drops the builder (and with it what it built).
std::string Fail(const std::string& name, const data::LevelBuilder& b) {
  SceneLoadFailure f{name, b.Problems()};
  if (f.problems.empty()) f.problems.push_back("Level " + name + " cannot be built");
  Log::Error("Scene " + name + " cannot be loaded");
  std::string text = f.Text();
  S().failure = std::move(f);
  return text;
}

void StepBuild() {
  auto& s = S();
  if (!s.builder) return;
  s.builder->Step(s.budget);
  // The last tenth is kept for activation: a half-built level shows 0.45.
  s.op->progress = 0.9f * s.builder->Progress();
}

void EndOfFrame() {
  auto& s = S();
  if (s.builder && s.builder->Done() && !s.builder->Problems().empty()) {
    auto b = std::move(s.builder);
    s.op->error = Fail(s.pendingName, *b);
    s.op->isDone = true;
    s.op.reset();
  }
  if (s.builder && s.builder->Done() && s.op->allowSceneActivation) {
    auto b = std::move(s.builder);
    auto op = s.op;
    Swap(s.pendingName, std::move(b));
    op->progress = 1;
    op->isDone = true;
    s.op.reset();
  }
  if (s.reload) {
    // Cleared before loading, so a reload asked for during the load waits for the next frame.
    s.reload = false;
    SceneManager::LoadScene(s.active);
  }
}
}  // namespace

void SceneManager::Install(World& world, int objectsPerFrame) {
  auto& s = world.Service<State>();
  s.Drop();
  s.world = &world;
  s.budget = objectsPerFrame;
  s.systems.push_back(world.AddSystem(Phase::EarlyUpdate, [] { StepBuild(); }, -50));
  s.systems.push_back(world.AddSystem(Phase::EndOfFrame, [] { EndOfFrame(); }, -50));
}

void SceneManager::Uninstall() { S().Drop(); }

void SceneManager::LoadScene(const std::string& name) {
  auto& s = S();
  if (!s.world) return;
  auto b = std::make_unique<data::LevelBuilder>(*s.world, name);
  while (b->Valid() && !b->Step(1 << 20)) {
  }
  if (!b->Valid() || !b->Problems().empty()) {
    Fail(name, *b);
    return;
  }
  Swap(name, std::move(b));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto& s = S();
  auto op = std::make_shared<AsyncOperation>();
  if (!s.world) return op;
  auto b = std::make_unique<data::LevelBuilder>(*s.world, name);
  if (!b->Valid()) {
    op->error = Fail(name, *b);
    op->isDone = true;
    return op;
  }
  s.builder = std::move(b);
  s.pendingName = name;
  s.op = op;
  return op;
}

// Only sets a flag, so the scene isn't unloaded under the caller; several calls in one frame make
// one reload.
void SceneManager::ReloadCurrent() { S().reload = true; }
const std::string& SceneManager::ActiveSceneName() { return S().active; }
bool SceneManager::IsLoading() { return bool(S().builder); }
// Points into the State: a later failure overwrites what it shows.
const SceneLoadFailure* SceneManager::LastFailure() { return S().failure ? &*S().failure : nullptr; }

std::string SceneLoadFailure::Text() const {
  std::string out;
  for (auto& p : problems) out += (out.empty() ? "" : "\n") + p;
  return out;
}

}  // namespace eng
