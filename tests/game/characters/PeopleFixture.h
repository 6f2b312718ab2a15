/*
 * Builds people for tests directly in code, with behaviours that log the calls made on them. SetUp
 * seeds the random generator and creates the global behaviour manager, so both are in place before
 * a test calls MakePerson. The person's manager then drives the probes while Frames steps the
 * world, and a test reads the result from each probe's lists or reacts in the middle of a call
 * through its hooks.
 */
#pragma once
// A world with routines and tweens, and people assembled in code the way a template lays them out.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/characters/Behaviour.h"
#include "game/characters/Character.h"
#include "tests/support/SessionTest.h"

// Records what the manager does to it.
class ProbeBehaviour : public game::Behaviour {
  TYPE_INFO(ProbeBehaviour, game::Behaviour)
 public:
  std::vector<std::string> calls;
  std::vector<game::BehaviourValue> values;
  // Optional hooks, skipped while empty. onStart and onStop run after the base class call, so they
  // see the state it leaves behind.
  std::function<void()> onStart, onUpdate, onStop;
  void OnStart(const game::BehaviourValue& v) override {
    calls.push_back("start");
    values.push_back(v);
    Behaviour::OnStart(v);
    if (onStart) onStart();
  }
  // Unlike OnStart and OnStop this does not forward to the base. Starts and repeats both append to
  // values, so values lines up with those entries of calls, not with updates or stops.
  void OnRepeat(const game::BehaviourValue& v) override {
    calls.push_back("repeat");
    values.push_back(v);
  }
  void OnUpdate() override {
    calls.push_back("update");
    if (onUpdate) onUpdate();
  }
  void OnStop() override {
    calls.push_back("stop");
    Behaviour::OnStop();
    if (onStop) onStop();
  }
  int Count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

class PeopleFixture : public SessionTest {
 protected:
  void SetUp() override {
    // A fixed seed makes the random choices of a test repeat from run to run.
    eng::Random::Seed(99);
    auto* g = world().CreateObject("GlobalBehaviourManager");
    global = g->AddComponent<game::GlobalBehaviourManager>();
  }
  struct Person {
    eng::GameObject* root = nullptr;
    game::Character* character = nullptr;
    game::BehaviourManager* manager = nullptr;
    game::AnimatorHandler* handler = nullptr;
    eng::Animator* animator = nullptr;
    std::vector<ProbeBehaviour*> probes;
  };
  // A person with behaviours named `names` (ProbeBehaviours), built inactive and then enabled.
  Person MakePerson(const std::vector<std::string>& names, const std::string& name = "Person") {
    Person p;
    p.root = world().CreateObject(name);
    // Nothing below the root is active in the hierarchy until the whole tree stands.
    p.root->SetActive(false);
    auto* model = world().CreateObject("Model", p.root);
    p.animator = model->AddComponent<eng::Animator>();
    p.handler = model->AddComponent<game::AnimatorHandler>();
    auto* bm = world().CreateObject("Behaviours", p.root);
    p.manager = bm->AddComponent<game::BehaviourManager>();
    // Each probe gets its own child object, and the order is kept: probes[i] belongs to names[i].
    for (auto& n : names) p.probes.push_back(world().CreateObject(n, bm)->AddComponent<ProbeBehaviour>());
    p.character = p.root->AddComponent<game::Character>();
    p.root->AddComponent<game::CharacterHealthController>();
    p.root->SetActive(true);
    return p;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Step(1.f / 60);
  }
  game::GlobalBehaviourManager* global = nullptr;
};
