#include "engine/platform/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"

namespace eng {
namespace {
struct State {
  World* world = nullptr;
  int budget = 60;
  std::string active;
  std::unique_ptr<data::LevelBuilder> builder;
  std::string pendingName;
  std::shared_ptr<AsyncOperation> op;
  bool reload = false;
  std::vector<int> systems;
};
State& S() {
  static State s;
  return s;
}

void Swap(const std::string& name, std::unique_ptr<data::LevelBuilder> b) {
  auto& s = S();
  s.world->UnloadScene();
  s.active = name;
  b->Activate();
  Log::Info("Scene loaded: " + name);
}

void StepBuild() {
  auto& s = S();
  if (!s.builder) return;
  s.builder->Step(s.budget);
  s.op->progress = 0.9f * s.builder->Progress();
}

void EndOfFrame() {
  auto& s = S();
  if (s.builder && s.builder->Done() && s.op->allowSceneActivation) {
    auto b = std::move(s.builder);
    auto op = s.op;
    Swap(s.pendingName, std::move(b));
    op->progress = 1;
    op->isDone = true;
    s.op.reset();
  }
  if (s.reload) {
    s.reload = false;
    SceneManager::LoadScene(s.active);
  }
}
}  // namespace

void SceneManager::Install(World& world, int objectsPerFrame) {
  auto& s = S();
  s.world = &world;
  s.budget = objectsPerFrame;
  s.systems.push_back(world.AddSystem(Phase::EarlyUpdate, [] { StepBuild(); }, -50));
  s.systems.push_back(world.AddSystem(Phase::EndOfFrame, [] { EndOfFrame(); }, -50));
}

void SceneManager::Uninstall() {
  auto& s = S();
  if (s.world && World::Current() == s.world)
    for (int id : s.systems) s.world->RemoveSystem(id);
  s.systems.clear();
  s.builder.reset();
  s.op.reset();
  s.world = nullptr;
  s.active.clear();
}

void SceneManager::LoadScene(const std::string& name) {
  auto& s = S();
  if (!s.world) return;
  auto b = std::make_unique<data::LevelBuilder>(*s.world, name);
  if (!b->Valid()) {
    Log::Error("Scene " + name + " cannot be loaded");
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
    Log::Error("Scene " + name + " cannot be loaded");
    op->isDone = true;
    return op;
  }
  s.builder = std::move(b);
  s.pendingName = name;
  s.op = op;
  return op;
}

void SceneManager::ReloadCurrent() { S().reload = true; }
const std::string& SceneManager::ActiveSceneName() { return S().active; }
bool SceneManager::IsLoading() { return bool(S().builder); }

}  // namespace eng
