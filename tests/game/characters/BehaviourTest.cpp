/*
 * Checks the life cycle of behaviours under a person's manager, using probes that log their start,
 * repeat, update and stop calls along with the values passed. A start request first passes the
 * refusal rules, then the probe's start handler runs, and only after that does the behaviour count
 * as active and receive updates. Handlers call back into the manager in several tests, because
 * starting or stopping from inside a pass is where order matters. Frames have to be stepped for
 * updates and delayed starts, while direct starts and stops take effect within the call.
 */
#include "PeopleFixture.h"

using game::BehaviourValue;

namespace {

TEST_F(PeopleFixture, ManagerCollectsBehavioursNamedAfterTheirObjects) {
  auto p = MakePerson({"Walk", "Wait"});
  EXPECT_EQ(p.manager->allBehaviours.size(), 2u);
  EXPECT_EQ(p.manager->GetABehaviour("Wait"), p.probes[1]);
  EXPECT_EQ(p.probes[0]->manager.Get(), p.manager);
  EXPECT_EQ(p.manager->GetABehaviour("Nope"), nullptr);
  EXPECT_EQ(p.character->GetBehaviourManager(), p.manager);
  EXPECT_EQ(p.manager->GetCharacter(), p.character);
}

TEST_F(PeopleFixture, StartRulesForRepeatableAndNonRepeatable) {
  auto p = MakePerson({"Once", "Again"});
  auto* once = p.probes[0];
  auto* again = p.probes[1];
  again->IsRepeatable = true;
  p.manager->StartABehaviour("Once", BehaviourValue{1});
  p.manager->StartABehaviour("Once", BehaviourValue{2});
  // A second start of an active behaviour that is not repeatable is dropped without any call.
  EXPECT_EQ(once->calls, (std::vector<std::string>{"start"}));
  p.manager->StartABehaviour("Again", BehaviourValue{1});
  p.manager->StartABehaviour("Again", BehaviourValue{2});
  EXPECT_EQ(again->calls, (std::vector<std::string>{"start", "repeat"}));
  // Values are logged call by call, so index 1 holds what the repeat received. The repeat adds no
  // second entry to the active list, which stays at two.
  EXPECT_EQ(game::BehaviourArg<int>(again->values[1]), 2);
  EXPECT_EQ(p.manager->activeBehaviours.size(), 2u);
}

TEST_F(PeopleFixture, RefusedStartsMakeNoCalls) {
  auto p = MakePerson({"A", "B", "C"});
  auto* a = p.probes[0];
  auto* b = p.probes[1];
  auto* c = p.probes[2];
  // The block applies only while A is active, so A has to be started before B is tried.
  b->dontStartIfTheseBehavioursAreActive.emplace_back(a);
  c->IsAvailable = false;
  p.manager->StartABehaviour(a);
  p.manager->StartABehaviour(b);
  p.manager->StartABehaviour(c);
  EXPECT_TRUE(b->calls.empty());
  EXPECT_TRUE(c->calls.empty());
  p.manager->StopABehaviour(b);  // not active: no stop call
  EXPECT_TRUE(b->calls.empty());
  p.root->SetActive(false);
  p.manager->StartABehaviour(c);
  EXPECT_TRUE(c->calls.empty());
}

TEST_F(PeopleFixture, InsideItsStartABehaviourIsNotYetActiveAndCannotKillItself) {
  auto p = MakePerson({"A"});
  auto* a = p.probes[0];
  bool activeDuringStart = true;
  a->onStart = [&] {
    activeDuringStart = p.manager->IsBehaviourActive(a);
    // The manager lists a behaviour as active only after its start handler returns. KillSelf
    // therefore finds nothing to stop here, and A still becomes active afterwards.
    a->KillSelf();
  };
  p.manager->StartABehaviour(a);
  EXPECT_FALSE(activeDuringStart);
  EXPECT_TRUE(p.manager->IsBehaviourActive("A"));
  EXPECT_EQ(a->Count("stop"), 0);
}

TEST_F(PeopleFixture, StopAllWithAListKeepsTheNamedAndNullStopsNothing) {
  auto p = MakePerson({"A", "B", "C"});
  for (auto* b : p.probes) p.manager->StartABehaviour(b);
  // A stop handler cannot start anything while everything is being stopped.
  p.probes[0]->onStop = [&] { p.manager->StartABehaviour(p.probes[0]); };
  std::vector<std::string> keep{"B"};
  p.manager->StopAllBehaviours(&keep);
  EXPECT_FALSE(p.manager->IsBehaviourActive("A"));
  EXPECT_TRUE(p.manager->IsBehaviourActive("B"));
  EXPECT_FALSE(p.manager->IsBehaviourActive("C"));
  EXPECT_EQ(p.probes[0]->Count("start"), 1);

  // Null and an empty list mean opposite things: null stops nothing, while an empty list names
  // nothing to keep and so stops everything.
  p.manager->StopAllBehaviours(nullptr);
  EXPECT_TRUE(p.manager->IsBehaviourActive("B"));
  // A probe left unavailable would have its later starts refused.
  for (auto* b : p.probes) EXPECT_TRUE(b->IsAvailable);
  std::vector<std::string> none;
  p.manager->StopAllBehaviours(&none);
  EXPECT_TRUE(p.manager->activeBehaviours.empty());
  EXPECT_TRUE(p.probes[1]->LastFinishTime.has_value());
}

TEST_F(PeopleFixture, UpdatePassUsesSnapshots) {
  auto p = MakePerson({"First", "Second", "Late"});
  auto* first = p.probes[0];
  auto* second = p.probes[1];
  auto* late = p.probes[2];
  p.manager->StartABehaviour(first);
  p.manager->StartABehaviour(second);
  // The first stops the second and starts a third during the pass.
  bool done = false;
  // The guard limits this to the first update, so the second frame shows only the after-effects of
  // the first.
  first->onUpdate = [&] {
    if (done) return;
    done = true;
    second->KillSelf();
    p.manager->StartABehaviour(late);
  };
  Frames(1);
  EXPECT_EQ(second->Count("update"), 1) << "stopped during the pass, still updated this frame";
  EXPECT_EQ(late->Count("update"), 0) << "started during the pass, first updated next frame";
  Frames(1);
  EXPECT_EQ(second->Count("update"), 1);
  EXPECT_EQ(late->Count("update"), 1);
}

TEST_F(PeopleFixture, InitialBehavioursStartBetweenHalfAndOneAndAHalfSecondsWithTrue) {
  for (int seed = 1; seed <= 5; ++seed) {
    // Each seed gives the random delay another draw, so the bounds are tried on five delays.
    eng::Random::Seed(static_cast<uint64_t>(seed));
    auto p = MakePerson({"Idle"}, "P" + std::to_string(seed));
    p.manager->initialBehaviour.emplace_back(p.probes[0]);
    // Re-enable so the waiting routine sees the initial list.
    p.root->SetActive(false);
    p.root->SetActive(true);
    const float enabledAt = eng::Time::time();
    float startedAt = -1;
    // 200 frames are about 3.3 seconds, well past the longest allowed delay, so a start that never
    // comes fails the assertion below instead of looping forever.
    for (int i = 0; i < 200 && startedAt < 0; ++i) {
      Frames(1);
      if (p.probes[0]->Count("start")) startedAt = eng::Time::time();
    }
    ASSERT_GE(startedAt, 0);
    EXPECT_GE(startedAt - enabledAt, 0.5f - 1e-3f);
    // The start can only be seen on a frame boundary, hence two frames of slack on the upper
    // bound.
    EXPECT_LE(startedAt - enabledAt, 1.5f + 2.f / 60);
    EXPECT_TRUE(game::BehaviourArg<bool>(p.probes[0]->values[0]));
    EXPECT_TRUE(p.manager->IsInitialBehaviourStarted());
    // Removed at once so that the next seed runs without this person in the world.
    world().DestroyImmediate(p.root);
  }
}

TEST_F(PeopleFixture, AnInactiveCharacterGetsNoUpdatesButKeepsItsActiveList) {
  auto p = MakePerson({"A"});
  p.manager->StartABehaviour(p.probes[0]);
  p.root->SetActive(false);
  Frames(3);
  EXPECT_EQ(p.probes[0]->Count("update"), 0);
  EXPECT_TRUE(p.manager->IsBehaviourActive("A"));
  p.root->SetActive(true);
  // Updates resume with no new start, because the active list outlived the inactive spell.
  Frames(1);
  EXPECT_EQ(p.probes[0]->Count("update"), 1);
}

TEST_F(PeopleFixture, DesignerEventsStartAndStopOtherBehaviours) {
  auto p = MakePerson({"Walk", "Wander"});
  auto* walk = p.probes[0];
  auto* wander = p.probes[1];
  p.manager->StartABehaviour(wander);
  // The call is bound by names: the target object, the component type on it and the method to run.
  // Wander is already active by then, so KillSelf has something to stop.
  eng::PersistentCall kill;
  kill.target = wander->gameObject();
  kill.type = "ProbeBehaviour";
  kill.method = "KillSelf";
  walk->OnStarted.calls.push_back(kill);
  p.manager->StartABehaviour(walk);
  EXPECT_FALSE(p.manager->IsBehaviourActive("Wander"));
}

TEST_F(PeopleFixture, ASecondGlobalManagerRemovesItself) {
  auto* other = world().CreateObject("Other");
  other->AddComponent<game::GlobalBehaviourManager>();
  Frames(1);
  EXPECT_EQ(game::GlobalBehaviourManager::Instance(), global);
  // The duplicate needs one frame to remove itself, and the fixture's manager stays the instance.
  EXPECT_EQ(world().Find("Other"), nullptr);
}

TEST_F(PeopleFixture, DyingStopsEverythingAndTriggersDie) {
  auto p = MakePerson({"A"});
  p.manager->StartABehaviour(p.probes[0]);
  Frames(1);
  auto* health = p.root->GetComponent<game::CharacterHealthController>();
  EXPECT_TRUE(p.character->IsAlive());
  // No frame is stepped after the fatal hit, so the stop call, the switched-off manager object and
  // the trigger must all happen inside DecreaseHealth.
  health->DecreaseHealth(100);
  EXPECT_FALSE(p.character->IsAlive());
  EXPECT_EQ(p.probes[0]->Count("stop"), 1);
  EXPECT_FALSE(p.manager->gameObject()->activeSelf());
  EXPECT_TRUE(p.animator->GetTrigger("Die"));
}

}  // namespace
