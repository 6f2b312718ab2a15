// The player's ambient setting on the real level: on, the shop's light is warm; off, it is the
// level's own light exactly; switching it in play changes the light at once.
#include "PlayFixture.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/AmbientEffect.h"
#include "game/core/CatalogRecords.h"

namespace {

// Warmer: more red against blue than the plain colour.
bool Warmer(eng::Color warm, eng::Color plain) { return warm.r / warm.b > plain.r / plain.b * 1.05f; }

class AmbientSetting : public PlayFixture {
 protected:
  void BootWith(const char* setting) {
    auto o = Options();
    o.sets.push_back({"IsAmbientEffectActive", setting});
    Boot(o);
    ASSERT_GE(FramesUntilGameplay(), 0);
    session->Frame();
    effect = session->GetWorld().FindObjectOfType<game::AmbientEffect>();
    ASSERT_NE(effect, nullptr);
    rs = effect->renderSettings.Get();
    sun = effect->sun.Get();
    ASSERT_TRUE(rs && sun) << "the effect has the level's light";
  }
  void ExpectPlain() const {
    const game::LightLook& plain = effect->PlainLook();
    EXPECT_FALSE(effect->IsWarm());
    EXPECT_EQ(rs->ambient, plain.ambient);
    EXPECT_EQ(rs->ground, plain.ground);
    EXPECT_EQ(rs->skyHorizon, plain.skyHorizon);
    EXPECT_EQ(sun->color, plain.sunColor);
    EXPECT_EQ(sun->intensity, plain.sunIntensity);
  }
  void ExpectWarm() const {
    const game::LightLook& plain = effect->PlainLook();
    EXPECT_TRUE(effect->IsWarm());
    EXPECT_TRUE(Warmer(rs->ambient, plain.ambient));
    EXPECT_TRUE(Warmer(rs->ground, plain.ground));
    EXPECT_TRUE(Warmer(sun->color, plain.sunColor));
  }
  game::AmbientEffect* effect = nullptr;
  eng::RenderSettings* rs = nullptr;
  eng::Light* sun = nullptr;
};

TEST_F(AmbientSetting, OffShowsTheLevelsOwnLight) {
  BootWith("0");
  ExpectPlain();
  EXPECT_EQ(effect->PlainLook().ambient, eng::Color(0xb3 / 255.f, 0xb5 / 255.f, 0xbb / 255.f, 1)) << "as authored";
}

TEST_F(AmbientSetting, OnWarmsTheLightAndSwitchingItInPlayTakesEffectAtOnce) {
  BootWith("1");
  ExpectWarm();
  auto* settings = game::GameSettingsData::Instance();
  settings->SetIsAmbientEffectActive(false);
  ExpectPlain();
  session->RunSeconds(0.5);
  ExpectPlain();
  settings->SetIsAmbientEffectActive(true);
  ExpectWarm();
}

}  // namespace
