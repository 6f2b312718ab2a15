#pragma once
// The player's "ambient effect" setting seen in the picture: a warm ambience. While the setting
// is on (GameSettingsData's ambient feature) the scene's light is warmed: the ambient and the
// light bounced from the floor are tinted, the sun turns golden and a little softer. Off, the
// level's own light is back exactly as authored. It follows the setting as it changes (the
// settings panel, the app layer at start-up).
//
// It sits on the level's lighting object with its RenderSettings and Light. Whatever else
// changes the authored light later (a day cycle) sets it through SetPlainLook, so the warmth
// stays on top.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace eng {
class Light;
class RenderSettings;
}  // namespace eng

namespace game {

struct LightLook {
  eng::Color ambient{1, 1, 1, 1};
  eng::Color ground{1, 1, 1, 1};
  eng::Color skyHorizon{1, 1, 1, 1};
  eng::Color sunColor{1, 1, 1, 1};
  float sunIntensity = 1;
};

class AmbientEffect : public eng::Component {
  TYPE_INFO(AmbientEffect, eng::Component)
 public:
  eng::Ref<eng::RenderSettings> renderSettings;
  eng::Ref<eng::Light> sun;
  // Multiplied into the plain look while warm.
  eng::Color ambientTint{1.07f, 0.99f, 0.88f, 1};
  eng::Color groundTint{1.06f, 0.98f, 0.86f, 1};
  eng::Color skyHorizonTint{1.03f, 0.97f, 0.9f, 1};
  eng::Color sunTint{1, 0.92f, 0.78f, 1};
  float sunIntensityScale = 0.95f;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsWarm() const { return warm_; }
  const LightLook& PlainLook() const { return plain_; }
  void SetPlainLook(const LightLook& look);
  // The look for the setting as it stands now.
  void Apply();

 private:
  void Write(const LightLook& look);
  LightLook plain_;
  bool warm_ = false;
  bool havePlain_ = false;
  eng::Event<>::Subscription setting_;
};

}  // namespace game
