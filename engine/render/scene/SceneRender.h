#pragma once
// Components that put things on screen, and the system that draws them each frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/render/scene/ShapeMeshes.h"

namespace eng {

class StaticBatches;

// A primitive mesh with a material. Shapes and how `size` reads:
//   box, roundedBox (radius = corner): size is the full extent
//   cylinder, cone, capsule: size.x diameter, size.y height
//   sphere: size.x diameter        plane: size.x by size.z        torus: size.x outer diameter, radius = tube
class MeshRenderer : public Component {
  TYPE_INFO(MeshRenderer, Component)
 public:
  std::string shape = "box";
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};
  Vec3 rotation{0, 0, 0};  // extra local rotation of the mesh, Euler degrees
  float radius = 0.04f;
  int segments = 0;  // 0 = the shape's default
  Color color{1, 1, 1, 1};
  Color emissive{0, 0, 0, 0};
  float roughness = 0.8f;
  bool transparent = false;
  bool unlit = false;
  bool castShadows = true;
  bool doubleSided = false;
  // Data "static": level geometry that stays put, drawn merged with its neighbours (see
  // StaticBatches.h; moving it still works, it only costs a rebuild).
  bool isStatic = false;
  // Run-time look.
  bool outline = false;
  Color outlineColor{1, 0.85f, 0.2f, 1};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  // Mesh-local to world.
  Mat4 ModelMatrix() const;
  // The shared mesh of the current shape fields, looked up again only after one of them changes.
  const ShapeMesh& Mesh(ShapeMeshes& shapes);
  // What that mesh is drawn with: ModelMatrix() with the shape's size.
  Mat4 DrawMatrix(const ShapeMesh& mesh) const { return glm::scale(ModelMatrix(), mesh.scale); }
  // Drawn this frame as part of a static batch rather than on its own.
  bool Batched() const { return batched_; }
  bool IsStaticMember() const { return staticSlot_ >= 0; }
  // World-space bounds of the mesh (approximate, from the size).
  void WorldBounds(Vec3& mn, Vec3& mx) const;
  static const std::vector<MeshRenderer*>& All();
  render::Material MaterialNow() const;

 private:
  friend class StaticBatches;
  struct MeshCache {
    std::string shape;
    Vec3 size{0};
    float radius = 0;
    int segments = 0;
    uint32_t generation = 0;  // of the ShapeMeshes it came from (0: none yet)
    ShapeMesh mesh;
  };
  MeshCache meshCache_;
  int staticSlot_ = -1;
  bool batched_ = false;
};

class Camera : public Component {
  TYPE_INFO(Camera, Component)
 public:
  // Degrees across the screen's shorter side: vertical in a landscape window, horizontal in a
  // portrait one (render::FovYForAspect).
  float fieldOfView = 60;
  float nearClipPlane = 0.05f;
  float farClipPlane = 250;
  int depth = 0;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  // The camera the frame is drawn from: the enabled camera tagged "MainCamera" with the highest
  // depth, else any enabled camera.
  static Camera* main();
  render::Camera ToRender() const;
  // Ray through a screen pixel (top-left origin).
  void ScreenPointToRay(Vec2 pixel, Vec2 screenSize, Vec3& origin, Vec3& dir) const;
  // Viewport point (0..1, origin bottom-left) and depth of a world point.
  Vec3 WorldToViewportPoint(const Vec3& world, Vec2 screenSize) const;
  // Pose override set by a camera director (virtual cameras); cleared each frame by its owner.
  bool hasOverride = false;
  Vec3 overridePosition{0};
  Quat overrideRotation{1, 0, 0, 0};
  float overrideFov = 60;
};

class Light : public Component {
  TYPE_INFO(Light, Component)
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

// Sky, ambient light and fog of the scene.
class RenderSettings : public Component {
  TYPE_INFO(RenderSettings, Component)
 public:
  Color ambient{0.45f, 0.5f, 0.6f, 1};
  Color skyTop{0.35f, 0.6f, 0.95f, 1};
  Color skyHorizon{0.8f, 0.9f, 1, 1};
  Color ground{0.45f, 0.43f, 0.4f, 1};
  float fogStart = 60, fogEnd = 220;
  float shadowRadius = 30;
  Vec3 shadowCenter{0, 0, 0};
  float exposure = 1;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

// Text standing in the 3D scene (signs, labels).
class TextMesh : public Component {
  TYPE_INFO(TextMesh, Component)
 public:
  std::string text;
  float height = 0.2f;
  Color color{0.1f, 0.1f, 0.1f, 1};
  int align = 1;  // 0 left, 1 centre, 2 right
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<TextMesh*>& All();
};

class RenderSystem {
 public:
  // Draws the world each frame: BeginFrame first in the render phase, EndFrame last, so other
  // systems (the UI) draw in between. The registries of renderers, texts and cameras and the
  // submission state belong to the running world (a session service).
  static constexpr int kBeginFrameOrder = -1000;
  static constexpr int kEndFrameOrder = 100000;
  static void Install(World& world, render::IRenderer* renderer, std::function<Vec2i()> screenSize);
  static render::IRenderer* Renderer();
  static Vec2i ScreenSize();
  // Items the last frame submitted (static batches count one each).
  static int LastSubmitted();
  static const StaticBatches& Statics();
  static const ShapeMeshes& Shapes();
  // Every material shaded per pixel (render::Lighting::perPixelShading), the reference look.
  static void SetPerPixelShading(bool on);
  static void Uninstall();
};

}  // namespace eng
