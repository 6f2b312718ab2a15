/*
 * Builds a full-window screen from JSON nodes written in the code, so it needs no level file of
 * its own. Rect and Label make the component descriptions, ShowLoadFailureScreen nests them into a
 * tree and hands it to data::SpawnNode, and a small registered component ties the Quit button to
 * App::RequestQuit.
 */
#include "engine/platform/LoadFailureScreen.h"

#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/platform/App.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Button.h"

namespace eng {
namespace {

Json Rect(Json anchorMin, Json anchorMax, Json position, Json size) {
  return {{"type", "RectTransform"}, {"anchorMin", anchorMin}, {"anchorMax", anchorMax},
          {"anchoredPosition", position}, {"sizeDelta", size}};
}

// The size given is both the font size and the upper limit of auto sizing, so it must not be below
// the lower limit of 16.
Json Label(std::string_view text, int size, std::string_view color, bool bold = false) {
  return {{"type", "Text"}, {"text", text},     {"fontSize", size},       {"color", color},
          {"bold", bold},   {"wrap", true},     {"alignment", "MiddleCenter"}, {"raycastTarget", false},
          {"autoSize", true}, {"minFontSize", 16}, {"maxFontSize", size}};
}

// Quits when pressed.
class LoadFailureQuit : public Component {
  TYPE_INFO(LoadFailureQuit, Component)
 public:
  // Looks for a Button on its own object; without one it does nothing.
  void Start() override {
    if (auto* b = gameObject()->GetComponent<ui::Button>()) sub_ = b->onClick.Subscribe([] { App::RequestQuit(); });
  }

 private:
  Event<>::Subscription sub_;
};
// The quit node names this class by its type string, so a rename has to change both.
REGISTER_COMPONENT(LoadFailureQuit)

}  // namespace

GameObject* ShowLoadFailureScreen(World& world, std::string_view title, std::string_view problems) {
  // Shared by the canvas, the panel and the button's text.
  const Json full = Rect({0, 0}, {1, 1}, {0, 0}, {0, 0});
  Json quit = {{"name", "QuitButton"},
               {"components",
                {Rect({0.5, 0}, {0.5, 0}, {0, 90}, {320, 96}),
                 {{"type", "Image"}, {"color", "#ffd84a"}, {"cornerRadius", 24}},
                 {{"type", "Button"}},
                 {{"type", "LoadFailureQuit"}}}},
               {"children", {{{"name", "Text"}, {"components", {full, Label("Quit", 44, "#1b2a33", true)}}}}}};
  Json panel = {{"name", "Panel"},
                {"components", {full, {{"type", "Image"}, {"color", "#1b4f78"}}}},
                {"children",
                 {{{"name", "Title"},
                   {"components", {Rect({0, 1}, {1, 1}, {0, -200}, {-200, 120}),
                                   Label(std::string(title) + " cannot start", 72, "#ffffff", true)}}},
                  {{"name", "Problems"},
                   {"components", {Rect({0, 0}, {1, 1}, {0, 0}, {-240, -520}), Label(problems, 40, "#dff1ff")}}},
                  quit}}};
  Json root = {{"name", "LoadFailure"},
               {"components",
                {{{"type", "Canvas"}, {"sortingOrder", 1000}, {"referenceResolution", {1920, 1080}}}, full}},
               {"children", {panel}}};
  // Spawned beside the screen, not under it: destroying the returned root leaves this camera in
  // the world.
  if (!Camera::main()) {
    Json camera = {{"name", "LoadFailureCamera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}};
    data::SpawnNode(world, camera);
  }
  return data::SpawnNode(world, root);
}

}  // namespace eng
