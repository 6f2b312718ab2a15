#pragma once
// The outline highlight of a world object: while enabled, every mesh of its targets (its own
// object and everything under it when no target is named) is drawn with a coloured ring. The
// interaction code switches it on and off; two highlights over the same meshes may overlap, the
// last one enabled gives the colour and a mesh loses its ring only when no highlight covers it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class Outlinable : public eng::Component {
  TYPE_INFO(Outlinable, eng::Component)
 public:
  eng::Color outlineColor{1, 0.85f, 0.2f, 1};
  // The objects whose meshes (with their descendants', inactive ones included) are outlined.
  std::vector<eng::Ref<eng::GameObject>> targets;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // True while it is enabled on an active object (its ring is drawn).
  bool IsShown() const { return shown_; }
  std::vector<eng::MeshRenderer*> Renderers() const;

 private:
  void Apply(bool on);
  bool shown_ = false;
};

}  // namespace game
