// Presses, long presses and the order in which an interaction is handed to the kinds of objects.
#include "InteractionFixture.h"
#include "game/furniture/Furniture.h"
#include "engine/ui/Graphic.h"
#include "game/player/PlayerInputManagers.h"

namespace {

using game::InteractableObject;

TEST_F(InteractionFixture, AnInstantInteractionFiresOncePerPress) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  int& uses = Uses(box);
  Frames(2);
  Press();
  Frames(1);
  EXPECT_EQ(uses, 1);
  Frames(30);  // held on the same target
  EXPECT_EQ(uses, 1);
  Release();
  Frames(2);
  EXPECT_EQ(uses, 1);
  Press();
  Frames(1);
  EXPECT_EQ(uses, 2);
}

TEST_F(InteractionFixture, AHeldPressFiresAgainOnlyWhenTheTargetChanges) {
  auto* a = Usable("A", {-1.5f, kEye, 1.5f});
  auto* b = Usable("B", {1.5f, kEye, 1.5f});
  int& usesA = Uses(a);
  int& usesB = Uses(b);
  Look(-45);
  Frames(2);
  Press();
  Frames(5);
  // The input stays down through the turn: the new target gets its own single use, and A is not
  // used again.
  Look(45);
  Frames(5);
  EXPECT_EQ(usesA, 1);
  EXPECT_EQ(usesB, 1);
}

TEST_F(InteractionFixture, AReleaseInteractionFiresWhenTheInputIsLetGo) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  box->isInteractsAfterTouchEnd = true;
  int& uses = Uses(box);
  Frames(2);
  Press();
  Frames(10);
  EXPECT_EQ(uses, 0);
  Release();
  EXPECT_EQ(uses, 1);
  // Released without a press in progress: nothing.
  Frames(2);
  Release();
  EXPECT_EQ(uses, 1);
}

TEST_F(InteractionFixture, ReleasingKeepsThePanelForTheNextFrame) {
  Usable("Box", {0, kEye, 1.5f})->interactDelayDuration = 2;
  Frames(2);
  Press();
  // Ten of the 120 frames the delay needs. The release throws this progress away at once but
  // leaves the panel up.
  Frames(10);
  Release();
  EXPECT_TRUE(PanelShown());
  EXPECT_FLOAT_EQ(interaction->_passedTimeInSameInteractableObject, 0);
}

// Frame 1 of the press takes the target; each later frame adds its time.
TEST_F(InteractionFixture, ATimedInteractionCompletesAfterItsDelayOfContinuousAiming) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  box->interactDelayDuration = 1;
  int& uses = Uses(box);
  Frames(2);
  Press();
  Frames(31);
  EXPECT_EQ(uses, 0);
  EXPECT_NEAR(ui->interactDelayBarImage->fillAmount, 0.5f, 0.02f);
  Frames(28);  // 59 frames in: 58/60 s counted
  EXPECT_EQ(uses, 0);
  // 62 frames count 61/60 s, just past the delay, so the restarted count can hold next to nothing,
  // hence the 0.05 limit below.
  Frames(3);
  EXPECT_EQ(uses, 1);
  // Still held and aimed: the count starts over.
  EXPECT_LT(interaction->_passedTimeInSameInteractableObject, 0.05f);
}

TEST_F(InteractionFixture, LookingAwayResetsATimedInteraction) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  box->interactDelayDuration = 1;
  int& uses = Uses(box);
  Frames(2);
  Press();
  Frames(50);
  Look(180);
  Frames(1);
  EXPECT_FLOAT_EQ(interaction->_passedTimeInSameInteractableObject, 0);
  EXPECT_FALSE(PanelShown());
  // The input is still held: looking back starts the count from zero.
  Press();
  Look(0);
  // The 50 frames before the turn had counted 49/60 s. Were that kept, 40 more would complete the
  // second; it takes 65 fresh ones instead.
  Frames(40);
  EXPECT_EQ(uses, 0);
  Frames(25);
  EXPECT_EQ(uses, 1);
}

TEST_F(InteractionFixture, TurningOnATouchScreenCancelsAPress) {
  auto* touch = world().CreateObject("Touch", player->gameObject())->AddComponent<game::MobilePlayerInputManager>();
  player->mobilePlayerInputManager = eng::Ref<game::MobilePlayerInputManager>(touch);
  player->_isMobile = true;
  auto* box = Usable("Box", {0, kEye, 1.5f});
  box->interactDelayDuration = 0.5f;
  int& uses = Uses(box);
  Frames(2);
  interaction->InteractPerformStarted(box);
  Frames(10);
  touch->_isTurning = true;
  Frames(1);
  EXPECT_FALSE(interaction->IsInteractPerforming());
  EXPECT_EQ(interaction->LastInteractedInteractableObject(), nullptr);
  touch->_isTurning = false;
  // Longer than the 0.5 s delay: a cancelled press does not resume when the turning ends.
  Frames(40);
  EXPECT_EQ(uses, 0);
}

