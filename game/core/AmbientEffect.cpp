/*
 * Switches the scene light between a stored plain look and a tinted copy of it. Awake captures the
 * plain look, OnEnable subscribes to the setting and applies it, and OnDisable puts the plain look
 * back. Both looks reach the scene through Write, which skips a missing light or settings object.
 */
#include "game/core/AmbientEffect.h"

#include "engine/render/scene/SceneRender.h"
#include "game/core/CatalogRecords.h"

namespace game {
REGISTER_COMPONENT(AmbientEffect)

namespace {
eng::Color Tint(eng::Color c, eng::Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a}; }
}  // namespace

void AmbientEffect::Fields(eng::FieldVisitor& v) {
  v("renderSettings", renderSettings)("sun", sun)("ambientTint", ambientTint)("groundTint", groundTint)(
      "skyHorizonTint", skyHorizonTint)("sunTint", sunTint)("sunIntensityScale", sunIntensityScale);
}

void AmbientEffect::Awake() {
  if (!renderSettings) renderSettings = GetComponent<eng::RenderSettings>();
  if (!sun) sun = GetComponentInChildren<eng::Light>();
  // A look already given through SetPlainLook wins over what the scene holds now.
  if (havePlain_) return;
  if (auto* rs = renderSettings.Get()) {
    plain_.ambient = rs->ambient;
    plain_.ground = rs->ground;
    plain_.skyHorizon = rs->skyHorizon;
  }
  if (auto* l = sun.Get()) {
    plain_.sunColor = l->color;
    plain_.sunIntensity = l->intensity;
  }
  havePlain_ = true;
}

void AmbientEffect::OnEnable() {
  setting_ = GameSettingsData::Instance()->OnAmbientEffectRefreshed.Subscribe([this] { Apply(); });
  // Catches up with changes made before the subscription existed.
  Apply();
}

void AmbientEffect::OnDisable() {
  setting_.Reset();
  warm_ = false;
  Write(plain_);
}

void AmbientEffect::SetPlainLook(const LightLook& look) {
  plain_ = look;
  havePlain_ = true;
  Apply();
}

void AmbientEffect::Apply() {
  warm_ = GameSettingsData::Instance()->AmbientFeatureOn();
  if (!warm_) {
    Write(plain_);
    return;
  }
  // Starts from plain_, not from the scene's present values, so repeated calls never compound: an
  // ambient red of 1 gives 1.07 however often this runs.
  LightLook w = plain_;
  w.ambient = Tint(plain_.ambient, ambientTint);
  w.ground = Tint(plain_.ground, groundTint);
  w.skyHorizon = Tint(plain_.skyHorizon, skyHorizonTint);
  w.sunColor = Tint(plain_.sunColor, sunTint);
  w.sunIntensity = plain_.sunIntensity * sunIntensityScale;
  Write(w);
}

void AmbientEffect::Write(const LightLook& look) {
  if (auto* rs = renderSettings.Get()) {
    rs->ambient = look.ambient;
    rs->ground = look.ground;
    rs->skyHorizon = look.skyHorizon;
  }
  if (auto* l = sun.Get()) {
    l->color = look.sunColor;
    l->intensity = look.sunIntensity;
  }
}

}  // namespace game
