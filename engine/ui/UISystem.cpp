/*
 * Turns mouse, finger and scripted presses into calls on pointer handlers, and lays out and draws
 * the canvases. Install registers two systems with a world: RouteInput early in the frame and
 * LayoutAndDraw in the render phase. Both work on one State service, which holds a PointerState
 * for each active pointer, the focused field and reusable lists. A position goes through Raycast
 * to the topmost object hit, then up the parents to the nearest object with a handler, which gets
 * the event. Handlers may run game code, so much of the routing stores its state first and looks
 * things up again afterwards.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"

namespace eng::ui {
namespace {

// Distance from the press position that must be exceeded before an enclosing object takes over a
// drag. A move of (6, 8) has length 10 and does not start one yet.
constexpr float kDragThreshold = 10.f;

// What one pointer (mouse, finger or synthetic press) is doing.
struct PointerState {
  Ref<GameObject> hovered;      // handler object under it (enter/exit)
  Ref<GameObject> pressed;      // handler object that got the down
  Ref<GameObject> dragTarget;   // handler object that would take a drag
  bool down = false;
  bool dragging = false;
  bool pressCancelled = false;  // a drag of an enclosing scroll view took the press over
  Vec2 pressPosition{0, 0};
  Vec2 lastPosition{0, 0};
  bool isMouse = false;
  bool isSynthetic = false;
};

// A world's UI (a session service).
struct State {
  State() = default;
  ~State() { Drop(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Undoes an installation and may be called repeatedly, since a null world skips the removal. The
  // screen size that was set and the synthetic id counter survive, so they carry over to the next
  // Install.
  void Drop() {
    if (world) {
      world->RemoveSystem(earlyId);
      world->RemoveSystem(renderId);
    }
    world = nullptr;
    renderer = nullptr;
    input = nullptr;
    earlyId = renderId = 0;
    focused.Reset();
    pointers.clear();
  }
  World* world = nullptr;
  render::IRenderer* renderer = nullptr;
  input::InputState* input = nullptr;
  int earlyId = 0, renderId = 0;
  bool screenSet = false;
  Vec2 screen{1920, 1080};
  Ref<InputField> focused;
  // Shared so a routine keeps its pointer's state alive while handlers run (they may end it).
  std::map<int64_t, std::shared_ptr<PointerState>> pointers;
  // Counts down from just below the base. RouteFingers looks for lost fingers only among ids above
  // the base, so a scripted press is not taken for one.
  int64_t nextSynthetic = kSyntheticPointerBase - 1;
  // Storage kept between frames so the frame allocates nothing: the canvases drawn this frame,
  // those a hit test walks, the fingers seen and lost.
  std::vector<Canvas*> drawn, hitList;
  std::vector<int64_t> seenFingers, goneFingers;
  std::vector<input::Finger> fingers;
};

State& S() { return Service<State>(); }

// ---- handlers -------------------------------------------------------------------------------
bool HasHandler(const GameObject* go) {
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->IsActiveAndEnabled() && dynamic_cast<IPointerHandler*>(c.get())) return true;
  return false;
}

// The live, enabled pointer handlers of an object, taken before any of them runs (a handler may
// add or destroy components). Held in place for the usual few, so routing allocates nothing.
class Handlers {
 public:
  // A null object gives an empty list, so Send on null does nothing.
  explicit Handlers(GameObject* go) {
    if (!go) return;
    for (auto& c : go->components())
      if (!c->IsDestroying() && c->IsActiveAndEnabled())
        if (auto* h = dynamic_cast<IPointerHandler*>(c.get())) Add(h, c.get());
  }
  template <class F>
  void ForEach(F&& fn) const {
    for (int i = 0; i < n_; ++i) fn(*few_[i].first, few_[i].second);
    for (auto& [h, ref] : more_) fn(*h, ref);
  }

 private:
  using Entry = std::pair<IPointerHandler*, Ref<Component>>;
  // Keeps component order: with eight handlers the first six go into few_ and the last two into
  // more_, and ForEach visits them in that sequence.
  void Add(IPointerHandler* h, Component* c) {
    if (n_ < kFew) few_[n_++] = {h, Ref<Component>(c)};
    else more_.push_back({h, Ref<Component>(c)});
  }
  static constexpr int kFew = 6;
  Entry few_[kFew];
  int n_ = 0;
  std::vector<Entry> more_;
};

// Calls fn on every live, enabled handler of an object (a handler may destroy things on the way).
template <class F>
void Send(GameObject* go, F&& fn) {
  // Each reference is tested again right before its call, because an earlier handler may have
  // destroyed or disabled a later one. Handlers added during the loop are not in the list and miss
  // this event.
  Handlers(go).ForEach([&](IPointerHandler& h, const Ref<Component>& ref) {
    if (ref && ref->IsActiveAndEnabled()) fn(h);
  });
}

bool IsUnder(const GameObject* go, const GameObject* ancestor) {
  for (const GameObject* g = go; g; g = g->parent())
    if (g == ancestor) return true;
  return false;
}

// The hit object itself comes first, then its parents. A hit on a button's label thus resolves to
// the button when the label has no handler of its own.
GameObject* HandlerObjectFrom(GameObject* hit) {
  for (GameObject* g = hit; g; g = g->parent())
    if (HasHandler(g)) return g;
  return nullptr;
}

// Searched apart from the press target, as the two can differ: a press on a button inside a scroll
// view has the button as pressed and the scroll view as dragTarget, if the button wants no drag.
GameObject* DragObjectFrom(GameObject* hit) {
  for (GameObject* g = hit; g; g = g->parent()) {
    bool wants = false;
    Handlers(g).ForEach([&](IPointerHandler& h, const Ref<Component>&) { wants = wants || h.WantsDrag(); });
    if (wants) return g;
  }
  return nullptr;
}

// ---- hit testing ----------------------------------------------------------------------------
bool IsTarget(const GameObject* go) {
  for (auto& c : go->components()) {
    if (c->IsDestroying() || !c->enabled()) continue;
    if (auto* g = detail::As<Graphic>(c.get()); g && g->raycastTarget) return true;
    if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && h->RaycastByRect()) return true;
  }
  return false;
}

// HitWalk and DrawWalk share this test, so on a screen canvas what a mask cuts away from view
// cannot be hit either.
bool Clips(const GameObject* go) {
  if (auto* m = detail::Get<Mask>(go); m && m->enabled()) return true;
  if (auto* m = detail::Get<RectMask2D>(go); m && m->enabled()) return true;
  // A scroll view's viewport: the scroll view itself, or its child named as the viewport.
  if (auto* sr = detail::Get<ScrollRect>(go); sr && sr->enabled() && !sr->viewport) return true;
  if (const GameObject* p = go->parent())
    if (auto* sr = detail::Get<ScrollRect>(p); sr && sr->enabled() && sr->viewport && sr->viewport->gameObject() == go)
      return true;
  return false;
}

// Depth first in drawing order; the last hit found is the topmost.
void HitWalk(GameObject* go, const UiFrame& frame, Vec2 p, GameObject*& best) {
  // Ends the walk for the whole subtree, so a child cannot take hits again by having a group of
  // its own.
  if (auto* cg = detail::Get<CanvasGroup>(go); cg && cg->enabled() && !cg->blocksRaycasts) return;
  bool inside = frame.ContainsCanvasPoint(p);
  // Children may reach outside their parent's rectangle, so a miss here ends the walk only if this
  // object clips. Otherwise the children are still tested.
  if (Clips(go) && !inside) return;
  if (inside && IsTarget(go)) best = go;
  for (GameObject* ch : go->children()) {
    if (!ch->activeSelf() || ch->IsDestroying()) continue;
    HitWalk(ch, detail::ChildFrame(frame, ch), p, best);
  }
}

// World canvases take no hits. For the others the screen position is converted to canvas units
// first, since the frames in the walk use those.
GameObject* HitCanvas(Canvas* canvas, Vec2 screenPos) {
  detail::RootInfo root = detail::RootOfCanvas(canvas);
  if (root.world) return nullptr;
  // A group above the canvas object itself still counts.
  for (const GameObject* g = canvas->gameObject()->parent(); g; g = g->parent())
    if (auto* cg = detail::Get<CanvasGroup>(g); cg && cg->IsActiveAndEnabled() && !cg->blocksRaycasts)
      return nullptr;
  GameObject* best = nullptr;
  HitWalk(canvas->gameObject(), detail::RootFrame(root), detail::ScreenToCanvas(root, screenPos), best);
  return best;
}

// ---- pointer routing ------------------------------------------------------------------------
PointerEventData MakeEvent(int64_t id, const PointerState& ps, Vec2 pos, Vec2 delta) {
  PointerEventData e;
  e.pointerId = id;
  e.position = pos;
  e.pressPosition = ps.pressPosition;
  e.delta = delta;
  e.isMouse = ps.isMouse;
  e.isSynthetic = ps.isSynthetic;
  return e;
}

void UpdateHover(int64_t id, PointerState& ps, GameObject* over, Vec2 pos) {
  GameObject* before = ps.hovered.Get();
  if (before == over) return;
  PointerEventData e = MakeEvent(id, ps, pos, {0, 0});
  // Stored before the handlers run, so a nested call sees the new object as hovered and does not
  // send the same exit twice. If the old object was destroyed, before is null and just the enter
  // is sent.
  ps.hovered = Ref<GameObject>(over);
  if (before) Send(before, [&](IPointerHandler& h) { h.OnPointerExit(e); });
  if (over) Send(over, [&](IPointerHandler& h) { h.OnPointerEnter(e); });
}

void PointerDown(int64_t id, Vec2 pos, bool isMouse, bool synthetic) {
  auto& slot = S().pointers[id];
  if (!slot) slot = std::make_shared<PointerState>();
  std::shared_ptr<PointerState> keep = slot;
  PointerState& ps = *keep;
  ps.isMouse = isMouse;
  ps.isSynthetic = synthetic;
  GameObject* hit = UISystem::Raycast(pos);
  Ref<GameObject> target(HandlerObjectFrom(hit));
  ps.down = true;
  ps.dragging = false;
  ps.pressCancelled = false;
  ps.pressPosition = ps.lastPosition = pos;
  ps.pressed = target;
  ps.dragTarget = Ref<GameObject>(DragObjectFrom(hit));
  UpdateHover(id, ps, target.Get(), pos);
  // A press anywhere but on the focused field ends its edit.
  if (InputField* f = S().focused.Get(); f && target.Get() != f->gameObject()) UISystem::SetFocus(nullptr);
  PointerEventData e = MakeEvent(id, ps, pos, {0, 0});
  if (GameObject* t = ps.pressed.Get()) Send(t, [&](IPointerHandler& h) { h.OnPointerDown(e); });
}

// Updates hover and, during a press, decides whether the movement becomes a drag. An unknown
// pointer is ignored, so RouteMouse creates the mouse's entry before calling this.
void PointerMove(int64_t id, Vec2 pos) {
  auto it = S().pointers.find(id);
  if (it == S().pointers.end()) return;
  std::shared_ptr<PointerState> keep = it->second;
  PointerState& ps = *keep;
  Vec2 delta = pos - ps.lastPosition;
  // An idle mouse is tested even when it did not move, because a widget may have appeared or moved
  // under it. A held pointer that stands still stops at the next check instead.
  if (ps.isMouse && !ps.down) {
    UpdateHover(id, ps, HandlerObjectFrom(UISystem::Raycast(pos)), pos);
    ps.lastPosition = pos;
    return;
  }
  if (!ps.down || delta == Vec2(0, 0)) return;
  UpdateHover(id, ps, HandlerObjectFrom(UISystem::Raycast(pos)), pos);
  GameObject* drag = ps.dragTarget.Get();
  if (!ps.dragging && drag) {
    // An object dragging itself starts at the first movement. An enclosing one must wait for the
    // threshold, so small jitter while clicking a button in a scroll view does not scroll it.
    bool own = drag == ps.pressed.Get();
    if (own || glm::length(pos - ps.pressPosition) > UISystem::DragThreshold()) {
      ps.dragging = true;
      if (!own) {
        // Makes PointerUp skip both its up and its click later. The pressed object gets its up
        // event here instead, exactly once, and is not clicked.
        ps.pressCancelled = true;
        if (GameObject* p = ps.pressed.Get()) {
          PointerEventData up = MakeEvent(id, ps, pos, {0, 0});
          Send(p, [&](IPointerHandler& h) { h.OnPointerUp(up); });
        }
      }
      // The begin event carries the press position, not the current one. The target is read again
      // because the up event above may have destroyed it.
      PointerEventData b = MakeEvent(id, ps, ps.pressPosition, {0, 0});
      if (GameObject* d = ps.dragTarget.Get())
        Send(d, [&](IPointerHandler& h) {
          if (h.WantsDrag()) h.OnBeginDrag(b);
        });
      // Without this the distance covered while waiting for the threshold would be lost. Pressed
      // at x = 100, moved to 108 and then to 112, the first drag event has a delta of 12 instead
      // of 4.
      delta = pos - ps.pressPosition;  // the drag starts where the press did
    }
  }
  ps.lastPosition = pos;
  if (ps.dragging) {
    if (GameObject* d = ps.dragTarget.Get()) {
      PointerEventData e = MakeEvent(id, ps, pos, delta);
      Send(d, [&](IPointerHandler& h) {
        if (h.WantsDrag()) h.OnDrag(e);
      });
    }
  }
}

// Ends a press in a fixed order: last movement, end of drag, up, click. endsPointer is true for
// fingers and scripted presses, which are then forgotten with a final exit; the mouse passes false
// and keeps its entry and hover.
void PointerUp(int64_t id, Vec2 pos, bool endsPointer) {
  auto it = S().pointers.find(id);
  if (it == S().pointers.end()) return;
  // Delivers the movement up to the release point, which may even start a drag. Its handlers can
  // remove the pointer, hence the second lookup.
  PointerMove(id, pos);
  it = S().pointers.find(id);
  if (it == S().pointers.end()) return;
  std::shared_ptr<PointerState> live = it->second;
  // The copy keeps what the events below need, while the live state is cleared at once. A handler
  // that looks at this pointer again finds it released, so the press cannot end twice.
  PointerState ps = *live;
  live->down = false;
  live->dragging = false;
  live->pressed.Reset();
  live->dragTarget.Reset();
  PointerEventData e = MakeEvent(id, ps, pos, {0, 0});
  if (ps.dragging)
    if (GameObject* d = ps.dragTarget.Get())
      Send(d, [&](IPointerHandler& h) {
        if (h.WantsDrag()) h.OnEndDrag(e);
      });
  GameObject* pressed = ps.pressed.Get();
  if (pressed && !ps.pressCancelled) {
    Send(pressed, [&](IPointerHandler& h) { h.OnPointerUp(e); });
    pressed = ps.pressed.Get();
    // A click needs the release to land on the same handler object as the press, judged after the
    // up event since that may have moved or removed things. An object that was dragging itself
    // still gets its click if this holds.
    if (pressed && HandlerObjectFrom(UISystem::Raycast(pos)) == pressed)
      Send(pressed, [&](IPointerHandler& h) { h.OnPointerClick(e); });
  }
  if (endsPointer) {
    it = S().pointers.find(id);
    // A handler may have removed this pointer or started a new one under the same id; a newer
    // entry must not be erased here.
    if (it == S().pointers.end() || it->second != live) return;
    S().pointers.erase(it);
    if (GameObject* h = live->hovered.Get()) {
      live->hovered.Reset();
      Send(h, [&](IPointerHandler& hh) { hh.OnPointerExit(e); });
    }
  }
}

// Releases a pointer that disappeared without an up (cursor locked, finger lost).
void CancelPointer(int64_t id) {
  auto it = S().pointers.find(id);
  if (it == S().pointers.end()) return;
  PointerState ps = *it->second;
  // Erased before any handler runs, so a nested call finds no pointer and cannot release it again.
  // The events use the copy and the last known position. No click is sent, as the press was not
  // completed by a release.
  S().pointers.erase(it);
  PointerEventData e = MakeEvent(id, ps, ps.lastPosition, {0, 0});
  if (ps.dragging)
    if (GameObject* d = ps.dragTarget.Get())
      Send(d, [&](IPointerHandler& h) {
        if (h.WantsDrag()) h.OnEndDrag(e);
      });
  if (ps.down && !ps.pressCancelled)
    if (GameObject* p = ps.pressed.Get()) Send(p, [&](IPointerHandler& h) { h.OnPointerUp(e); });
  if (GameObject* h = ps.hovered.Get()) Send(h, [&](IPointerHandler& hh) { hh.OnPointerExit(e); });
}

void RouteMouse(input::InputState& in) {
  using input::MouseButton;
  const int64_t id = input::kMouseFingerId;
  if (in.CursorLocked()) {
    CancelPointer(id);
    return;
  }
  Vec2 pos = in.MousePosition();
  auto& ptrs = S().pointers;
  if (!ptrs.count(id)) {
    auto ps = std::make_shared<PointerState>();
    ps->isMouse = true;
    ps->lastPosition = pos;
    ptrs[id] = ps;
  }
  PointerMove(id, pos);
  bool downNow = in.GetMouseButtonDown(MouseButton::Left);
  bool upNow = in.GetMouseButtonUp(MouseButton::Left);
  bool held = in.GetMouseButton(MouseButton::Left);
  // Looks the pointer up afresh each time, since the handlers called between the checks may remove
  // it.
  auto isDown = [&] {
    auto it = ptrs.find(id);
    return it != ptrs.end() && it->second->down;
  };
  // A release without a new press ends here. When both came in the same frame, held tells their
  // order: not held means press then release, a full click within the frame; held means the old
  // press ended and a new one is still down.
  if (upNow && isDown() && !downNow) PointerUp(id, pos, false);
  if (downNow) {
    if (isDown()) PointerUp(id, pos, false);
    PointerDown(id, pos, true, false);
    if (upNow && !held) PointerUp(id, pos, false);
  }
  if (!held && !upNow && isDown()) PointerUp(id, pos, false);  // release missed (focus lost)

  // The wheel uses a temporary pointer, so a press in progress is not disturbed. The event climbs
  // from the hit object through its parents until a handler returns true; an inner list that
  // declines it lets an outer one scroll.
  if (float w = in.Wheel(); w != 0) {
    PointerState ps;
    ps.isMouse = true;
    PointerEventData e = MakeEvent(id, ps, pos, {0, 0});
    bool used = false;
    for (Ref<GameObject> g(UISystem::Raycast(pos)); g && !used; g = Ref<GameObject>(g->parent()))
      Send(g.Get(), [&](IPointerHandler& h) {
        if (!used) used = h.OnScroll(e, w);
      });
  }
}

// Brings the stored pointers in line with the fingers reported this frame: new ones are pressed,
// known ones moved or released, and those no longer reported are cancelled at the end.
void RouteFingers(input::InputState& in) {
  std::vector<int64_t>& seen = S().seenFingers;
  seen.clear();
  // Copy: handlers may run game code that touches the input state.
  std::vector<input::Finger>& fingers = S().fingers;
  fingers.assign(in.Fingers().begin(), in.Fingers().end());
  for (const input::Finger& f : fingers) {
    if (f.id == input::kMouseFingerId) continue;  // the mouse routes itself
    seen.push_back(f.id);
    bool known = S().pointers.count(f.id) > 0;
    // A finger without an entry is pressed even if its down was not seen, at its present position.
    // A reported down uses the start position, so movement within that frame still counts toward a
    // drag. A down for a known id means the earlier touch never ended, so that one is cancelled
    // first.
    if (f.down || !known) {
      if (known) CancelPointer(f.id);
      PointerDown(f.id, f.down ? f.startPosition : f.position, false, false);
    }
    if (f.up) PointerUp(f.id, f.position, true);
    else PointerMove(f.id, f.position);
  }
  std::vector<int64_t>& gone = S().goneFingers;
  gone.clear();
  // Collected first and cancelled afterwards, because CancelPointer erases from the map this loop
  // walks.
  for (auto& [id, ps] : S().pointers)
    if (id != input::kMouseFingerId && !ps->isSynthetic && id > kSyntheticPointerBase &&
        std::find(seen.begin(), seen.end(), id) == seen.end())
      gone.push_back(id);
  for (int64_t id : gone) CancelPointer(id);
}

// ---- drawing --------------------------------------------------------------------------------
float DepthStep(const Mat4& canvasToWorld) {
  float z = glm::length(Vec3(canvasToWorld[2]));
  if (z < 1e-9f) z = glm::length(Vec3(canvasToWorld[0]));
  return z > 1e-9f ? 0.002f / z : 0.f;
}

// The area left visible by the masks above, root canvas units.
struct ClipBox {
  bool on = false;
  Vec2 min{0, 0}, max{0, 0};
  // With no mask everything overlaps. Touching edges do not count: with a box from y = 0 to 100, a
  // row from 100 to 140 is left out.
  bool Overlaps(Vec2 a, Vec2 b) const { return !on || (a.x < max.x && b.x > min.x && a.y < max.y && b.y > min.y); }
};

// Graphics wholly outside the masks above them are not sent to the renderer (long scroll lists).
void DrawWalk(GameObject* go, const UiFrame& frame, float parentAlpha, DrawContext& ctx, float depthStep,
              ClipBox box) {
  float alpha = parentAlpha;
  if (auto* cg = detail::Get<CanvasGroup>(go); cg && cg->enabled()) {
    // Groups multiply: 0.5 inside 0.5 gives 0.25, but 0.5 if the inner one ignores its parents.
    // The early return comes before PushClip, so pushes and pops stay paired.
    alpha = cg->ignoreParentGroups ? cg->alpha : alpha * cg->alpha;
    if (alpha <= 0) return;
  }
  ctx.frame = frame;
  ctx.alpha = alpha;
  Mask* mask = detail::Get<Mask>(go);
  if (mask && !mask->enabled()) mask = nullptr;
  bool clip = !ctx.root.world && Clips(go);
  // Hiding the mask's graphic stops just its own drawing; it still clips. The box test also covers
  // this object's graphics alone, as children outside its rectangle may be visible.
  bool drawOwn = !(mask && !mask->showMaskGraphic) && box.Overlaps(frame.CanvasMin(), frame.CanvasMax());
  if (drawOwn)
    for (auto& c : go->components())
      if (auto* g = detail::As<Graphic>(c.get()); g && !g->IsDestroying() && g->enabled()) {
        g->Draw(ctx);
        // Gives each drawn graphic its own depth on a world canvas, in drawing order. On screen
        // canvases the step is 0 and depth stays put.
        ctx.depth -= depthStep;
      }
  // Pushed after the object's own graphics, so its clip applies to the children and caret. The box
  // is narrowed to the part shared with the masks above: 0 to 100 and 50 to 150 leave 50 to 100.
  if (clip) {
    ctx.renderer->PushClip(detail::CanvasToScreen(ctx.root, frame.CanvasMin(), frame.CanvasMax()));
    Vec2 a = frame.CanvasMin(), b = frame.CanvasMax();
    if (box.on) {
      a = glm::max(a, box.min);
      b = glm::min(b, box.max);
    }
    box = {true, a, b};
  }
  for (GameObject* ch : go->children()) {
    if (!ch->activeSelf() || ch->IsDestroying()) continue;
    DrawWalk(ch, detail::ChildFrame(frame, ch), alpha, ctx, depthStep, box);
  }
  // Comes after the children so the caret lies over the text, and before PopClip so it is still
  // cut off by the field's mask. The children changed frame and alpha in ctx, so both are set
  // again.
  if (auto* field = detail::Get<InputField>(go); field && field->enabled()) {
    ctx.frame = frame;
    ctx.alpha = alpha;
    field->DrawCaret(ctx);
  }
  if (clip) ctx.renderer->PopClip();
}

}  // namespace

// ---- installation -----------------------------------------------------------------------------
void UISystem::Install(World& world, render::IRenderer* renderer, input::InputState* input) {
  State& s = world.Service<State>();
  s.Drop();
  World::Scope scope(world);
  s.world = &world;
  s.renderer = renderer;
  s.input = input;
  detail::ForgetWorldQuad();
  s.earlyId = world.AddSystem(Phase::EarlyUpdate, [] { RouteInput(); });
  s.renderId = world.AddSystem(Phase::Render, [] { LayoutAndDraw(); }, kRenderOrder);
}

void UISystem::Uninstall() { S().Drop(); }

bool UISystem::Installed() { return S().world != nullptr; }
render::IRenderer* UISystem::Renderer() { return S().renderer; }
input::InputState* UISystem::Input() { return S().input; }

void UISystem::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Warning("UI: screen size must be positive");
    return;
  }
  S().screenSet = true;
  S().screen = Vec2(float(width), float(height));
}

// An explicitly set size wins over the input state's, and 1920 x 1080 serves when neither is
// there.
Vec2 UISystem::ScreenSize() {
  const State& s = S();
  if (s.screenSet) return s.screen;
  if (s.input) return Vec2(float(s.input->ScreenWidth()), float(s.input->ScreenHeight()));
  return {1920, 1080};
}

float UISystem::DragThreshold() { return kDragThreshold; }

// ---- queries ----------------------------------------------------------------------------------
GameObject* UISystem::Raycast(Vec2 screenPos) {
  World* w = S().world ? S().world : World::Current();
  if (!w) return nullptr;
  std::vector<Canvas*>& canvases = S().hitList;
  Canvas::RootCanvases(*w, canvases);
  // Canvases are drawn from first to last, so the search runs backwards and the first hit is the
  // topmost. Works without an installation too, using the current world.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (GameObject* hit = HitCanvas(*it, screenPos)) return hit;
  return nullptr;
}

bool UISystem::IsPointerOverUI(Vec2 screenPos) { return Raycast(screenPos) != nullptr; }

bool UISystem::IsPointerOverAnyUI() {
  input::InputState* in = S().input;
  if (!in) return false;
  if (!in->CursorLocked() && IsPointerOverUI(in->MousePosition())) return true;
  // Fingers lifted this frame no longer count. The mouse's own entry is skipped because it was
  // handled above, where a locked cursor rules it out.
  for (const input::Finger& f : in->Fingers())
    if (!f.up && f.id != input::kMouseFingerId && IsPointerOverUI(f.position)) return true;
  return false;
}

namespace {
// Where a press on `go` lands and what takes it: the handler the press is meant for (the
// object's own; for a part of a widget that takes no hit itself, like a button's label, the
// widget's), the object hit at the centre and whether the press reaches the wanted handler.
struct PressAim {
  Vec2 centre{0, 0};
  GameObject* wanted = nullptr;
  GameObject* hit = nullptr;
  bool reached = false;
};

// Uses the same raycast as a real press, so masks, blocking groups and covering canvases all
// count. An object that takes hits but has no handler gets no wanted handler, even if a parent has
// one.
PressAim AimPress(GameObject* go, const detail::RootInfo& root) {
  PressAim a;
  UiFrame f = detail::FrameOf(go, root);
  a.centre = detail::CanvasToScreenPoint(root, (f.CanvasMin() + f.CanvasMax()) * 0.5f);
  a.wanted = HasHandler(go) ? go : (IsTarget(go) ? nullptr : HandlerObjectFrom(go->parent()));
  a.hit = UISystem::Raycast(a.centre);
  a.reached = a.wanted && HandlerObjectFrom(a.hit) == a.wanted;
  return a;
}

// True only if there is at least one active Selectable and none of the active ones refuses
// interaction.
bool IsInteractableWidget(const GameObject* go) {
  bool any = false;
  for (auto& c : go->components())
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->IsDestroying() && s->IsActiveAndEnabled()) {
      if (!s->IsInteractable()) return false;
      any = true;
    }
  return any;
}

// The first active label at or below `go`, in hierarchy order.
const Text* LabelOf(const GameObject* go) {
  if (auto* t = detail::Get<Text>(go); t && t->enabled()) return t;
  for (const GameObject* ch : go->children())
    if (ch->activeSelf() && !ch->IsDestroying())
      if (const Text* t = LabelOf(ch)) return t;
  return nullptr;
}

void CollectPressables(GameObject* go, World& world, const detail::RootInfo& root,
                       std::vector<UISystem::PressableWidget>& out) {
  if (!go->activeSelf() || go->IsDestroying()) return;
  if (auto* cg = detail::Get<CanvasGroup>(go); cg && cg->enabled() && !cg->blocksRaycasts) return;
  if (IsInteractableWidget(go) && CanvasGroup::AlphaOf(go) > 0) {
    std::string path = go->Path();
    // Two objects can share a path. If the path leads to another object, this one is left out,
    // because PressByPath would press the other.
    if (world.Find(path) == go && AimPress(go, root).reached) {
      const Text* label = LabelOf(go);
      const RectTransform* rt = detail::Get<RectTransform>(go);
      out.push_back({std::move(path), label ? label->DisplayText() : std::string(),
                     rt ? rt->ScreenRect() : render::Rect{}});
    }
  }
  for (GameObject* ch : go->children()) CollectPressables(ch, world, root, out);
}
}  // namespace

std::vector<UISystem::PressableWidget> UISystem::PressableWidgets() {
  std::vector<PressableWidget> out;
  World* w = S().world ? S().world : World::Current();
  if (!w) return out;
  // A list of its own: AimPress calls Raycast, which refills the shared hitList and would change
  // it under this loop.
  std::vector<Canvas*> canvases;
  Canvas::RootCanvases(*w, canvases);
  for (Canvas* c : canvases) {
    detail::RootInfo root = detail::RootOfCanvas(c);
    if (root.world) continue;
    // A group above the canvas object that lets the pointer through hides it from presses.
    bool blocked = false;
    for (const GameObject* g = c->gameObject()->parent(); g; g = g->parent())
      if (auto* cg = detail::Get<CanvasGroup>(g); cg && cg->IsActiveAndEnabled() && !cg->blocksRaycasts) blocked = true;
    if (!blocked && (!c->gameObject()->parent() || CanvasGroup::AlphaOf(c->gameObject()->parent()) > 0))
      CollectPressables(c->gameObject(), *w, root, out);
  }
  return out;
}

// Sends a full press and release to the centre of an object and reports whether it took effect.
// Once the object is found, active and on a screen canvas, the press is sent even if it will fail,
// so it lands on whatever lies on top, as a real one would.
bool UISystem::PressByPath(std::string_view path) {
  World* w = S().world ? S().world : World::Current();
  std::string p(path);
  GameObject* go = w ? w->Find(path) : nullptr;
  if (!go) {
    Log::Warning("UI: press " + p + ": no such object");
    return false;
  }
  if (!go->activeInHierarchy()) {
    Log::Warning("UI: press " + p + ": object is inactive");
    return false;
  }
  detail::RootInfo root = detail::FindRoot(go);
  if (!root.canvas || root.world) {
    Log::Warning("UI: press " + p + ": not on a screen canvas");
    return false;
  }
  PressAim aim = AimPress(go, root);
  const Vec2 centre = aim.centre;
  GameObject* wanted = aim.wanted;
  Ref<GameObject> hit(aim.hit);
  bool reached = aim.reached;
  // Covered means the hit object lies outside the wanted handler's subtree. A hit within it that
  // another handler takes also fails, but gets the other message.
  bool covered = !reached && hit && (!wanted || !IsUnder(hit.Get(), wanted));
  std::string hitPath = hit ? hit->Path() : std::string();
  // Read before the press, since a click may disable or destroy the widget. A button that turns
  // itself off when clicked still counts as pressed. Afterwards wanted is just compared with null.
  bool interactable = true;
  if (reached)
    for (auto& c : wanted->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get())) interactable = interactable && s->IsInteractable();

  int64_t id = S().nextSynthetic--;
  PointerDown(id, centre, false, true);
  PointerUp(id, centre, true);

  if (!wanted) {
    Log::Warning("UI: press " + p + ": no pointer handler on it");
    return false;
  }
  if (!reached) {
    Log::Warning("UI: press " + p + ": " +
                 (covered ? "covered by " + hitPath : std::string("nothing there takes the press")));
    return false;
  }
  if (!interactable) {
    Log::Warning("UI: press " + p + ": not interactable");
    return false;
  }
  return true;
}

// ---- focus ------------------------------------------------------------------------------------
bool UISystem::IsTyping() { return FocusedField() != nullptr; }

// Returns null for a disabled field even while it is still stored; RouteInput ends that edit on
// its next run.
InputField* UISystem::FocusedField() {
  InputField* f = S().focused.Get();
  return f && f->IsActiveAndEnabled() ? f : nullptr;
}

void UISystem::SetFocus(InputField* field) {
  InputField* prev = S().focused.Get();
  if (prev == field) return;
  // Stored before EndEdit, so code that runs from it already sees the new focus, and a nested call
  // with the same field returns at once.
  S().focused = Ref<InputField>(field);
  if (prev) prev->EndEdit();
}

// ---- the frame --------------------------------------------------------------------------------
void UISystem::RouteInput() {
  State& s = S();
  if (!s.world || !s.input) return;
  input::InputState& in = *s.input;
  if (InputField* f = s.focused.Get(); f && !f->IsActiveAndEnabled()) SetFocus(nullptr);
  else if (!f && s.focused.GetRaw()) s.focused.Reset();
  RouteMouse(in);
  RouteFingers(in);
  if (InputField* f = FocusedField()) f->ProcessTyping(in);
  for (const std::string& path : in.TakeWidgetPresses()) PressByPath(path);
}

namespace {
void LayOut(const std::vector<Canvas*>& canvases) {
  for (Canvas* c : canvases)
    LayoutRebuilder::RebuildTree(c->gameObject(), detail::RootFrame(detail::RootOfCanvas(c)).Size());
}
}  // namespace

// Runs the layout at once, without drawing, for code that needs current rectangles before the
// render phase.
void UISystem::RebuildLayouts() {
  World* w = S().world ? S().world : World::Current();
  if (!w) return;
  Canvas::RootCanvases(*w, S().drawn);
  LayOut(S().drawn);
}

void UISystem::LayoutAndDraw() {
  State& s = S();
  if (!s.world) return;
  // One list of canvases for the frame's layout and drawing.
  Canvas::RootCanvases(*s.world, s.drawn);
  // Must precede drawing, which reads the rectangles the layout sets. It also runs without a
  // renderer, so hit tests still have a current layout.
  LayOut(s.drawn);
  if (!s.renderer) return;
  for (Canvas* c : s.drawn) {
    // A fresh context for each canvas, so depth and alpha do not carry over from the one before.
    DrawContext ctx;
    ctx.renderer = s.renderer;
    ctx.root = detail::RootOfCanvas(c);
    float step = 0;
    if (ctx.root.world) {
      ctx.canvasToWorld = c->transform()->LocalToWorld();
      step = DepthStep(ctx.canvasToWorld);
    }
    float alpha = 1;
    // Groups above the canvas object fade it too (its own group is applied in the walk).
    if (GameObject* p = c->gameObject()->parent()) alpha = CanvasGroup::AlphaOf(p);
    if (alpha <= 0) continue;
    DrawWalk(c->gameObject(), detail::RootFrame(ctx.root), alpha, ctx, step, ClipBox{});
  }
}

}  // namespace eng::ui
