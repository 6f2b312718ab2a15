/*
 * Checks how an Animator stores named parameters and hands them to the pose driver it evaluates. A
 * Recorder stands in for a real rig: each world step that poses it appends the time step and the
 * state of the "Die" trigger, and the tests compare those lists with what they set beforehand.
 * Parameters take their kind from the first set or from declared data, and later calls of another
 * kind are refused. Two small field visitors feed JSON into the Animator and collect what it
 * writes back. The order in which components are added matters, since an Animator looks for its
 * driver when it is added and again when it starts.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/SessionTest.h"

using eng::Animator;
using eng::AnimParamType;

namespace {

// Records what it saw on each evaluation.
class Recorder : public eng::Component, public eng::IPoseDriver {
  TYPE_INFO(Recorder, eng::Component)
 public:
  // Both lists grow together, so index i in `dts` and in `fired` belongs to the same evaluation.
  // The trigger is read before it may be set again, so a re-fire shows up in a later entry, not in
  // this one.
  void Pose(const Animator& a, float dt) override {
    dts.push_back(dt);
    fired.push_back(a.GetTrigger("Die"));
    if (refireOnce) {
      refireOnce = false;
      // Drivers get a const Animator. The object itself is not const, so casting here is well
      // defined and imitates game code that sets a trigger in the middle of an evaluation.
      const_cast<Animator&>(a).SetTrigger("Die");
    }
  }
  std::vector<float> dts;
  std::vector<bool> fired;
  bool refireOnce = false;
};

struct AnimatorTest : SessionTest {
  void SetUp() override {
    go = world().CreateObject("Customer");
    // The Recorder goes on before the Animator, so the Animator can find it as soon as it is
    // added.
    rec = go->AddComponent<Recorder>();
    anim = go->AddComponent<Animator>();
  }
  eng::GameObject* go = nullptr;
  Recorder* rec = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, UnknownParametersReadAsDefaultsAndAreCreatedByTheirFirstSet) {
  eng::LogCapture log;
  EXPECT_EQ(anim->GetFloat("MovementInput"), 0.f);
  EXPECT_EQ(anim->GetInteger("OrderNo"), 0);
  EXPECT_FALSE(anim->GetBool("IsCarrying"));
  EXPECT_FALSE(anim->GetTrigger("Puke"));
  // Has to be checked before the first set below, because setting is what creates a parameter.
  EXPECT_EQ(anim->ParameterCount(), 0u) << "reading creates nothing";

  anim->SetFloat("MovementInput", 0.8f);
  anim->SetInteger("OrderNo", 3);
  anim->SetBool("IsCarrying", true);
  anim->SetTrigger("Puke");
  EXPECT_FLOAT_EQ(anim->GetFloat("MovementInput"), 0.8f);
  EXPECT_EQ(anim->GetInteger("OrderNo"), 3);
  EXPECT_TRUE(anim->GetBool("IsCarrying"));
  EXPECT_TRUE(anim->GetTrigger("Puke"));

  const std::map<std::string, AnimParamType> kinds = {{"MovementInput", AnimParamType::Float},
                                                      {"OrderNo", AnimParamType::Int},
                                                      {"IsCarrying", AnimParamType::Bool},
                                                      {"Puke", AnimParamType::Trigger}};
  for (auto& [name, kind] : kinds) {
    AnimParamType t{};
    ASSERT_TRUE(anim->ParameterType(name, t)) << name;
    EXPECT_EQ(t, kind) << name;
  }
  EXPECT_EQ(log.Entries().size(), 0u) << "nothing about parameters is logged";
}

// One step is one evaluation here, so `fired` reads true, false for the first part, false after
// the reset, then true, true, false for the re-fired trigger: six entries in all.
TEST_F(AnimatorTest, ATriggerIsSeenByExactlyOnePoseEvaluation) {
  anim->SetTrigger("Die");
  world().Step(1.f / 60);
  world().Step(1.f / 60);
  ASSERT_EQ(rec->fired.size(), 2u);
  EXPECT_TRUE(rec->fired[0]);
  EXPECT_FALSE(rec->fired[1]);
  EXPECT_FALSE(anim->GetTrigger("Die"));

  // Reset before any evaluation: never seen.
  anim->SetTrigger("Die");
  anim->ResetTrigger("Die");
  world().Step(1.f / 60);
  EXPECT_FALSE(rec->fired.back());

  // Set again while being posed: kept for the next evaluation, not swallowed by this one.
  anim->SetTrigger("Die");
  // The third step after this shows that the re-fired trigger is itself used up after one
  // evaluation.
  rec->refireOnce = true;
  world().Step(1.f / 60);
  world().Step(1.f / 60);
  world().Step(1.f / 60);
  ASSERT_EQ(rec->fired.size(), 6u);
  EXPECT_TRUE(rec->fired[3]);
  EXPECT_TRUE(rec->fired[4]);
  EXPECT_FALSE(rec->fired[5]);
}

// A trigger is used up by a pose evaluation, not by the passing of time. A disabled Animator does
// not evaluate, so the trigger outlasts both steps and reaches the first evaluation after
// enabling.
TEST_F(AnimatorTest, TriggerWaitsWhileNothingPosesIt) {
  anim->SetEnabled(false);
  anim->SetTrigger("Die");
  world().Step(1.f / 60);
  world().Step(1.f / 60);
  EXPECT_TRUE(rec->fired.empty());
  EXPECT_TRUE(anim->GetTrigger("Die"));
  anim->SetEnabled(true);
  world().Step(1.f / 60);
  ASSERT_EQ(rec->fired.size(), 1u);
  EXPECT_TRUE(rec->fired[0]);
}

TEST_F(AnimatorTest, AKindMismatchChangesNothingAndIsLoggedOncePerParameter) {
  anim->SetBool("IsCarrying", true);
  anim->SetFloat("MovementInput", 0.5f);
  // Capturing starts after the two valid sets, so the count below covers just the mismatches.
  eng::LogCapture log;
  // Three rounds of four mismatched calls make twelve, yet two warnings are expected: one per
  // parameter. "IsCarrying" is misused as a float, a trigger and an int, and only the first of
  // these, the float, is reported.
  for (int i = 0; i < 3; ++i) {
    anim->SetFloat("IsCarrying", 0.f);
    anim->SetTrigger("IsCarrying");
    EXPECT_EQ(anim->GetInteger("IsCarrying"), 0);
    anim->SetBool("MovementInput", false);
  }
  EXPECT_TRUE(anim->GetBool("IsCarrying"));
  EXPECT_FLOAT_EQ(anim->GetFloat("MovementInput"), 0.5f);
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("\"IsCarrying\" is a bool, not a float"));
  EXPECT_TRUE(log.Contains("\"MovementInput\" is a float, not a bool"));
  AnimParamType t{};
  ASSERT_TRUE(anim->ParameterType("IsCarrying", t));
  EXPECT_EQ(t, AnimParamType::Bool);
}

// A step of 0.1 at speed 0.5 gives the driver 0.05. At speed 0 the driver is still called, with a
// time step of 0, so there are two entries rather than one.
TEST_F(AnimatorTest, SpeedScalesThePoseTimeAndZeroFreezesIt) {
  anim->speed = 0.5f;
  world().Step(0.1f);
  anim->speed = 0;
  world().Step(0.1f);
  ASSERT_EQ(rec->dts.size(), 2u);
  EXPECT_FLOAT_EQ(rec->dts[0], 0.05f);
  EXPECT_FLOAT_EQ(rec->dts[1], 0.f);
}

using AnimatorDriverTest = SessionTest;

// Uses the plain session because the Recorder has to sit on a child object here, not beside the
// Animator.
TEST_F(AnimatorDriverTest, FindsADriverInItsChildrenAndSurvivesItsDestruction) {
  auto* body = world().CreateObject("Body");
  auto* model = world().CreateObject("Model", body);
  auto* rec = model->AddComponent<Recorder>();
  auto* anim = body->AddComponent<Animator>();
  ASSERT_EQ(anim->poseDriver(), rec);
  world().Step(1.f / 60);
  EXPECT_EQ(rec->dts.size(), 1u);
  // `rec` belongs to the destroyed model, so it must not be used from here on.
  world().Destroy(model);
  world().Step(1.f / 60);
  world().Step(1.f / 60);
  EXPECT_EQ(anim->poseDriver(), nullptr);

  // A driver set from code wins over the search.
  auto* other = world().CreateObject("Other");
  auto* rec2 = other->AddComponent<Recorder>();
  anim->SetPoseDriver(rec2, rec2->Handle());
  world().Step(1.f / 60);
  EXPECT_EQ(rec2->dts.size(), 1u);
}

TEST_F(AnimatorDriverTest, ADriverAddedAfterTheAnimatorIsFoundAtStart) {
  auto* body = world().CreateObject("Body");
  auto* anim = body->AddComponent<Animator>();
  EXPECT_EQ(anim->poseDriver(), nullptr);
  auto* rec = body->AddComponent<Recorder>();
  // The search is repeated when the Animator starts, early enough in the first step for the driver
  // to be posed in that same step.
  world().Step(1.f / 60);
  EXPECT_EQ(anim->poseDriver(), rec);
  EXPECT_EQ(rec->dts.size(), 1u);
}

// The parameters a template declares, read through the field visitor.
class JsonReader : public eng::FieldVisitor {
 public:
  // Keeps a reference, so the JSON must outlive this reader and the readers nested from it.
  explicit JsonReader(const eng::Json& j) : j_(j) {}
  Mode GetMode() const override { return Mode::Read; }
  // The pointer leads into the caller's JSON; null means that the field is absent.
  const eng::Json* Find(std::string_view name) const override {
    auto it = j_.find(std::string(name));
    return it == j_.end() ? nullptr : &*it;
  }
  void Store(std::string_view, eng::Json) override {}
  void DeferRef(const eng::Json&, std::function<void(eng::GameObject*)>) override {}
  eng::Json RefToJson(const eng::GameObject*) const override { return nullptr; }
  // `from` must not be null here, as it is dereferenced without a check.
  std::unique_ptr<eng::FieldVisitor> Nested(const eng::Json* from, eng::Json*) override {
    return std::make_unique<JsonReader>(*from);
  }

 private:
  const eng::Json& j_;
};
// Stores straight into the caller's object. Nested writers get a reference to the part they fill,
// so their fields land in the same document.
class JsonWriter : public eng::FieldVisitor {
 public:
  explicit JsonWriter(eng::Json& j) : j_(j) {}
  Mode GetMode() const override { return Mode::Write; }
  const eng::Json* Find(std::string_view) const override { return nullptr; }
  void Store(std::string_view name, eng::Json v) override { j_[std::string(name)] = std::move(v); }
  void DeferRef(const eng::Json&, std::function<void(eng::GameObject*)>) override {}
  eng::Json RefToJson(const eng::GameObject*) const override { return nullptr; }
  std::unique_ptr<eng::FieldVisitor> Nested(const eng::Json*, eng::Json* to) override {
    return std::make_unique<JsonWriter>(*to);
  }

 private:
  eng::Json& j_;
};

TEST_F(AnimatorTest, DeclaredParametersFromDataKeepTheirKindAndWriteBack) {
  // Covers a bool given as a number, a trigger without a value, which must read as not set, and a
  // type the Animator does not know.
  eng::Json data = eng::Json::parse(R"({"speed": 2,
    "parameters": [{"name": "IsOpen", "type": "bool", "value": 1},
                   {"name": "OrderNo", "type": "int", "value": 2},
                   {"name": "Drive", "type": "trigger"},
                   {"name": "Odd", "type": "quaternion"}]})");
  eng::LogCapture log;
  JsonReader r(data);
  anim->Fields(r);
  EXPECT_FLOAT_EQ(anim->speed, 2.f);
  EXPECT_TRUE(anim->GetBool("IsOpen"));
  EXPECT_EQ(anim->GetInteger("OrderNo"), 2);
  EXPECT_FALSE(anim->GetTrigger("Drive"));
  EXPECT_FALSE(anim->HasParameter("Odd"));
  EXPECT_TRUE(log.Contains("unknown parameter type \"quaternion\""));
  // No bool was ever set from code, so the refusal shows that the declared type alone fixes the
  // kind.
  anim->SetFloat("IsOpen", 1.f);
  EXPECT_TRUE(log.Contains("\"IsOpen\" is a bool, not a float"));

  anim->SetTrigger("Drive");
  eng::Json out = eng::Json::object();
  JsonWriter w(out);
  anim->Fields(w);
  // Four were declared and "Odd" was dropped, which leaves three. "Drive" at index 2 shows that
  // they are written in the order they were declared, not sorted by name.
  ASSERT_EQ(out["parameters"].size(), 3u);
  EXPECT_EQ(out["parameters"][2]["name"], "Drive");
  EXPECT_EQ(out["parameters"][2]["type"], "trigger");
  EXPECT_EQ(out["parameters"][2]["value"], 1.0);
}

}  // namespace