TEST_F(InteractionFixture, KeyboardPlayersKeepTheirProgressWhileWalking) {
  // Three metres wide, so the aim stays on it during the 0.39 m sidestep. The 40 frames exceed the
  // 0.5 s delay but not twice that, which makes exactly one use the right count.
  auto* box = Usable("Box", {0, kEye, 1.5f}, {3, 3, 0.5f});
  box->interactDelayDuration = 0.5f;
  int& uses = Uses(box);
  Frames(2);
  Press();
  for (int i = 0; i < 40; ++i) {
    player->transform()->SetPosition({i * 0.01f, 0, 0});
    Frame();
  }
  EXPECT_EQ(uses, 1);
}

TEST_F(InteractionFixture, ATouchStartsAnInteractionOnlyOnTheCrosshairsTarget) {
  auto* aimed = Usable("Aimed", {0, kEye, 1.5f});
  auto* other = Usable("Other", {1.5f, kEye, 1.5f});
  int& usesAimed = Uses(aimed);
  int& usesOther = Uses(other);
  Frames(2);
  // This object is within the world but not under the crosshair, so the touch is refused.
  interaction->InteractPerformStarted(other->gameObject());
  Frames(2);
  EXPECT_EQ(usesAimed + usesOther, 0);
  // A finger on a child of the aimed object counts for it.
  eng::GameObject* part = world().CreateObject("Handle", aimed->gameObject());
  // The child has no interactable of its own, so the touch counts through its parent.
  interaction->InteractPerformStarted(part);
  Frames(1);
  EXPECT_EQ(usesAimed, 1);
  EXPECT_EQ(usesOther, 0);
}

// ---- dispatch order ----------------------------------------------------------------------------

class Recorder : public InteractableObject {
  TYPE_INFO(Recorder, InteractableObject)
 public:
  // Not owned, and must be set before the first interaction, since Interacted writes through it.
  std::vector<std::string>* log = nullptr;
  // Both start as true so that a probe that never ran fails the EXPECT_FALSE checks.
  bool sawRing = true, sawPanel = true;
  std::function<void()> probe;
  // Runs the base reaction first, then the probe, then writes the log, so the probe sees ring and
  // panel as they are while the object reacts.
  void Interacted(game::Character* c) override {
    InteractableObject::Interacted(c);
    if (probe) probe();
    log->push_back("Interacted");
  }
};

