// What the crosshair finds: reach, walls, the carrying rule, and what the outline and the panel show.
#include "InteractionFixture.h"
#include "engine/ui/Graphic.h"

namespace {

using game::InteractableObject;

struct ReachCase {
  float distance;  // from the eye to the object's near face
  bool wallBetween;
  bool targeted;
};

// GoogleTest finds this through the namespace of ReachCase and uses it to describe a failing case;
// without it the raw bytes would be printed.
void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.distance << " m" << (c.wallBetween ? " behind a wall" : "");
}

class Reach : public InteractionFixture, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reach, OnlyAnUnblockedObjectWithinThreeMetresIsTargeted) {
  const ReachCase c = GetParam();
  // The position is the object's centre, a quarter metre behind its near face. At 2.9 the centre
  // is 3.15 away and the object still counts, so reach is measured to the surface.
  auto* box = Usable("Box", {0, kEye, c.distance + 0.25f});
  // The wall stands halfway, at 0.75 for the 1.5 case. That object is well within reach, so the
  // wall alone explains the miss.
  if (c.wallBetween) Wall({0, kEye, c.distance * 0.5f}, {2, 2, 0.1f});
  Frames(2);
  EXPECT_EQ(interaction->LastTargetedInteractableObject() == box, c.targeted);
  EXPECT_EQ(Ringed(box), c.targeted);
  EXPECT_EQ(PanelShown(), c.targeted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reach,
                         ::testing::Values(ReachCase{1.0f, false, true}, ReachCase{2.9f, false, true},
                                           ReachCase{3.1f, false, false}, ReachCase{1.5f, true, false}));

// Both objects are as far sideways as ahead, so a yaw of 45 degrees either way faces one squarely
// at about 2.1 metres. Both rings are checked after each turn, because the old one has to go off
// as the new one comes on.
TEST_F(InteractionFixture, TheRingAndThePanelFollowTheAim) {
  auto* left = Usable("Left", {-1.5f, kEye, 1.5f});
  auto* right = Usable("Right", {1.5f, kEye, 1.5f});
  Look(-45);
  Frames(2);
  EXPECT_TRUE(Ringed(left));
  EXPECT_FALSE(Ringed(right));
  EXPECT_EQ(ui->interactableObjectNameText->text, "Left");
  Look(45);
  Frames(2);
  EXPECT_FALSE(Ringed(left));
  EXPECT_TRUE(Ringed(right));
  EXPECT_EQ(ui->interactableObjectNameText->text, "Right");
  Look(180);
  Frames(2);
  EXPECT_FALSE(Ringed(left));
  EXPECT_FALSE(Ringed(right));
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(interaction->LastTargetedInteractableObject(), nullptr);
}

TEST_F(InteractionFixture, TheHintsTellTapFromHoldAndVanishWhileCarrying) {
  auto* quick = Usable("Quick", {-1.5f, kEye, 1.5f});
  auto* slow = Usable("Slow", {1.5f, kEye, 1.5f});
  // A delay above zero makes this a hold interaction, which swaps the tap hint for the hold hint.
  slow->interactDelayDuration = 1;
  Look(-45);
  Frames(2);
  EXPECT_TRUE(Shown("InteractionPanel/TapHint"));
  EXPECT_FALSE(Shown("InteractionPanel/HoldHint"));
  // Desktop: the key cap shows.
  EXPECT_TRUE(Shown("InteractionPanel/TapHint/KeyCap"));
  EXPECT_EQ(ui->tapToInteractText->text, "Use");
  Look(45);
  Frames(2);
  EXPECT_FALSE(Shown("InteractionPanel/TapHint"));
  EXPECT_TRUE(Shown("InteractionPanel/HoldHint"));
  EXPECT_FALSE(Shown("InteractionPanel/InteractButton"));

  // With something in the hands a shelf-like object shows its name but no hint.
  auto* shelf = Usable("Shelf", {0, kEye, 1.5f});
  shelf->isRequireHoldObjectToInteract = true;
  hold->HoldTargetObject(Holdable("Pack", {0, 0.2f, -3}, false));
  Look(0);
  Frames(2);
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(Shown("InteractionPanel/TapHint"));
  EXPECT_FALSE(Shown("InteractionPanel/HoldHint"));
  (void)quick;
}

TEST_F(InteractionFixture, TouchPlayersReadTapHintsWithoutKeyCaps) {
  player->_isMobile = true;
  Usable("Box", {0, kEye, 1.5f});
  Frames(2);
  EXPECT_EQ(ui->tapToInteractText->text, "Tap to use");
  EXPECT_FALSE(Shown("InteractionPanel/TapHint/KeyCap"));
  EXPECT_TRUE(Shown("InteractionPanel/TapHint/Label"));
}

// Empty hands reach the plain object and not the shelf, carrying reaches the shelf and not the
// plain object. The four combinations are tried before the exception is switched on.
TEST_F(InteractionFixture, CarryingDecidesWhichObjectsCanBeTargeted) {
  auto* plain = Usable("Plain", {-1.5f, kEye, 1.5f});
  auto* shelf = Usable("Shelf", {1.5f, kEye, 1.5f});
  shelf->isRequireHoldObjectToInteract = true;
  auto aimsAt = [&](float yaw) {
    Look(yaw);
    Frames(2);
    return interaction->LastTargetedInteractableObject();
  };
  EXPECT_EQ(aimsAt(-45), plain);
  EXPECT_EQ(aimsAt(45), nullptr);
  hold->HoldTargetObject(Holdable("Pack", {0, 0.2f, -3}, false));
  EXPECT_EQ(aimsAt(-45), nullptr);
  EXPECT_EQ(aimsAt(45), shelf);
  // Trash under a trash bag is the exception.
  game::InteractionKinds::Get().isTrashWithBagOut = [&](game::Player&, InteractableObject& io) { return &io == plain; };
  EXPECT_EQ(aimsAt(-45), plain);
}

TEST_F(InteractionFixture, ADisabledInteractableIsNotTargeted) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  box->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(interaction->LastTargetedInteractableObject(), nullptr);
  EXPECT_FALSE(PanelShown());
}

