/*
 * Builds a person as a tree of named joints with simple shapes hung on them, then puts a
 * procedural rig and an animator on the owner. Lengths are written for one model height, and the
 * scale of Root turns that into the height asked for. The component chooses the looks when it
 * wakes and passes them to the builder. Each build destroys the previous Root and binds the rig to
 * the new joints, so pointers into an old figure do not survive a rebuild.
 */
#include "game/characters/CharacterFigure.h"

#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"

namespace game {
REGISTER_COMPONENT(CharacterFigure)

using eng::Color;
using eng::GameObject;
using eng::MeshRenderer;
using eng::Vec3;

namespace {
// Proportions of the model before it is scaled to the person's height: a friendly, slightly
// big-headed figure.
constexpr float kHipsY = 0.9f, kThigh = 0.39f, kShin = 0.39f;  // ankle 0.08 above the ground
// The face sphere of 0.25 becomes 0.28 across before Root's own scale is applied.
constexpr float kHeadScale = 1.12f;                            // head shapes are drawn for a 0.25 m head
// Comes to 1.43 and has to agree with the hips, spine and head offsets used in the build. The
// model height follows from it: 1.43 + 1.12 * 0.255 - 0.008 is about 1.708, measured to the top of
// the face sphere, without hair or cap.
constexpr float kNeckY = kHipsY + 0.05f + 0.48f;
// Top of the head standing (the rig keeps the knees a little soft, 8 mm lower than straight).
constexpr float kModelHeight = kNeckY + kHeadScale * (0.13f + 0.125f) - 0.008f;

// Factors below 1 darken and alpha is kept; the cap at 1 holds channels in range if a factor above
// 1 is passed.
Color Shade(const Color& c, float f) { return {std::fmin(1.f, c.r * f), std::fmin(1.f, c.g * f), std::fmin(1.f, c.b * f), c.a}; }

// Joints are empty objects that can be turned, and parts are separate objects with a renderer
// below them, so moving a joint carries its shapes along.
struct Builder {
  eng::World& world;