struct DispatchCase {
  const char* name;
  bool holdable, furniture;
  const char* stopAt;  // the kind that claims the object ("" = none)
  std::vector<std::string> expected;
  const char* holdPointID = nullptr;  // the holdable's, when not the player's default
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public InteractionFixture, public ::testing::WithParamInterface<DispatchCase> {};

// Each hook writes its name to the log and, where it returns a bool, claims the object if it is
// the row's stopAt. The log is compared as a whole, so a wrong order, a missing step and an extra
// one fail alike. The hooks and the object refer to the local log, so the interaction has to
// happen within this body.
TEST_P(Dispatch, KindsAreAskedInOrderAndTheFirstToClaimEndsIt) {
  const DispatchCase& c = GetParam();
  std::vector<std::string> log;
  std::string stop = c.stopAt;
  using game::InteractionKinds;
  InteractionKinds::Get().dirt = [&](game::Player&, InteractableObject&) {
    log.push_back("dirt");
    return stop == "dirt";
  };
  InteractionKinds::Get().beforePickUp = [&](game::Player&, InteractableObject&, game::HoldableObject&) {
    log.push_back("beforePickUp");
    return stop == "beforePickUp";
  };
  InteractionKinds::Get().selfProductPack = [&](game::Player&, InteractableObject&) {
    // The suffix records whether something was already in the hands, which proves that the pick-up
    // comes between beforePickUp and this hook.
    log.push_back(std::string("selfProductPack") + (hold->CurrentHoldingObject() ? " carried" : ""));
    return stop == "selfProductPack";
  };
  InteractionKinds::Get().packPickedUp = [&](game::Player&, InteractableObject&) { log.push_back("packPickedUp"); };
  InteractionKinds::Get().furniture = [&](game::Player&, game::Furniture&) { log.push_back("furniture"); };

  auto* box = Usable<Recorder>("Box", {0, kEye, 1.5f});
  box->log = &log;
  box->probe = [&] {
    box->sawRing = Ringed(box);
    box->sawPanel = PanelShown();
  };
  if (c.holdable) {
    auto* h = box->gameObject()->AddComponent<game::HoldableObject>();
    if (c.holdPointID) h->holdPointID = c.holdPointID;
  }
  if (c.furniture) box->gameObject()->AddComponent<game::Furniture>();
  Frames(2);
  // The panel must be up before the press, or finding it hidden later would prove nothing.
  ASSERT_TRUE(PanelShown());
  Press();
  Frames(1);
  EXPECT_EQ(log, c.expected);
  // The object reacts with its ring off and the panel hidden.
  EXPECT_FALSE(box->sawRing);
  EXPECT_FALSE(box->sawPanel);
}

// Furniture and Pack both have the furniture component, but Pack is also holdable: once picked up
// it is carried, and the furniture step is skipped. In Stain the dirt hook claims the object, so
// neither the pack hooks nor the furniture step runs. The last argument makes the row name part of
// the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(
        DispatchCase{"Plain", false, false, "", {"Interacted", "dirt", "selfProductPack", "packPickedUp"}},
        DispatchCase{"Furniture", false, true, "",
                     {"Interacted", "dirt", "selfProductPack", "packPickedUp", "furniture"}},
        DispatchCase{"Stain", false, true, "dirt", {"Interacted", "dirt"}},
        DispatchCase{"Pack", true, true, "",
                     {"Interacted", "dirt", "beforePickUp", "selfProductPack carried", "packPickedUp"}},
        DispatchCase{"Trash", true, false, "beforePickUp", {"Interacted", "dirt", "beforePickUp"}},
        DispatchCase{"SeatPack", true, false, "selfProductPack",
                     {"Interacted", "dirt", "beforePickUp", "selfProductPack carried"}},
        // A pick-up that fails (no such hold point) ends the dispatch: no pack handler, no move.
        DispatchCase{"PackWithoutItsHoldPoint", true, true, "", {"Interacted", "dirt", "beforePickUp"}, "BackPack"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InteractionFixture, AHoldableIsPickedUpByTheInteraction) {
  auto* box = Holdable("Box", {0, kEye, 1.5f}, false);
  Frames(2);
  Press();
  Frames(1);
  EXPECT_EQ(hold->CurrentHoldingObject(), box);
  EXPECT_EQ(box->gameObject()->parent(), holdPoint->gameObject());
}

TEST_F(InteractionFixture, FurnitureIsNotMovedWhileFrozen) {
  bool moved = false;
  // The freeze comes from the object's own reaction, after the press was accepted. The check for
  // it therefore has to come after that reaction, not at the start of the dispatch.
  game::InteractionKinds::Get().furniture = [&](game::Player&, game::Furniture&) { moved = true; };
  auto* box = Usable("Piece", {0, kEye, 1.5f});
  box->gameObject()->AddComponent<game::Furniture>();
  // The object freezes the player when used (a laptop, a price tag).
  auto sub = box->OnInteracted.Subscribe([&](game::Character*) { player->SetIsCanMove(false); });
  Frames(2);
  Press();
  Frames(1);
  EXPECT_FALSE(moved);
}

TEST_F(InteractionFixture, TheInteractButtonUsesTheDescribedObject) {
  auto* box = Usable("Box", {0, kEye, 1.5f});
  int& uses = Uses(box);
  Frames(2);
  // The button needs neither a press nor a frame: it uses the object the panel describes. Once
  // HideUI has run, the second click adds no use.
  ui->OnClickInteractButton();
  EXPECT_EQ(uses, 1);
  ui->HideUI();
  ui->OnClickInteractButton();
  EXPECT_EQ(uses, 1);
}

}  // namespace

// The pack steps are the pack handler's to fill; a player that comes up without one says, once,
// which of them stay empty (this small world has none).
TEST_F(InteractionFixture, APlayerWithoutAPackHandlerSaysWhichPackStepsStayEmpty) {
  // The whole message is matched, which also fixes the steps it names and their order. The second
  // count looks for a part of it, to catch a repeat in later frames.
  EXPECT_EQ(log().Count("Interaction: no pack handler fills setCurrentShelf, beforePickUp, selfProductPack, "
                        "packPickedUp, dropped; packs cannot be handled"),
            1)
      << log().Joined();
  Frames(3);
  EXPECT_EQ(log().Count("no pack handler fills"), 1) << "said at start only";
}
