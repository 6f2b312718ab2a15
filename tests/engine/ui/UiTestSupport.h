/*
 * Runs UI tests without a window. UiTest hands its own input state and renderer to UISystem, and
 * Frame passes one batch of input events through a world step and leaves the resulting draw calls
 * in the renderer for the test to inspect. The widget helpers create objects in the same world.
 * Read and Write at the end pass a component's Fields through a JSON visitor, so tests can check
 * loading and saving without content files.
 */
#pragma once
// A small world with the UI installed over a recording renderer, and helpers that build widgets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/SessionTest.h"

namespace uitest {

using namespace eng;
using namespace eng::ui;

// The null renderer plus the overlay calls it only counts.
class RecordingRenderer : public render::NullRenderer {
 public:
  struct RectCall {
    render::Rect rect;
    Color color;
    float radius;
    render::TextureId tex;
    Vec4 uv;
  };
  struct RadialCall {
    Vec2 center;
    float outer, inner, fill;
    Color color;
  };
  std::vector<RectCall> rects;
  std::vector<RadialCall> radials;
  std::vector<render::Rect> clips;  // every PushClip, in order
  // Pushes minus pops. BeginFrame does not reset it, so an unmatched push stays visible after
  // later frames; balanced drawing brings it back to 0.
  int openClips = 0;

  // Switches on the base class's own recording, which tests read through calls such as Items() and
  // WorldTexts().
  RecordingRenderer() { SetRecording(true); }

  void BeginFrame(int w, int h, const render::Camera& cam, const render::Lighting& l) override {
    // Cleared at the start of a frame and not at its end, so a test can read the last frame's
    // calls after Frame() returns.
    rects.clear();
    radials.clear();
    clips.clear();
    NullRenderer::BeginFrame(w, h, cam, l);
  }
  void DrawRect(const render::Rect& r, Color c, float radius, render::TextureId tex, Vec4 uv) override {
    rects.push_back({r, c, radius, tex, uv});
    // Passed on so that the base class still sees the call; the other overrides do the same.
    NullRenderer::DrawRect(r, c, radius, tex, uv);
  }
  void DrawRadial(Vec2 center, float outer, float inner, float fill, Color c) override {
    radials.push_back({center, outer, inner, fill, c});
    NullRenderer::DrawRadial(center, outer, inner, fill, c);
  }
  void PushClip(const render::Rect& r) override {
    clips.push_back(r);
    ++openClips;
    NullRenderer::PushClip(r);
  }
  void PopClip() override {
    --openClips;
    NullRenderer::PopClip();
  }
};

class UiTest : public SessionTest {
 protected:
  void SetUp() override {
    // Input and UISystem are each told the size. Keep the two equal, as Resize does, because
    // pointer positions and layout share the same pixels.
    input.SetScreenSize(1920, 1080);
    UISystem::Install(world(), &renderer, &input);
    UISystem::SetScreenSize(1920, 1080);
  }

  void Resize(int w, int h) {
    input.SetScreenSize(w, h);
    UISystem::SetScreenSize(w, h);
  }

  // One frame: input events, then the world's frame (routing, updates, layout and drawing).
  void Frame(const std::function<void()>& events = {}) {
    input.BeginFrame();
    // Frame() without arguments passes an empty std::function, and calling that would throw.
    if (events) events();
    input.FinishEvents();
    Vec2 s = UISystem::ScreenSize();
    // Must come before Step, which does the drawing: BeginFrame clears the recorded lists.
    renderer.BeginFrame(int(s.x), int(s.y), camera, render::Lighting{});
    world().Step(1.f / 60.f);
    renderer.EndFrame();
  }