  GameObject* Joint(const char* name, GameObject* parent, Vec3 pos) {
    GameObject* g = world.CreateObject(name, parent);
    g->transform()->SetLocalPosition(pos);
    return g;
  }
  // The offset goes into the renderer's center, not the transform, so a part's object stays at its
  // joint's origin. The meaning of size depends on the shape: capsules, cylinders and cones here
  // get a width and a length, and a torus gets its width in x and its thickness from radius.
  MeshRenderer* Part(GameObject* joint, const char* name, const char* shape, Vec3 size, Vec3 center, Color color,
                     float radius = 0.04f, Vec3 rotation = Vec3(0)) {
    GameObject* g = world.CreateObject(name, joint);
    auto* m = g->AddComponent<MeshRenderer>();
    m->shape = shape;
    m->size = size;
    m->center = center;
    m->rotation = rotation;
    m->radius = radius;
    m->color = color;
    return m;
  }
};

void BuildHead(Builder& b, GameObject* joint, const CharacterLooks& l) {
  const Color skin = l.skin;
  // The enlargement sits on this child, so the Head joint itself keeps a scale of one.
  GameObject* head = b.Joint("HeadShape", joint, {0, 0, 0});
  head->transform()->SetLocalScale(Vec3(kHeadScale));
  auto* face = b.Part(head, "Face", "sphere", Vec3(0.25f), {0, 0.13f, 0}, skin);
  face->segments = 16;
  face->roughness = 0.65f;
  for (int s = 0; s < 2; ++s) {
    float x = s == 0 ? -1.f : 1.f;
    b.Part(head, s == 0 ? "EarL" : "EarR", "sphere", Vec3(0.05f), {x * 0.122f, 0.125f, -0.005f}, Shade(skin, 0.96f));
    // The face surface at this spot is about 0.116 forward, so an eye centred at 0.111 with radius
    // 0.015 is half sunk and its front reaches 0.126.
    auto* eye = b.Part(head, s == 0 ? "EyeL" : "EyeR", "sphere", Vec3(0.03f), {x * 0.045f, 0.138f, 0.111f},
                       Color::Hex(0x2B2420));
    eye->roughness = 0.3f;
    // The 0.006 shift is added after mirroring, so both highlights lie on the same side of their
    // eyes.
    auto* glint = b.Part(head, s == 0 ? "GlintL" : "GlintR", "sphere", Vec3(0.009f),
                         {x * 0.045f + 0.006f, 0.145f, 0.125f}, Color::Hex(0xFFFFFF));
    glint->unlit = true;
    glint->castShadows = false;
    b.Part(head, s == 0 ? "BrowL" : "BrowR", "roundedBox", {0.045f, 0.011f, 0.014f}, {x * 0.047f, 0.17f, 0.111f},
           Shade(l.hair, 0.85f), 0.005f);
  }
  b.Part(head, "Nose", "sphere", Vec3(0.034f), {0, 0.113f, 0.124f}, Shade(skin, 0.94f));
  // A ring tilted into the face so only its lower arc shows.
  auto* smile = b.Part(head, "Smile", "torus", {0.057f, 0, 0}, {0, 0.093f, 0.102f}, Color::Hex(0x8A3B3B), 0.006f,
                       {60, 0, 0});
  smile->castShadows = false;

  const Color hair = l.hair;
  switch (l.hairStyle) {
    case HairStyle::Bald: break;
    case HairStyle::Cap: {
      // Set lower and further back than the cap, so hair shows at the nape while its front, at
      // 0.101, stays behind the face's front at 0.125.
      b.Part(head, "Hair", "sphere", Vec3(0.262f), {0, 0.128f, -0.03f}, hair);
      auto* dome = b.Part(head, "Cap", "sphere", Vec3(0.276f), {0, 0.172f, -0.012f}, l.cap);
      dome->segments = 16;
      b.Part(head, "Visor", "roundedBox", {0.19f, 0.016f, 0.11f}, {0, 0.186f, 0.14f}, Shade(l.cap, 0.9f), 0.008f,
             {10, 0, 0});
      break;
    }
    // Every style other than Bald and Cap gets this hair sphere; Bob, Bun and Long then add one
    // more shape.
    default: {
      // Offset up and back so it meets the forehead at a clear hairline.
      auto* top = b.Part(head, "Hair", "sphere", Vec3(0.272f), {0, 0.165f, -0.02f}, hair);
      top->segments = 16;
      if (l.hairStyle == HairStyle::Bob)
        b.Part(head, "HairSides", "roundedBox", {0.29f, 0.17f, 0.2f}, {0, 0.08f, -0.06f}, hair, 0.08f);
      else if (l.hairStyle == HairStyle::Bun)
        b.Part(head, "HairBun", "sphere", Vec3(0.12f), {0, 0.27f, -0.07f}, hair);
      else if (l.hairStyle == HairStyle::Long)
        b.Part(head, "HairBack", "roundedBox", {0.27f, 0.34f, 0.11f}, {0, 0.02f, -0.075f}, hair, 0.05f);
      break;
    }
  }
  if (l.glasses) {
    for (int s = 0; s < 2; ++s) {
      float x = s == 0 ? -1.f : 1.f;
      // The quarter turn about x stands the ring upright to face forward. At 0.13 it sits just in
      // front of the eye.
      auto* rim = b.Part(head, s == 0 ? "LensL" : "LensR", "torus", {0.062f, 0, 0}, {x * 0.046f, 0.138f, 0.13f},
                         l.glassesColor, 0.0055f, {90, 0, 0});
      rim->roughness = 0.35f;
      b.Part(head, s == 0 ? "TempleL" : "TempleR", "box", {0.007f, 0.007f, 0.11f}, {x * 0.109f, 0.14f, 0.075f},
             l.glassesColor);
    }
    b.Part(head, "Bridge", "box", {0.032f, 0.007f, 0.007f}, {0, 0.142f, 0.133f}, l.glassesColor);
  }
}
}  // namespace

GameObject* BuildCharacterFigure(GameObject* owner, const CharacterLooks& looks) {
  eng::World& world = owner->world();
  // Removed at once, before the new Root is made, so two sets of joints with the same names never
  // exist together. Whatever was hung under the old figure goes with it.
  if (GameObject* old = owner->FindChild("Root")) world.DestroyImmediate(old);
  Builder b{world};
  const CharacterLooks& l = looks;
  // Builds snap to a few steps so people share meshes.
  const float bu = std::round(eng::math::Clamp(l.build, -1.f, 1.f) * 2.f) / 2.f;
  // A build of 0.3 snaps to 0.5 and gives 1.065 wide, 1.1 deep and 1.06 for the limbs. The
  // possible steps are -1, -0.5, 0, 0.5 and 1.
  const float wide = 1 + 0.13f * bu, deep = 1 + 0.2f * bu, limb = 1 + 0.12f * bu;
  const Color skin = l.skin, top = l.top, bottom = l.bottom;
  const bool longSleeves = l.topStyle != TopStyle::TShirt;
  const bool bareLegs = l.bottomStyle != BottomStyle::Trousers;

  GameObject* root = b.Joint("Root", owner, {0, 0, 0});
  // A height of 1.8 gives a scale of about 1.054. Heights outside 1.2 to 2.2 are built at the
  // nearer limit, while the looks keep the number they were given.
  root->transform()->SetLocalScale(Vec3(eng::math::Clamp(l.height, 1.2f, 2.2f) / kModelHeight));
  GameObject* hips = b.Joint("Hips", root, {0, kHipsY, 0});
  GameObject* spine = b.Joint("Spine", hips, {0, 0.05f, 0});
  GameObject* head = b.Joint("Head", spine, {0, kNeckY - kHipsY - 0.05f, 0});

  // Body.
  b.Part(hips, "Pelvis", "roundedBox", {0.33f * wide, 0.2f, 0.21f * deep}, {0, -0.01f, 0}, bottom, 0.08f);
  b.Part(spine, "Chest", "roundedBox", {0.36f * wide, 0.49f, 0.22f * deep}, {0, 0.235f, 0}, top, 0.1f);
  b.Part(spine, "Neck", "cylinder", {0.085f, 0.1f, 0}, {0, 0.47f, 0}, Shade(skin, 0.97f));
  if (l.topStyle == TopStyle::Jacket) {
    // Its front lies at 0.1 * deep + 0.015 against the chest's 0.11 * deep, so it shows by 3 to 7
    // mm across the builds. A thinner strip could vanish inside a heavy chest.
    b.Part(spine, "Shirt", "roundedBox", {0.12f * wide, 0.42f, 0.03f}, {0, 0.23f, 0.1f * deep}, l.topInner, 0.012f);
    b.Part(spine, "Collar", "torus", {0.15f, 0, 0}, {0, 0.45f, 0}, Shade(top, 0.92f), 0.025f);
  }
  if (l.bottomStyle == BottomStyle::Skirt)
    b.Part(hips, "Skirt", "cone", {0.46f * wide, 0.85f, 0}, {0, 0.07f, 0}, bottom);
  if (l.bag) {
    // The centre is 0.06 behind the back and half the depth is 0.065, so the pack sinks in by 5 mm
    // and leaves no gap at any build.
    b.Part(spine, "Backpack", "roundedBox", {0.27f * wide, 0.33f, 0.13f}, {0, 0.25f, -(0.11f * deep + 0.06f)},
           l.bagColor, 0.05f);
    for (int s = 0; s < 2; ++s)
      b.Part(spine, s == 0 ? "StrapL" : "StrapR", "roundedBox", {0.045f, 0.36f, 0.02f},
             {(s == 0 ? -0.1f : 0.1f) * wide, 0.27f, 0.11f * deep + 0.004f}, Shade(l.bagColor, 0.8f), 0.008f);
  }
  // Nothing is attached here; the joint is there to be found by name, and the cast below only
  // quiets the unused variable warning.
  GameObject* carry = b.Joint("CarryPoint", spine, {0, 0.2f, 0.3f});
  (void)carry;

  BuildHead(b, head, l);

  for (int s = 0; s < 2; ++s) {
    const float x = s == 0 ? -1.f : 1.f;
    const char* side = s == 0 ? "L" : "R";
    // The returned string is a temporary that lives until the end of the call using its c_str(),
    // so that pointer must not be stored in a variable.
    auto name = [side](const char* base) { return std::string(base) + side; };

    // Arm.
    GameObject* ua = b.Joint(name("UpperArm").c_str(), spine, {x * (0.2f + 0.02f * bu), 0.41f, 0});
    GameObject* la = b.Joint(name("LowerArm").c_str(), ua, {0, -0.27f, 0});
    GameObject* hand = b.Joint(name("Hand").c_str(), la, {0, -0.25f, 0});
    if (longSleeves) {
      b.Part(ua, name("Sleeve").c_str(), "capsule", {0.1f * limb, 0.31f, 0}, {0, -0.125f, 0}, top);
      b.Part(la, name("Forearm").c_str(), "capsule", {0.09f * limb, 0.28f, 0}, {0, -0.12f, 0}, top);
    } else {
      // A short sleeve is a wider capsule over a bare arm, 0.115 against 0.086, so the skin stays
      // hidden under the cloth.
      b.Part(ua, name("Sleeve").c_str(), "capsule", {0.115f * limb, 0.17f, 0}, {0, -0.055f, 0}, top);
      b.Part(ua, name("Arm").c_str(), "capsule", {0.086f * limb, 0.3f, 0}, {0, -0.13f, 0}, skin);
      b.Part(la, name("Forearm").c_str(), "capsule", {0.08f * limb, 0.28f, 0}, {0, -0.12f, 0}, skin);
    }
    auto* palm = b.Part(hand, name("Palm").c_str(), "sphere", Vec3(0.095f), {0, -0.04f, 0}, skin);
    palm->roughness = 0.65f;
    GameObject* hold = b.Joint(name("Hold").c_str(), hand, {0, -0.06f, 0.03f});
    if (s == 1) {
      // The card and the cash share the same spot in the hand, so showing both at once would make
      // them overlap.
      GameObject* card = b.Joint("CardGroup", hold, {0, -0.03f, 0.02f});
      b.Part(card, "Card", "roundedBox", {0.056f, 0.086f, 0.005f}, {0, 0, 0}, Color::Hex(0x2E5A8A), 0.004f, {-20, 0, 0});
      b.Part(card, "Chip", "box", {0.012f, 0.01f, 0.002f}, {-0.012f, 0.015f, 0.004f}, Color::Hex(0xE0B040), 0.001f,
             {-20, 0, 0});
      card->SetActive(false);
      GameObject* cash = b.Joint("CashGroup", hold, {0, -0.03f, 0.02f});
      // The two notes are 0.003 thick with centres 0.004 apart in depth, and they roll in opposite
      // directions, so both stay visible as a small fan.
      b.Part(cash, "Note", "box", {0.07f, 0.13f, 0.003f}, {0, -0.01f, 0}, Color::Hex(0x8CC08A), 0.001f, {-20, 0, 6});
      b.Part(cash, "Note2", "box", {0.07f, 0.13f, 0.003f}, {0.01f, -0.015f, 0.004f}, Color::Hex(0x7FB1C9), 0.001f,
             {-20, 0, -8});
      cash->SetActive(false);
    }

    // Leg.
    GameObject* ul = b.Joint(name("UpperLeg").c_str(), hips, {x * (0.085f + 0.01f * bu), -0.04f, 0});
    GameObject* ll = b.Joint(name("LowerLeg").c_str(), ul, {0, -kThigh, 0});
    GameObject* foot = b.Joint(name("Foot").c_str(), ll, {0, -kShin, 0});
    if (l.bottomStyle == BottomStyle::Shorts) {
      b.Part(ul, name("Shorts").c_str(), "capsule", {0.155f * limb, 0.26f, 0}, {0, -0.09f, 0}, bottom);
      b.Part(ul, name("Thigh").c_str(), "capsule", {0.125f * limb, 0.43f, 0}, {0, -0.19f, 0}, skin);
    } else {
      b.Part(ul, name("Thigh").c_str(), "capsule", {0.145f * limb, 0.45f, 0}, {0, -0.18f, 0},
             l.bottomStyle == BottomStyle::Skirt ? skin : bottom);
    }
    b.Part(ll, name("Shin").c_str(), "capsule", {(bareLegs ? 0.1f : 0.12f) * limb, 0.42f, 0}, {0, -0.18f, 0},
           bareLegs ? skin : bottom);
    auto* shoe = b.Part(foot, name("Shoe").c_str(), "roundedBox", {0.11f, 0.075f, 0.25f}, {0, -0.035f, 0.05f}, l.shoes,
                        0.035f);
    shoe->roughness = 0.55f;
    // Its underside is 0.069 + 0.011 = 0.08 below the ankle, which is the ankle's height with
    // straight legs, so the figure stands exactly on the ground. Changing leg lengths or this
    // offset breaks that.
    b.Part(foot, name("Sole").c_str(), "roundedBox", {0.115f, 0.022f, 0.258f}, {0, -0.069f, 0.05f}, l.soles, 0.01f);
  }

  // A rebuild reuses the rig already on the owner, so the parameter setup runs only for a rig
  // created here.
  auto* rig = owner->GetComponent<eng::ProceduralRig>();
  if (!rig) {
    rig = owner->AddComponent<eng::ProceduralRig>();
    UseGameAnimationParameters(*rig);
  }
  // Needed on every build, also for a reused rig, because its former joints have been destroyed.
  rig->Bind();
  owner->GetOrAddComponent<eng::Animator>()->SetPoseDriver(rig, rig->Handle());
  return root;
}

// ---- component ----------------------------------------------------------------------------
void CharacterFigure::Fields(eng::FieldVisitor& v) {
  v("seed", seed);
  if (v.Reading()) {
    // Only the presence of the key counts. Once it is set, Awake keeps these looks and ignores the
    // seed.
    if (v.Find("looks")) explicitLooks = true;
    v("looks", looks);
  } else {
    v("looks", looks);
  }
}

void CharacterFigure::Awake() {
  eng::Random random;
  // The sign is tested before the cast, which would turn -1 into a huge unsigned seed. Zero
  // already names a fixed person.
  if (!explicitLooks) looks = seed < 0 ? RandomLooks(random) : LooksForSeed(uint64_t(seed));
  Rebuild(looks);
}

// The rig's seed is worked out from the looks, so equal looks give equal seeds: height 1.75, build
// 0.5 and a skin red of 0.8 give 1744.75 + 65.5 + 48.8, cut to 1859.
void CharacterFigure::Rebuild(const CharacterLooks& newLooks) {
  looks = newLooks;
  root_ = BuildCharacterFigure(gameObject(), looks);
  // People built at the same moment should not breathe and glance in step.
  if (auto* r = rig()) r->seed = int(looks.height * 997.f + looks.build * 131.f + looks.skin.r * 61.f);
}

}  // namespace game
