// Picking up, carrying, dropping and throwing.
#include "InteractionFixture.h"
#include "engine/ui/Graphic.h"
#include "game/interaction/InteractionDump.h"

namespace {

using eng::physics::Collider;
using eng::physics::Rigidbody;

TEST_F(InteractionFixture, AHeldObjectSitsAtItsHoldPointWithoutCollisions) {
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, true);
  // A scale of 2 before the pick-up gives the later check of local scale 1 its meaning: it can
  // pass only if holding resets the scale.
  box->gameObject()->transform()->SetLocalScale(eng::Vec3(2));
  hold->HoldTargetObject(box);
  eng::Transform* t = box->transform();
  EXPECT_TRUE(box->IsHeld());
  EXPECT_EQ(box->CurrentHoldPoint(), holdPoint);
  EXPECT_EQ(t->parent(), holdPoint->transform());
  EXPECT_EQ(t->localPosition(), eng::Vec3(0));
  EXPECT_EQ(t->localScale(), eng::Vec3(1));
  EXPECT_FALSE(box->GetComponent<Collider>()->enabled());
  EXPECT_TRUE(box->GetComponent<Rigidbody>()->isKinematic);
  // It comes along.
  player->transform()->SetPosition({3, 0, 0});
  // The box is a child of the hold point, so moving the player moves it without further help. The
  // two frames give per-frame code a chance to pull it away.
  Frames(2);
  EXPECT_NEAR(glm::distance(t->position(), holdPoint->transform()->position()), 0, 1e-4f);
  // The hold panel with its throw button.
  EXPECT_TRUE(Shown("HoldPanel"));
  EXPECT_TRUE(Shown("HoldPanel/DropButton"));
  EXPECT_EQ(holdUi->holdingNameText->text, "Box");
}

TEST_F(InteractionFixture, TheThrowButtonIsOfferedOnlyForThrowableObjects) {
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, false);
  box->isThrowOptionEnable = false;
  hold->HoldTargetObject(box);
  // Shown looks at activeInHierarchy, so a hidden panel would also make its button count as
  // hidden. Checking the panel first shows that the button itself is off.
  EXPECT_TRUE(Shown("HoldPanel"));
  EXPECT_FALSE(Shown("HoldPanel/DropButton"));
}

TEST_F(InteractionFixture, PickingUpASecondObjectDropsTheFirst) {
  auto* first = Holdable("First", {0, 0.2f, 1.5f}, false);
  auto* second = Holdable("Second", {1, 0.2f, 1.5f}, false);
  hold->HoldTargetObject(first);
  // No frame runs between the two calls and the checks, so the first object has to be released
  // within the second call itself.
  hold->HoldTargetObject(second);
  EXPECT_EQ(hold->CurrentHoldingObject(), second);
  EXPECT_FALSE(first->IsHeld());
  EXPECT_EQ(first->transform()->parent(), nullptr);
  EXPECT_TRUE(first->GetComponent<Collider>()->enabled());
}

TEST_F(InteractionFixture, WithoutAMatchingHoldPointNothingIsPickedUp) {
  // The capture has to exist before the pick-up, or it would miss the message.
  eng::LogCapture log;
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, false);
  // The fixture's single hold point has the id "DefaultHoldPoint", so this id finds no match. The
  // pick-up must then give up before touching the box: no parent, same position.
  box->holdPointID = "BackPack";
  hold->HoldTargetObject(box);
  EXPECT_TRUE(log.Contains("Missing hold point for BackPack!"));
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
  EXPECT_FALSE(box->IsHeld());
  EXPECT_EQ(box->transform()->parent(), nullptr);
  EXPECT_EQ(box->transform()->position(), eng::Vec3(0, 0.2f, 1.5f));
}

TEST_F(InteractionFixture, APhysicalObjectIsThrownAlongTheView) {
  Floor();
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, true);
  Look(30, -10);  // a little up, turned to the right
  hold->HoldTargetObject(box);
  Frames(1);
  // Start and view direction are read while the box is still held. After the drop the box moves,
  // and the throw could no longer be measured against them.
  const eng::Vec3 start = box->transform()->position();
  const eng::Vec3 along = forwardPoint->transform()->forward();
  // This call just records the wish. The manager acts on it during its next update, which is why
  // the box is still carried on the following line and gone one frame later.
  hold->DropPerformed();
  EXPECT_EQ(hold->CurrentHoldingObject(), box);  // taken on the next update
  Frames(1);
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
  EXPECT_FALSE(hold->_isDropPerformed);
  auto* rb = box->GetComponent<Rigidbody>();
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_TRUE(box->GetComponent<Collider>()->enabled());
  EXPECT_EQ(box->transform()->parent(), nullptr);
  Frames(1);
  // 500 N for one step on 1 kg: about 8.3 m/s along the view.
  const eng::Vec3 v = rb->velocity();
  // The bound of 6 sits well under 8.3, so losses in the first step, such as gravity, don't fail
  // the test.
  EXPECT_GT(glm::dot(v, along), 6.f);
  // 180 frames of 1/60 s are 3 s, time enough for the box to fly, land and settle.
  Frames(180);
  const eng::Vec3 end = box->transform()->position();
  eng::Vec3 flat = end - start;
  flat.y = 0;
  EXPECT_GT(glm::length(flat), 3.f);
  // Height is left out on both sides because the box falls. A dot product of 0.95 allows about 18
  // degrees of sideways drift from the view.
  EXPECT_GT(glm::dot(glm::normalize(flat), glm::normalize(eng::Vec3(along.x, 0, along.z))), 0.95f);
  // The floor's top is at y = 0 and the box is 0.4 high, so its centre rests at 0.2.
  EXPECT_NEAR(end.y, 0.2f, 0.05f);  // resting on the floor
  EXPECT_FALSE(Shown("HoldPanel"));
}

