/*
 * Turns mesh outlines on and off with the component's enabled state. Enabled highlights are kept
 * in a per-session list, because several may cover the same mesh while a mesh has just one outline
 * flag and colour.
 */
#include "game/interaction/Outlinable.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"

namespace game {
REGISTER_COMPONENT(Outlinable)

namespace {
// The session's highlights that are on, in the order they came on.
struct ShownHighlights {
  std::vector<eng::Ref<Outlinable>> list;
};
std::vector<eng::Ref<Outlinable>>& Shown() { return eng::Service<ShownHighlights>().list; }
}  // namespace

void Outlinable::Fields(eng::FieldVisitor& v) { v("outlineColor", outlineColor)("targets", targets); }

std::vector<eng::MeshRenderer*> Outlinable::Renderers() const {
  std::vector<eng::MeshRenderer*> out;
  auto collect = [&out](eng::GameObject* go) {
    for (auto* m : go->GetComponentsInChildren<eng::MeshRenderer>(true))
      if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  };
  bool any = false;
  for (auto& t : targets)
    if (eng::GameObject* go = t.Get()) {
      collect(go);
      any = true;
    }
  // Only an empty target list falls back to this object's own meshes. Targets that were named but
  // are all gone give no meshes.
  if (!any && targets.empty()) collect(gameObject());
  return out;
}

void Outlinable::Apply(bool on) {
  for (eng::MeshRenderer* m : Renderers()) {
    m->outline = on;
    if (on) m->outlineColor = outlineColor;
  }
}

void Outlinable::OnEnable() {
  // shown_ keeps a repeated enable from adding a second list entry.
  if (shown_) return;
  shown_ = true;
  Shown().push_back(eng::Ref<Outlinable>(this));
  Apply(true);
}

void Outlinable::OnDisable() {
  if (!shown_) return;
  shown_ = false;
  auto& list = Shown();
  // Leaves the list before the outlines are cleared, so the loop below does not relight this one.
  // Entries whose highlight is gone are dropped too. Where several remaining highlights share a
  // mesh, the latest to come on sets its colour.
  list.erase(std::remove_if(list.begin(), list.end(), [this](auto& r) { return !r || r.Get() == this; }),
             list.end());
  Apply(false);
  // Meshes shared with highlights that are still on keep their rings.
  for (auto& o : list)
    if (o) o->Apply(true);
}

// Covers destruction while still on; after an ordinary disable, shown_ makes this a no-op.
void Outlinable::OnDestroy() { OnDisable(); }

}  // namespace game
