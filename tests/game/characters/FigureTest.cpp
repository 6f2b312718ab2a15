/*
 * Checks the figures built for people, from the looks that describe them to the posed meshes in
 * the world. Looks come from a seed, from a random source or from template data, and the builder
 * turns them into joints, meshes, an animator and a rig that the animator drives. Geometry is
 * measured only after frames have been stepped, since the rig sets the pose then. The looks
 * themselves are checked for repeatability and, over many seeds, for variety and restrained
 * colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/render/scene/SceneRender.h"
#include "game/characters/CharacterFigure.h"
#include "tests/support/SessionTest.h"

using eng::RigJoint;
using eng::Vec3;
using game::CharacterLooks;

namespace {

struct FigureTest : SessionTest {
  eng::GameObject* Person(const CharacterLooks& looks) {
    auto* go = world().CreateObject("Person");
    game::BuildCharacterFigure(go, looks);
    return go;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Step(1.f / 60);
  }
};

// Gives null when the part is absent or has no renderer, so the build test can report a missing
// part by name.
eng::MeshRenderer* Mesh(eng::GameObject* person, const char* name) {
  eng::GameObject* g = person->FindDeepChild(name);
  return g ? g->GetComponent<eng::MeshRenderer>() : nullptr;
}
// The mesh's local origin carried into world space, with the pose and all parent scales applied.
Vec3 MeshCenter(eng::MeshRenderer* m) { return Vec3(m->ModelMatrix() * eng::Vec4(0, 0, 0, 1)); }
// The scale of the joint tree, by which expected offsets are multiplied so that one set of numbers
// fits every height.
float Scale(eng::GameObject* person) { return person->FindChild("Root")->transform()->lossyScale().y; }

// Saturation as in HSV. Black returns 0 to avoid dividing by zero; (1, 0.1, 0.1) gives 0.9.
float Saturation(const eng::Color& c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  return mx <= 0 ? 0 : (mx - mn) / mx;
}
float Value(const eng::Color& c) { return std::max({c.r, c.g, c.b}); }
// Floats are compared exactly, which works because equal seeds must repeat the same draws bit for
// bit.
bool SameLooks(const CharacterLooks& a, const CharacterLooks& b) {
  return a.skin == b.skin && a.hair == b.hair && a.hairStyle == b.hairStyle && a.top == b.top &&
         a.topStyle == b.topStyle && a.bottom == b.bottom && a.bottomStyle == b.bottomStyle && a.shoes == b.shoes &&
         a.height == b.height && a.build == b.build && a.glasses == b.glasses && a.bag == b.bag;
}

TEST_F(FigureTest, BuildsTheJointsTheRigPosesAndTheAnchors) {
  auto* person = Person(game::LooksForSeed(1));
  auto* rig = person->GetComponent<eng::ProceduralRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(person->GetComponent<eng::Animator>(), nullptr);
  // Without this link, parameters set on the animator would not move the joints.
  EXPECT_EQ(person->GetComponent<eng::Animator>()->poseDriver(), rig);
  ASSERT_TRUE(rig->IsBound());
  for (int i = 0; i < int(RigJoint::Count); ++i)
    EXPECT_NE(rig->Joint(RigJoint(i)), nullptr) << eng::RigJointName(RigJoint(i));
  for (const char* anchor : {"HoldL", "HoldR", "CarryPoint", "CardGroup", "CashGroup"})
    EXPECT_NE(person->FindDeepChild(anchor), nullptr) << anchor;
  // Both payment groups are built with the figure but start switched off.
  EXPECT_FALSE(person->FindDeepChild("CardGroup")->activeSelf());
  EXPECT_FALSE(person->FindDeepChild("CashGroup")->activeSelf());
  for (const char* part : {"Face", "EyeL", "EyeR", "Chest", "Pelvis", "PalmL", "PalmR", "ShoeL", "ShoeR", "ThighL",
                           "ShinR"})
    EXPECT_NE(Mesh(person, part), nullptr) << part;
}

TEST_F(FigureTest, StandsOnItsFeetAtTheOriginFacingForwardAtItsHeight) {
  struct Case {
    float height, build;
    game::HairStyle hair;
    game::BottomStyle bottom;
  };
  // Height, build, hair and lower clothing vary together, so the feet and head must come out right
  // at both ends of the height range.
  const Case cases[] = {{1.75f, 0, game::HairStyle::Short, game::BottomStyle::Trousers},
                        {1.58f, -1, game::HairStyle::Bun, game::BottomStyle::Skirt},
                        {1.9f, 1, game::HairStyle::Cap, game::BottomStyle::Shorts},
                        {1.68f, 0.4f, game::HairStyle::Bald, game::BottomStyle::Trousers}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CharacterLooks l = game::LooksForSeed(9);
    l.height = c.height;
    l.build = c.build;
    l.hairStyle = c.hair;
    l.bottomStyle = c.bottom;
    auto* person = Person(l);
    // Earlier figures stay in the world, so each new one stands 1.5 further along and x is
    // subtracted when the feet are checked.
    person->transform()->SetPosition({x, 0, 0});
    Frames(3);  // posed at rest
    float s = Scale(person);
    eng::MeshRenderer* face = Mesh(person, "Face");
    // The face's width serves as its diameter: half of it, scaled, above the centre gives the top
    // of the head. Hair and caps do not count towards the height.
    float top = MeshCenter(face).y + 0.5f * face->size.x * face->transform()->lossyScale().y;
    EXPECT_NEAR(top, c.height, 0.02f) << "top of the head";
    for (const char* sole : {"SoleL", "SoleR"}) {
      Vec3 p = MeshCenter(Mesh(person, sole));
      // A sole's centre rests 0.011 above the ground at scale 1, and that grows with the figure.
      EXPECT_NEAR(p.y - 0.011f * s, 0.f, 0.01f) << sole << " on the ground";
      EXPECT_NEAR(p.z, 0.05f * s, 0.03f);
      // The absolute value lets left and right share one check.
      EXPECT_NEAR(std::fabs(p.x - x), 0.09f * s, 0.04f);
    }
    // Facing +Z: nose and toes in front.
    EXPECT_GT(MeshCenter(Mesh(person, "Nose")).z, MeshCenter(Mesh(person, "Face")).z + 0.1f * s);
    // Nothing below the ground.
    for (auto* m : person->GetComponentsInChildren<eng::MeshRenderer>()) {
      Vec3 mn, mx;
      // World bounds cover the whole extent of a mesh, so a tilted or long part is caught even
      // when its centre is above ground.
      m->WorldBounds(mn, mx);
      EXPECT_GT(mn.y, -0.02f) << m->gameObject()->name();
    }
    x += 1.5f;
  }
}

TEST_F(FigureTest, WalksFromItsAnimatorOnceBuilt) {
  auto* person = Person(game::LooksForSeed(3));
  auto* animator = person->GetComponent<eng::Animator>();
  animator->SetFloat("MovementInput", 0.8f);
  float maxGap = 0;
  for (int i = 0; i < 120; ++i) {
    // The test moves the person itself, 0.02 per frame or 1.2 per second. Both shoes share that
    // movement, so the gap between them comes from the stride alone.
    person->transform()->SetPosition(person->transform()->position() + Vec3(0, 0, 1.2f / 60));
    world().Step(1.f / 60);
    Vec3 a = MeshCenter(Mesh(person, "ShoeL")), b = MeshCenter(Mesh(person, "ShoeR"));
    maxGap = std::max(maxGap, std::fabs(a.z - b.z));
  }
  EXPECT_GT(maxGap, 0.3f) << "strides";
  EXPECT_GT(person->GetComponent<eng::ProceduralRig>()->gaitWeight(), 0.9f);
}

TEST_F(FigureTest, ItsRigTakesThePosesTheGameAsksForAtShelvesAndAtTheCheckout) {
  const struct {
    const char* parameter;
    eng::RigLayer layer;
  } cases[] = {{game::kShelfAnimationParameter, eng::RigLayer::Reach},
               {game::kPaymentAnimationParameter, eng::RigLayer::Offer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    // A new person for each case keeps one pose from blending into the next.
    auto* person = Person(game::LooksForSeed(4));
    auto* rig = person->GetComponent<eng::ProceduralRig>();
    person->GetComponent<eng::Animator>()->SetBool(c.parameter, true);
    // One second is enough for the layer to fade almost fully in, and the same again to fade out.
    Frames(60);
    EXPECT_GT(rig->LayerWeight(c.layer), 0.9f);
    person->GetComponent<eng::Animator>()->SetBool(c.parameter, false);
    Frames(60);
    EXPECT_LT(rig->LayerWeight(c.layer), 0.1f);
  }
}

TEST_F(FigureTest, RebuildingReplacesTheOldFigure) {
  auto* person = Person(game::LooksForSeed(4));
  size_t objects = world().ObjectCount();
  // The same seed with glasses, bag and hair taken away can only need fewer parts, so the object
  // count must not rise. A growing count would mean that the old figure was left behind.
  CharacterLooks other = game::LooksForSeed(4);
  other.glasses = false;
  other.bag = false;
  other.hairStyle = game::HairStyle::Bald;
  game::BuildCharacterFigure(person, other);
  Frames(2);
  int roots = 0;
  for (auto* c : person->children()) roots += c->name() == "Root";
  EXPECT_EQ(roots, 1);
  EXPECT_LE(world().ObjectCount(), objects);
  EXPECT_EQ(person->FindDeepChild("Hair"), nullptr);
  // Rebuilding must not stack a second rig or animator on the person.
  EXPECT_EQ(person->GetComponents<eng::ProceduralRig>().size(), 1u);
  EXPECT_EQ(person->GetComponents<eng::Animator>().size(), 1u);
  EXPECT_TRUE(person->GetComponent<eng::ProceduralRig>()->IsBound());
  Frames(2);  // the rig poses the new joints, not freed ones
}

using LooksTest = SessionTest;

TEST_F(LooksTest, SameSeedSamePersonAndSeedsMakeAVariedPleasantStreet) {
  EXPECT_TRUE(SameLooks(game::LooksForSeed(42), game::LooksForSeed(42)));
  std::mt19937_64 a(5), b(5);
  EXPECT_TRUE(SameLooks(game::RandomLooks(a), game::RandomLooks(b)));
  // From the game's source: the same game seed, the same person, for a single draw.
  eng::Random random;
  eng::Random::Seed(77);
  CharacterLooks g1 = game::RandomLooks(random);
  // The next raw number from the game's engine, taken right after one person was drawn.
  uint64_t next = eng::Random::Engine()();
  eng::Random::Seed(77);
  EXPECT_TRUE(SameLooks(g1, game::RandomLooks(random)));
  // A plain generator with the same seed skips one number and must then agree. This proves that a
  // person costs exactly one draw, so adding more traits to the looks does not shift later random
  // events in the game.
  std::mt19937_64 reference(77);
  reference();
  EXPECT_EQ(next, reference());

  std::set<int> hair, tops, bottoms;
  std::set<unsigned> tones;
  int same = 0, glasses = 0, bags = 0, contrasted = 0;
  float minH = 9, maxH = 0, minB = 9, maxB = -9;
  const int n = 300;
  for (int s = 0; s < n; ++s) {
    CharacterLooks l = game::LooksForSeed(uint64_t(s));
    // Compares each seed with its neighbour, as consecutive seeds are where a weak mix would show.
    same += SameLooks(l, game::LooksForSeed(uint64_t(s) + 1));
    hair.insert(int(l.hairStyle));
    tops.insert(int(l.topStyle));
    bottoms.insert(int(l.bottomStyle));
    // Each channel is cut into steps of 0.05 and packed in base 20, so nearly equal skins count as
    // one tone. For example (0.91, 0.72, 0.56) becomes 18, 14, 11 and then 7491.
    tones.insert(unsigned(l.skin.r * 20) * 400 + unsigned(l.skin.g * 20) * 20 + unsigned(l.skin.b * 20));
    glasses += l.glasses;
    bags += l.bag;
    minH = std::min(minH, l.height);
    maxH = std::max(maxH, l.height);
    minB = std::min(minB, l.build);
    maxB = std::max(maxB, l.build);
    // Luma weighs the channels by how bright they look, green about ten times as much as blue. Two
    // different hues of equal brightness therefore do not count as contrast.
    float lumaTop = 0.2126f * l.top.r + 0.7152f * l.top.g + 0.0722f * l.top.b;
    float lumaBottom = 0.2126f * l.bottom.r + 0.7152f * l.bottom.g + 0.0722f * l.bottom.b;
    contrasted += std::fabs(lumaTop - lumaBottom) > 0.1f;
    // Only strong and bright together is refused: (0.5, 0.05, 0.05) has saturation 0.9 but value
    // 0.5, and passes.
    for (const eng::Color& c : {l.top, l.bottom, l.shoes, l.cap, l.bagColor, l.hair, l.topInner})
      EXPECT_FALSE(Saturation(c) > 0.8f && Value(c) > 0.9f) << "no neon (seed " << s << ")";
    EXPECT_GE(l.height, 1.58f);
    EXPECT_LE(l.height, 1.9f);
  }
  EXPECT_EQ(same, 0);
  // Over 300 seeds every one of these styles has to turn up.
  EXPECT_EQ(hair.size(), 6u);
  EXPECT_EQ(tops.size(), 3u);
  EXPECT_EQ(bottoms.size(), 3u);
  EXPECT_GE(tones.size(), 6u);
  // Glasses must appear on more than 30 but fewer than 150 of the 300 people.
  EXPECT_GT(glasses, n / 10);
  EXPECT_LT(glasses, n / 2);
  EXPECT_GT(bags, n / 20);
  // The limits sit a little inside the allowed range of 1.58 to 1.9, so heights have to reach
  // towards both ends.
  EXPECT_LT(minH, 1.66f);
  EXPECT_GT(maxH, 1.82f);
  EXPECT_LT(minB, -0.6f);
  EXPECT_GT(maxB, 0.6f);
  // At least 285 of 300, leaving room for a few outfits of similar brightness.
  EXPECT_GE(contrasted, n * 95 / 100) << "tops and bottoms read apart";
}

TEST_F(FigureTest, TemplatesBuildFiguresFromASeedOrFromExplicitLooks) {
  auto spawn = [&](const char* json) {
    return eng::data::SpawnNode(world(), eng::Json::parse(json));
  };
  auto* fixed = spawn(R"({"name": "A", "components": [{"type": "CharacterFigure", "seed": 7}]})");
  ASSERT_NE(fixed, nullptr);
  auto* fig = fixed->GetComponent<game::CharacterFigure>();
  ASSERT_NE(fig, nullptr);
  // A seed in the template must give the same person as calling LooksForSeed directly.
  EXPECT_TRUE(SameLooks(fig->looks, game::LooksForSeed(7)));
  ASSERT_NE(fig->Root(), nullptr);
  EXPECT_TRUE(fig->rig()->IsBound());

  auto* spelled = spawn(R"({"name": "B", "components": [{"type": "CharacterFigure",
      "looks": {"hairStyle": "cap", "cap": "#2f4a6d", "height": 1.9, "glasses": true, "bottomStyle": "skirt"}}]})");
  auto* f2 = spelled->GetComponent<game::CharacterFigure>();
  EXPECT_EQ(f2->looks.hairStyle, game::HairStyle::Cap);
  EXPECT_EQ(f2->looks.bottomStyle, game::BottomStyle::Skirt);
  EXPECT_FLOAT_EQ(f2->looks.height, 1.9f);
  // Parsed looks must also reach the builder: the cap brings a visor, the glasses a lens and the
  // skirt its own mesh.
  EXPECT_NE(spelled->FindDeepChild("Visor"), nullptr);
  EXPECT_NE(spelled->FindDeepChild("LensL"), nullptr);
  EXPECT_NE(spelled->FindDeepChild("Skirt"), nullptr);

  // Random people follow the game's seed.
  const char* randomOne = R"({"components": [{"type": "CharacterFigure", "seed": -1}]})";
  // Seed -1 draws from the game's random source. Two spawns in a row take successive draws and
  // differ, while seeding again with 11 replays the first.
  eng::Random::Seed(11);
  CharacterLooks r1 = spawn(randomOne)->GetComponent<game::CharacterFigure>()->looks;
  CharacterLooks r2 = spawn(randomOne)->GetComponent<game::CharacterFigure>()->looks;
  eng::Random::Seed(11);
  CharacterLooks r3 = spawn(randomOne)->GetComponent<game::CharacterFigure>()->looks;
  EXPECT_TRUE(SameLooks(r1, r3));
  EXPECT_FALSE(SameLooks(r1, r2));
}

}  // namespace