TEST_F(InteractionFixture, LookingDownADroppedObjectLandsAtTheFeet) {
  Floor();
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, true);
  // At 80 degrees down, the level part of the view is cos 80, about 0.17, so the throw goes mostly
  // into the floor.
  Look(0, 80);
  hold->HoldTargetObject(box);
  Frames(1);
  hold->DropPerformed();
  Frames(180);
  eng::Vec3 end = box->transform()->position();
  EXPECT_NEAR(end.y, 0.2f, 0.05f);
  // This is the distance from the origin, where the player stands, not from where the box was let
  // go.
  EXPECT_LT(glm::length(eng::Vec3(end.x, 0, end.z)), 1.5f);
}

TEST_F(InteractionFixture, ANonPhysicalObjectHopsInFrontOfThePlayer) {
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, false);
  player->transform()->SetPosition({1, 0, 2});
  Look(90);
  hold->HoldTargetObject(box);
  // Called directly, the release takes effect at once, without waiting for an update as
  // DropPerformed does.
  hold->ReleaseCurrentHoldingObject();
  EXPECT_FALSE(box->IsHeld());
  Frames(40);  // 0.5 s and a little more
  // Yaw 90 turns forward from +z to +x. From (1, 0, 2), one up and 2.5 ahead gives (3.5, 1, 2).
  // Without a rigid body the box stays there, so no floor is needed.
  const eng::Vec3 expected = eng::Vec3(1, 0, 2) + eng::Vec3(0, 1, 0) + eng::Vec3(1, 0, 0) * 2.5f;
  EXPECT_NEAR(glm::distance(box->transform()->position(), expected), 0, 1e-3f);
}

TEST_F(InteractionFixture, TheThrowButtonAsksForADrop) {
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, false);
  holdUi->OnClickDropButton();  // nothing carried: nothing asked
  EXPECT_FALSE(hold->_isDropPerformed);
  hold->HoldTargetObject(box);
  holdUi->OnClickDropButton();
  EXPECT_TRUE(hold->_isDropPerformed);
  Frames(1);
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
}

TEST_F(InteractionFixture, AFittedObjectIsLetGoWhereItIs) {
  auto* box = Holdable("Seat", {0, 0.2f, 1.5f}, false);
  eng::GameObject* place = world().CreateObject("Place");
  hold->HoldTargetObject(box);
  // The new parent is set before the release. An ordinary drop leaves the object without a parent;
  // this release has to keep the one it finds.
  box->transform()->SetParent(place->transform(), false);
  hold->ReleaseSpesific();
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
  EXPECT_EQ(box->transform()->parent(), place->transform());
  EXPECT_TRUE(box->GetComponent<Collider>()->enabled());
  EXPECT_FALSE(Shown("HoldPanel"));
}

TEST_F(InteractionFixture, HidingAHeldObjectTakesItOutOfTheWorld) {
  auto* box = Holdable("Box", {0, 0.2f, 1.5f}, false);
  hold->HoldTargetObject(box);
  // Hide is called on the object itself, without asking the hold manager for a release first, so
  // the object has to leave its hold point on its own.
  box->Hide();
  EXPECT_EQ(box->CurrentHoldPoint(), nullptr);
  EXPECT_FALSE(box->gameObject()->activeSelf());
  // Picking a hidden object up shows it again.
  hold->HoldTargetObject(box);
  EXPECT_TRUE(box->gameObject()->activeSelf());
}

TEST_F(InteractionFixture, DroppingLetsTheOtherKindsCleanUp) {
  game::HoldableObject* seen = nullptr;
  game::InteractionKinds::Get().dropped = [&](game::Player&, game::HoldableObject& h) { seen = &h; };
  auto* box = Holdable("Pack", {0, 0.2f, 1.5f}, false);
  hold->HoldTargetObject(box);
  hold->ReleaseCurrentHoldingObject();
  EXPECT_EQ(seen, box);
  // Cleared so that a second call of the hook, now with empty hands, would show.
  seen = nullptr;
  hold->ReleaseCurrentHoldingObject();  // empty hands
  EXPECT_EQ(seen, nullptr);
}

TEST_F(InteractionFixture, WhatIsAimedAndCarriedGoesIntoTheDump) {
  auto* box = Usable("Crate", {0, kEye, 1.5f});
  Frames(2);
  eng::Json section;
  game::DumpInteraction(section);
  EXPECT_EQ(section["aim"], box->gameObject()->Path());
  EXPECT_TRUE(section["holding"].is_null());
  auto* pack = Holdable("Pack", {0, 0.2f, -3}, false);
  hold->HoldTargetObject(pack);
  // The crate is now behind the player, and the carried pack can't take its place as the aim
  // because its collider is off while held.
  Look(180);
  Frames(2);
  // The same JSON section is filled again, so the dump has to write null over the earlier path.
  // Leaving the key out would keep the crate as the aim.
  game::DumpInteraction(section);
  EXPECT_TRUE(section["aim"].is_null());
  EXPECT_EQ(section["holding"], pack->gameObject()->Path());
}

}  // namespace