TEST_F(InteractionFixture, AFrozenPlayerOrOnePlacingFurnitureAimsAtNothing) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  Frames(2);
  // Without this the later checks for a missing ring could pass on an object that was never
  // targeted.
  ASSERT_TRUE(Ringed(box));
  player->SetIsCanMove(false);
  Frames(1);
  EXPECT_FALSE(Ringed(box));
  EXPECT_FALSE(PanelShown());
  // The crosshair goes with the freeze.
  EXPECT_FALSE(Shown("Crosshair"));
  player->SetIsCanMove(true);
  // No frame runs in between: the crosshair reacts to the call itself, while the ring is checked
  // after the next frame.
  EXPECT_TRUE(Shown("Crosshair"));
  Frames(1);
  EXPECT_TRUE(Ringed(box));
  bool placing = true;
  game::InteractionKinds::Get().isPlacingFurniture = [&](game::Player&) { return placing; };
  Frames(1);
  EXPECT_FALSE(Ringed(box));
  EXPECT_FALSE(PanelShown());
}

// The target is taken before the mop comes out, so ring and panel stay as they were. The press
// made afterwards is neither carried out nor remembered as an interaction.
TEST_F(InteractionFixture, WithTheMopOutTheAimHoldsStillAndDropsThePress) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  int& uses = Uses(box);
  Frames(2);
  bool mop = true;
  game::InteractionKinds::Get().isMopOut = [&](game::Player&) { return mop; };
  Press();
  Frames(3);
  EXPECT_EQ(uses, 0);
  EXPECT_TRUE(Ringed(box));
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(interaction->LastInteractedInteractableObject(), nullptr);
}

TEST_F(InteractionFixture, TheAttentionRingGoesWhenTheObjectIsFirstTargeted) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  eng::GameObject* badge = world().CreateObject("Badge", box->gameObject());
  badge->AddComponent<eng::MeshRenderer>();
  auto* attention = badge->AddComponent<game::Outlinable>();
  // This ring is separate from the aim ring: it shows until the object is first targeted, stays
  // off when the player looks away, and is put back by EnableInitialOutline.
  box->initialOutlinable = eng::Ref<game::Outlinable>(attention);
  Look(180);
  Frames(2);
  EXPECT_TRUE(badge->GetComponent<eng::MeshRenderer>()->outline);
  Look(0);
  Frames(2);
  EXPECT_FALSE(attention->IsShown());
  Look(180);
  Frames(2);
  EXPECT_FALSE(attention->IsShown());
  box->EnableInitialOutline();
  EXPECT_TRUE(attention->IsShown());
}

TEST_F(InteractionFixture, AnInteractableWithoutOutlinesIsStillUsable) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  // Clears the reference before the first frame, so targeting, the panel and the use have to cope
  // with no outline.
  box->outlinable.Reset();
  int& uses = Uses(box);
  Frames(2);
  EXPECT_TRUE(PanelShown());
  Press();
  Frames(1);
  EXPECT_EQ(uses, 1);
}

TEST_F(InteractionFixture, OverlappingHighlightsKeepASharedMeshRinged) {
  // Five metres is beyond reach and no frame runs, so the aim plays no part here.
  auto* box = Usable("Box", {0, kEye, 5});
  auto* mesh = box->GetComponent<eng::MeshRenderer>();
  eng::GameObject* other = world().CreateObject("Other");
  auto* second = other->AddComponent<game::Outlinable>();
  second->targets = {eng::Ref<eng::GameObject>(box->gameObject())};
  // The targets were set after the component was added; switching it off and on applies the ring
  // with them in place.
  second->SetEnabled(false);
  second->SetEnabled(true);
  EXPECT_TRUE(mesh->outline);
  box->ShowOutline();
  // Two highlights cover the mesh at this point, and hiding one must leave the ring; it goes with
  // the last.
  box->HideOutline();
  EXPECT_TRUE(mesh->outline);  // the second one still covers it
  second->SetEnabled(false);
  EXPECT_FALSE(mesh->outline);
}

}  // namespace