  // Mouse helpers, each one frame.
  void MouseMove(Vec2 p) {
    // The second argument is the travel since the last known position, worked out before the call
    // updates it.
    Frame([&] { input.OnMouseMove(p, p - input.MousePosition()); });
  }
  void MouseDown(Vec2 p) {
    Frame([&] {
      // The move goes first, so the press happens with the pointer already at p.
      input.OnMouseMove(p, p - input.MousePosition());
      input.OnMouseButton(input::MouseButton::Left, true, p);
    });
  }
  void MouseUp(Vec2 p) {
    Frame([&] {
      input.OnMouseMove(p, p - input.MousePosition());
      input.OnMouseButton(input::MouseButton::Left, false, p);
    });
  }
  // Takes two frames, so the UI sees the press and the release separately.
  void Click(Vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
  void Tap(int64_t finger, Vec2 p) {
    Frame([&] { input.OnFingerDown(finger, p); });
    Frame([&] { input.OnFingerUp(finger, p); });
  }

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr) {
    GameObject* go = world().CreateObject(name, parent);
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }
  // A child rectangle; anchors and pivot default to the centre.
  RectTransform* Rect(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchorMin = {0.5f, 0.5f},
                      Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
    // size is the real size only while the anchors coincide. With stretched anchors it is added to
    // their span, so {0, 0} fills the parent.
    GameObject* go = world().CreateObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  Image* Panel(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    // The anchors stay at the centre; a test that needs others changes the RectTransform
    // afterwards.
    return Rect(parent, name, pos, size)->gameObject()->AddComponent<Image>();
  }
  // Centre of an element on screen, pixels.
  static Vec2 Centre(const Component* c) {
    // Read at the moment of the call, so take it again after a scroll or resize. The result can be
    // used directly as a pointer position.
    render::Rect r = c->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }

  input::InputState input;
  RecordingRenderer renderer;
  render::Camera camera;
};

// Reads a component's fields from JSON the way content does; references are world paths.
class TestReader : public FieldVisitor {
 public:
  // Keeps references, so the JSON and the world must outlive the reader.
  TestReader(const Json& j, World& w) : j_(j), world_(w) {}
  Mode GetMode() const override { return Mode::Read; }
  const Json* Find(std::string_view name) const override {
    auto it = j_.find(std::string(name));
    // Null tells the caller that the key is absent; otherwise the pointer leads into the JSON
    // being read.
    return it == j_.end() ? nullptr : &*it;
  }
  void Store(std::string_view, Json) override {}
  void DeferRef(const Json& value, std::function<void(GameObject*)> assign) override {
    // Resolved on the spot, so the object has to exist already. Anything but a string assigns
    // null.
    assign(value.is_string() ? world_.Find(value.get<std::string>()) : nullptr);
  }
  Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<FieldVisitor> Nested(const Json* readFrom, Json*) override {
    // Without a sub-object to read from, the nested reader looks in the same JSON as this one.
    return std::make_unique<TestReader>(readFrom ? *readFrom : j_, world_);
  }

 private:
  const Json& j_;
  World& world_;
};

// The counterpart of TestReader: collects fields into a JSON object and writes references as
// paths, the form the reader accepts.
class TestWriter : public FieldVisitor {
 public:
  explicit TestWriter(Json& out) : out_(out) {}
  Mode GetMode() const override { return Mode::Write; }
  const Json* Find(std::string_view) const override { return nullptr; }
  void Store(std::string_view name, Json value) override { out_[std::string(name)] = std::move(value); }
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  // A null reference becomes JSON null, which TestReader turns back into null.
  Json RefToJson(const GameObject* g) const override { return g ? Json(g->Path()) : Json(); }
  std::unique_ptr<FieldVisitor> Nested(const Json*, Json* writeTo) override {
    // Writes straight into the caller's sub-object, or into this writer's own output if there is
    // none.
    return std::make_unique<TestWriter>(writeTo ? *writeTo : out_);
  }

 private:
  Json& out_;
};

inline void Read(Component* c, const Json& j) {
  TestReader r(j, c->world());
  c->Fields(r);
}
inline Json Write(Component* c) {
  // Starts as an object, so a component that stores nothing gives {} and not null.
  Json out = Json::object();
  TestWriter w(out);
  c->Fields(w);
  return out;
}

// The tolerance is absolute, in pixels, and leaves room for float rounding at scales such as 2/3.
// EXPECT does not stop the test, so all four numbers are reported.
inline void ExpectRect(const render::Rect& r, float x, float y, float w, float h, float eps = 0.01f) {
  EXPECT_NEAR(r.x, x, eps);
  EXPECT_NEAR(r.y, y, eps);
  EXPECT_NEAR(r.w, w, eps);
  EXPECT_NEAR(r.h, h, eps);
}

}  // namespace uitest
