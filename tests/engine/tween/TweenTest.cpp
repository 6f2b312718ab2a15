/*
 * Steps a test world frame by frame and compares transforms, callback counters and handle state
 * with values worked out by hand. A tween started on the fixture's box, or on an object made in
 * the test, does nothing until frames run, and the tests read its effects between steps. The step
 * is 1/60 s, so every expected position follows from a frame count: 30 frames are half of a
 * one-second tween. Table tests call Fresh() for each case so that no tween or object carries
 * over. The small components below exist to start, target or destroy things from within a frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

using namespace eng;
using namespace eng::tween;
using tween_test::ExpectNear;

namespace {
struct TweenTest : tween_test::TweenFixture {};

// Destroys its own object from inside Update, in the middle of a running frame. It idles until
// armed, so the tweens on the object can get under way first.
class Destroyer : public Component {
  TYPE_INFO(Destroyer, Component)
 public:
  bool armed = false;
  void Update() override {
    if (armed) world().Destroy(gameObject());
  }
};

// Issues a single Move from its first Update; without `done` each frame would add another tween on
// the same transform.
class Starter : public Component {
  TYPE_INFO(Starter, Component)
 public:
  bool done = false;
  void Update() override {
    if (!done) tween::Move(transform(), Vec3(6, 0, 0), 1.f);
    done = true;
  }
};

// A target whose value is a plain member, so it can be animated only through a getter and a
// setter.
class Fader : public Component {
  TYPE_INFO(Fader, Component)
 public:
  float alpha = 1;
};
}  // namespace

TEST_F(TweenTest, MoveEndsExactlyOnItsLastFrameAndCompletesOnce) {
  int completes = 0, kills = 0;
  const Vec3 end(1.5f, -2.f, 3.25f);
  Tween tw = Move(t, end, 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Frames(30);
  // Half of the time gives half of the way, so the default ease has to be linear here; the other
  // midpoint checks rely on that too.
  ExpectNear(t->position(), end * 0.5f);
  Frames(29);
  EXPECT_NE(t->position(), end);
  EXPECT_TRUE(tw.IsActive());
  Frames(1);
  EXPECT_EQ(t->position(), end);  // exactly, not nearly
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // A finished tween that was still writing would pull the box away from this new position.
  t->SetPosition(Vec3(9));
  Frames(30);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t->position(), Vec3(9));
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
  bool started = false;
  Move(t, Vec3(10, 0, 0), 1.f).SetDelay(0.5f).OnStart([&] { started = true; });
  Seconds(0.25f);
  EXPECT_EQ(t->position(), Vec3(0));
  t->SetPosition(Vec3(4, 0, 0));  // moved by game code during the delay
  // 0.45 s in total, still short of the 0.5 s delay, so neither OnStart nor a write may have
  // happened.
  Seconds(0.2f);
  EXPECT_FALSE(started);
  EXPECT_EQ(t->position(), Vec3(4, 0, 0));
  Seconds(0.55f);  // 0.5 s after the delay ended
  EXPECT_TRUE(started);
  // Halfway from the moved start 4 to 10 is 7; a start value read at creation would give 5.
  ExpectNear(t->position(), Vec3(7, 0, 0), 1e-3f);
  Seconds(0.5f);
  EXPECT_EQ(t->position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, KillWithOrWithoutCompleting) {
  struct Case {
    bool complete;
    float waitFirst;  // seconds before the kill (0: still in its delay)
    Vec3 expected;
    int completes;
  };
  const Case cases[] = {
      {false, 0.5f, Vec3(2, 0, 0), 0},
      {true, 0.5f, Vec3(4, 0, 0), 1},
      {true, 0.f, Vec3(4, 0, 0), 1},  // before it even started: reads the start, jumps to the end
      {false, 0.f, Vec3(0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "complete " << c.complete << " after " << c.waitFirst);
    Fresh();
    t->SetPosition(Vec3(0));
    int completes = 0, kills = 0;
    Tween tw = Move(t, Vec3(4, 0, 0), 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    // With no wait, Seconds(0) steps no frame at all, so the tween is killed before its first
    // update and while still in this delay.
    if (c.waitFirst == 0) tw.SetDelay(1.f);
    Seconds(c.waitFirst);
    tw.Kill(c.complete);
    ExpectNear(t->position(), c.expected, 1e-4f);
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(tw.IsActive());
    // 1.5 s outlasts the tween, or the delay plus half of the tween, so anything that survived the
    // kill would show up as movement or a further callback.
    Frames(90);
    tw.Kill(true);  // a dead handle does nothing
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(kills, 1);
    ExpectNear(t->position(), c.expected, 1e-4f);
  }
}

TEST_F(TweenTest, KillByTargetFromInsideAnotherTweensCallbacksIsSafe) {
  GameObject* other = world().CreateObject("Other");
  Transform* o = other->transform();
  // `killed` starts at -1 so that a callback that never reached frame 10 differs from a kill that
  // matched nothing.
  int otherUpdates = 0, otherKills = 0, killed = -1;
  Move(o, Vec3(0, 5, 0), 1.f).OnUpdate([&] { ++otherUpdates; }).OnKill([&] { ++otherKills; });
  Scale(o, 3.f, 1.f);
  // Update order is creation order: this one runs after the two above, then kills them mid-update.
  Move(t, Vec3(1, 0, 0), 0.5f).OnUpdate([&] {
    if (Time::frameCount() == 10) killed = Tweens::Kill(o);
  });
  Frames(10);
  EXPECT_EQ(killed, 2);
  EXPECT_FALSE(Tweens::IsTweening(o));
  Vec3 pos = o->position();
  // Long enough for both killed tweens to have reached their ends, had they gone on.
  Frames(60);
  EXPECT_EQ(o->position(), pos);
  // Ten and not nine: the victim had already updated in frame 10 when the later tween killed it.
  EXPECT_EQ(otherUpdates, 10);
  EXPECT_EQ(otherKills, 1);
  EXPECT_EQ(t->position(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, CallbacksCanKillThemselvesAndStartNewTweens) {
  int completes = 0;
  // Declared before the assignment because the callbacks capture the handle by reference. They
  // first run on a later frame, when it already refers to the tween.
  Tween self;
  self = Move(t, Vec3(1, 0, 0), 1.f).OnUpdate([&] {
    if (self.Elapsed() >= 0.5f) self.Kill(true);  // completing from its own OnUpdate
  }).OnComplete([&] {
    ++completes;
    // Chained tween made inside a callback: first moves on the next update.
    Move(t, Vec3(1, 2, 0), 0.5f);
    // Of the two tweens made in this callback only the one started after this call survives, which
    // is why one is active afterwards.
    Tweens::Kill(t);  // also kills the new one: it is already registered
    Move(t, Vec3(1, 3, 0), 0.5f);
  });
  Seconds(0.5f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t->position(), Vec3(1, 0, 0));
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Frames(1);
  // One frame is 1/30 of the 0.5 s tween, so y has covered 3/30 of the way.
  ExpectNear(t->position(), Vec3(1, 3.f / 30, 0));
  Seconds(0.5f);
  EXPECT_EQ(t->position(), Vec3(1, 3, 0));
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, TweenCreatedDuringAnUpdateStartsMovingInThatFramesTweenPhase) {
  // Component Update runs before the tween phase of the same frame.
  box->AddComponent<Starter>();
  Frames(1);
  // The first frame already counts: 6 units in 60 frames is 0.1 a frame. Sixty frames in total
  // therefore reach the end.
  ExpectNear(t->position(), Vec3(0.1f, 0, 0));
  Frames(59);
  EXPECT_EQ(t->position(), Vec3(6, 0, 0));
}

TEST_F(TweenTest, Loops) {
  struct Case {
    LoopType type;
    int loops;
    Vec3 atEnd;
    Vec3 atOneAndAHalf;  // halfway through the second loop
  };
  // Each loop runs from 0 to 2 in one second. Yoyo turns back on every second loop, so two loops
  // end at 0 and three at 2. Incremental starts each loop where the last one ended: three loops
  // reach 6, and one and a half reach 3.
  const Case cases[] = {
      {LoopType::Yoyo, 2, Vec3(0), Vec3(1, 0, 0)},
      {LoopType::Yoyo, 3, Vec3(2, 0, 0), Vec3(1, 0, 0)},
      {LoopType::Restart, 2, Vec3(2, 0, 0), Vec3(1, 0, 0)},
      {LoopType::Incremental, 3, Vec3(6, 0, 0), Vec3(3, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " loops " << c.loops);
    Fresh();
    t->SetPosition(Vec3(0));
    int completes = 0;
    Tween tw = Move(t, Vec3(2, 0, 0), 1.f).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
    // Passing true includes the loops, so three loops of one second give 3.
    EXPECT_FLOAT_EQ(tw.Duration(true), float(c.loops));
    Seconds(1.5f);
    ExpectNear(t->position(), c.atOneAndAHalf, 1e-3f);
    Seconds(c.loops - 1.5f);
    ExpectNear(t->position(), c.atEnd, 1e-5f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw.IsActive());
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteAndCompleteAtTheEndOfTheirLoop) {
  int completes = 0;
  Tween pulse = Scale(t, 1.2f, 0.25f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // 30 s is 120 loops of 0.25 s. That count is even, so the next loop runs forward again and
  // Complete() has to land on 1.2 rather than on the starting scale.
  Seconds(30.f);
  EXPECT_TRUE(pulse.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(std::isinf(pulse.Duration(true)));
  Seconds(0.1f);  // inside a forward loop
  pulse.Complete();
  ExpectNear(t->localScale(), Vec3(1.2f), 1e-5f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(pulse.IsActive());
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
  GameObject* panel = world().CreateObject("Panel");
  Time::SetTimeScale(0);
  int done = 0, calls = 0;
  Move(t, Vec3(1, 0, 0), 0.5f);
  LocalMove(panel->transform(), Vec3(0, 1, 0), 0.5f).SetUpdate(true).OnComplete([&] { ++done; });
  DelayedCall(0.25f, [&] { ++calls; }).SetUpdate(true);
  DelayedCall(0.25f, [&] { ++calls; });
  // With the time scale at 0 these steps advance only the two tweens marked SetUpdate(true); the
  // plain Move and the plain call stay at their start.
  Seconds(0.5f);
  EXPECT_EQ(t->position(), Vec3(0));
  EXPECT_EQ(panel->transform()->localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(calls, 1);
  Time::SetTimeScale(2);
  // 0.25 s at double speed is 0.5 s of scaled time: enough to finish the Move and to fire the
  // second call. The unscaled call has already fired and must not do so again.
  Seconds(0.25f);
  EXPECT_EQ(t->position(), Vec3(1, 0, 0));
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, DestroyedTargetStopsItsTweensWithoutTouchingThem) {
  enum class How { Destroy, DestroyInsideTheFrame, DestroyImmediate };
  for (How how : {How::Destroy, How::DestroyInsideTheFrame, How::DestroyImmediate}) {
    SCOPED_TRACE(int(how));
    Fresh();
    GameObject* victim = world().CreateObject("Victim");
    Transform* vt = victim->transform();
    auto* destroyer = victim->AddComponent<Destroyer>();
    int updates = 0, completes = 0, kills = 0;
    Tween a = Move(vt, Vec3(3, 0, 0), 1.f).OnUpdate([&] { ++updates; });
    Tween b = ShakeRotation(vt, 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    auto seq = Sequence();
    // The steps add up to 6 s, so the sequence is still running after the 80 frames below and is
    // the one tween counted at the end.
    seq.Append(Scale(vt, 2.f, 0.5f)).Append(Jump(vt, Vec3(0, 0, 4), 1.f, 1, 0.5f)).AppendInterval(5.f);
    Frames(10);
    EXPECT_TRUE(Tweens::IsTweening(vt));
    // Taken before the destruction. In the armed case Update runs ahead of the tween phase, so
    // even that frame must add no update.
    int seen = updates;
    switch (how) {
      case How::Destroy: world().Destroy(victim); break;
      case How::DestroyInsideTheFrame: destroyer->armed = true; break;  // destroying during the frame
      case How::DestroyImmediate: world().DestroyImmediate(victim); break;
    }
    // Together with the first 10 frames this passes the one-second end of both tweens, so a
    // completion that was still pending would have fired.
    Frames(70);  // ASan: nothing may touch the freed object
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 0);  // silently
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(vt));
    EXPECT_EQ(Tweens::Kill(vt, true), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // the sequence has no owner of its own
    seq.Kill(true);
  }
}

TEST_F(TweenTest, GenericTweensStopWithTheirOwner) {
  auto* fader = box->AddComponent<Fader>();
  Color tint(1, 1, 1, 1);
  int writes = 0;
  // The last argument ties the tween to the component; the tint tween below has no owner and has
  // to run on after the component is destroyed.
  To([fader] { return fader->alpha; }, [fader, &writes](float a) {
        fader->alpha = a;
        ++writes;
      }, 0.f, 1.f,
     Ref<Fader>(fader));
  To([&] { return tint; }, [&](Color c) { tint = c; }, Color(1, 0, 0, 0.5f), 1.f);
  Seconds(0.5f);
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(tint.g, 0.5f, 1e-4f);
  // Alpha goes from 1 to 0.5, so halfway it is 0.75, while green goes from 1 to 0 and is at 0.5.
  EXPECT_NEAR(tint.a, 0.75f, 1e-4f);
  EXPECT_TRUE(Tweens::IsTweening(fader));
  int seen = writes;
  world().Destroy(fader);
  Seconds(0.5f);
  EXPECT_EQ(writes, seen);
  EXPECT_EQ(tint, Color(1, 0, 0, 0.5f));
}

TEST_F(TweenTest, VirtualCountsToItsEndValue) {
  std::vector<float> seen;
  int label = 0;
  Virtual(0.f, 250.f, 0.5f, [&](float v) {
    seen.push_back(v);
    label = int(v);
  }).SetEase(Ease::OutQuad);
  Seconds(1.f);
  // 0.5 s is 30 frames with one call each: there is no extra call for the start value and none in
  // the remaining half second. The assert also guards the back() below against an empty vector.
  ASSERT_EQ(seen.size(), 30u);
  EXPECT_EQ(seen.back(), 250.f);
  EXPECT_EQ(label, 250);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(TweenTest, KillAndQueriesByTarget) {
  GameObject* other = world().CreateObject("Other");
  int key = 0;  // a plain address as a key
  Move(t, Vec3(1), 1.f);
  Scale(t, 2.f, 1.f);
  Move(other->transform(), Vec3(1), 1.f);
  DelayedCall(5.f, [] {}, &key);
  auto seq = Sequence();
  seq.Append(Rotate(t, Vec3(0, 90, 0), 1.f));
  EXPECT_TRUE(Tweens::IsTweening(&key));
  // Two on the box, one on the other object, the delayed call and the sequence. The Rotate inside
  // the sequence is not counted by itself, though the kill by target below does count it.
  EXPECT_EQ(Tweens::ActiveCount(), 5);
  // Null matches nothing, not even the sequence, which was given no target.
  EXPECT_EQ(Tweens::Kill(nullptr), 0);
  EXPECT_EQ(Tweens::Kill(t), 3);  // including the one inside the sequence
  EXPECT_FALSE(Tweens::IsTweening(t));
  EXPECT_TRUE(Tweens::IsTweening(other->transform()));
  EXPECT_TRUE(seq.IsActive());  // a sequence only goes when its own target is killed
  EXPECT_EQ(Tweens::KillAll(), 3);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PausePlayAndElapsed) {
  Tween tw = Move(t, Vec3(2, 0, 0), 1.f).SetDelay(0.25f);
  Seconds(0.5f);
  // Elapsed() leaves out the delay: 0.5 s have passed, 0.25 s of them waiting.
  EXPECT_NEAR(tw.Elapsed(), 0.25f, 1e-4f);
  tw.Pause();
  EXPECT_FALSE(tw.IsPlaying());
  EXPECT_TRUE(tw.IsActive());
  Seconds(1.f);
  ExpectNear(t->position(), Vec3(0.5f, 0, 0), 1e-3f);
  tw.Play();
  // Only the remaining 0.75 s are needed, so the paused second did not count towards the tween.
  Seconds(0.75f);
  EXPECT_EQ(t->position(), Vec3(2, 0, 0));
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  t->SetPosition(Vec3(1, 1, 1));
  Move(t, Vec3(0, 2, 0), 0.5f).SetRelative().SetDelay(0.1f);
  Seconds(0.05f);
  t->SetPosition(Vec3(5, 1, 1));  // the offset applies to where it is when it starts
  Seconds(1.f);
  // The offset (0, 2, 0) is added to the (5, 1, 1) found when the delay ended, not to the (1, 1,
  // 1) at creation.
  EXPECT_EQ(t->position(), Vec3(5, 3, 1));
}

TEST_F(TweenTest, BadInputIsLoggedAndHarmless) {
  LogCapture log;
  // A null target yields an inactive handle, and the chained setters must still be callable on it;
  // its OnComplete would fail the test if it ran.
  Tween none = Move(nullptr, Vec3(1), 1.f).SetDelay(1.f).OnComplete([] { FAIL(); });
  EXPECT_FALSE(none.IsActive());
  none.Kill(true);
  int completes = 0;
  // A negative or NaN duration finishes on the first frame. Both tweens write the same position,
  // and the one created later writes last, so (0, 3, 0) remains.
  Move(t, Vec3(3, 0, 0), -1.f).OnComplete([&] { ++completes; });
  Move(t, Vec3(0, 3, 0), NAN).SetDelay(-2.f);
  Frames(1);
  EXPECT_EQ(t->position(), Vec3(0, 3, 0));
  EXPECT_EQ(completes, 1);
  // One each for the null target, the negative duration, the NaN duration and the negative delay.
  EXPECT_GE(log.CountLevel(LogLevel::Warning), 4);
  // A throwing callback is logged and the tween goes on to its end.
  Tween thrower = Move(t, Vec3(1, 1, 1), 0.1f).OnUpdate([] { throw std::runtime_error("label gone"); });
  // The tween needs 6 frames and its callback throws on its updates, so reaching the end shows
  // that an exception does not stop it.
  Frames(10);
  EXPECT_TRUE(log.Contains("label gone"));
  EXPECT_EQ(t->position(), Vec3(1, 1, 1));
}
