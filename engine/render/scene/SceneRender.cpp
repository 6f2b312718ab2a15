/*
 * Gathers the enabled renderers, texts, cameras, lights and settings of a world and hands them to
 * the renderer once a frame. Components enter the shared SystemState in OnEnable and leave it in
 * OnDisable. Install hooks two functions into the render phase: one picks camera and lighting,
 * begins the frame and submits static batches, then single meshes, then texts; the other ends the
 * frame. The batches go first because they decide which renderers are left to draw singly.
 */
#include "engine/render/scene/SceneRender.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/scene/StaticBatches.h"

namespace eng {
REGISTER_COMPONENT(MeshRenderer)
REGISTER_COMPONENT(Camera)
REGISTER_COMPONENT(Light)
REGISTER_COMPONENT(RenderSettings)
REGISTER_COMPONENT(TextMesh)

namespace {
// A world's render registries and submission state (a session service).
struct SystemState {
  SystemState() = default;
  ~SystemState() { Drop(); }
  SystemState(const SystemState&) = delete;
  SystemState& operator=(const SystemState&) = delete;
  // Detaches from the world and forgets the renderer, shape meshes and batches. The component
  // lists stay, so components that are already enabled are drawn again after the next Install.
  void Drop() {
    if (world)
      for (int id : systemIds) world->RemoveSystem(id);
    systemIds.clear();
    renderer = nullptr;
    world = nullptr;
    shapes.Reset(nullptr);
    statics.Reset(nullptr);
  }
  std::vector<MeshRenderer*> renderers;
  std::vector<TextMesh*> texts;
  std::vector<Camera*> cameras;
  render::IRenderer* renderer = nullptr;
  std::function<Vec2i()> size;
  ShapeMeshes shapes;
  StaticBatches statics;
  // Registered when enabled; the frame reads the first of each.
  std::vector<RenderSettings*> settings;
  std::vector<Light*> lights;
  int submitted = 0;
  bool perPixel = false;
  std::vector<int> systemIds;
  World* world = nullptr;
};
SystemState& S() { return Service<SystemState>(); }
std::vector<MeshRenderer*>& Renderers() { return S().renderers; }
std::vector<TextMesh*>& Texts() { return S().texts; }
std::vector<Camera*>& Cameras() { return S().cameras; }

// Keeps the order of the remaining entries, which matters because the first settings, the first
// active light and the earliest camera of equal depth win. A pointer that is not listed changes
// nothing.
template <class T>
void Remove(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Starts from the defaults of render::Lighting, which stand wherever no settings component or
// active light supplies a value.
render::Lighting FrameLighting() {
  auto& s = S();
  render::Lighting light;
  light.perPixelShading = s.perPixel;
  if (!s.settings.empty()) {
    const RenderSettings* rs = s.settings.front();
    light.ambient = rs->ambient;
    light.skyTop = rs->skyTop;
    light.skyHorizon = rs->skyHorizon;
    light.ground = rs->ground;
    light.fogStart = rs->fogStart;
    light.fogEnd = rs->fogEnd;
    light.shadowRadius = rs->shadowRadius;
    light.shadowCenter = rs->shadowCenter;
  }
  for (const Light* l : s.lights) {
    if (!l->IsActiveAndEnabled()) continue;
    light.sunDirection = l->transform()->forward();
    light.sunColor = l->color;
    light.sunIntensity = l->intensity;
    light.shadows = l->shadows;
    break;
  }
  return light;
}

void BeginAndSubmit() {
  auto& s = S();
  if (!s.renderer) return;
  Vec2i sz = s.size ? s.size() : Vec2i(1280, 720);
  render::Camera cam;
  if (Camera* c = Camera::main()) cam = c->ToRender();
  cam.fovYDeg = render::FovYForAspect(cam.fovYDeg, sz.y > 0 ? float(sz.x) / float(sz.y) : 1.f);
  const render::Lighting light = FrameLighting();
  s.renderer->BeginFrame(sz.x, sz.y, cam, light);
  // The frame has already begun here and EndFrame still runs as its own system, so only the scene
  // content is skipped.
  if (!s.renderer->WantsScene()) {
    s.submitted = 0;
    return;
  }
  const float sunLength = glm::length(light.sunDirection);
  // Unit vector towards the sun, or zero when shadows are off or the direction has no usable
  // length. Zero tells StaticBatches not to separate faces by sunlight.
  const Vec3 toSun = light.shadows && sunLength > 1e-6f ? -light.sunDirection / sunLength : Vec3(0);
  // The static flag may have been set after the renderer was enabled (made in code).
  for (MeshRenderer* m : Renderers())
    if (m->isStatic != m->IsStaticMember()) m->isStatic ? s.statics.Add(m) : s.statics.Remove(m);
  // Must come before the loop below, since Submit refreshes what Batched() returns. A static
  // renderer it turns down, such as a transparent or outlined one, is drawn singly there.
  int n = s.statics.Submit(*s.renderer, s.shapes, toSun);
  for (MeshRenderer* m : Renderers()) {
    if (m->Batched() || !m->IsActiveAndEnabled()) continue;
    const ShapeMesh& mesh = m->Mesh(s.shapes);
    render::DrawItem d;
    d.mesh = mesh.id;
    d.model = m->DrawMatrix(mesh);
    d.material = m->MaterialNow();
    d.outline = m->outline;
    d.outlineColor = m->outlineColor;
    s.renderer->Submit(d);
    ++n;
  }
  for (TextMesh* t : Texts()) {
    if (!t->IsActiveAndEnabled() || t->text.empty()) continue;
    s.renderer->SubmitWorldText(t->text, t->transform()->LocalToWorld(), t->height, t->color,
                                t->align == 0 ? render::TextAlign::Left
                                              : (t->align == 2 ? render::TextAlign::Right : render::TextAlign::Center));
  }
  s.submitted = n;
}
}  // namespace

// ---- MeshRenderer -------------------------------------------------------------------------
void MeshRenderer::Fields(FieldVisitor& v) {
  v("shape", shape)("size", size)("center", center)("rotation", rotation)("radius", radius)("segments", segments)(
      "color", color)("emissive", emissive)("roughness", roughness)("transparent", transparent)("unlit", unlit)(
      "castShadows", castShadows)("doubleSided", doubleSided)("static", isStatic);
}
void MeshRenderer::OnEnable() {
  Renderers().push_back(this);
  if (isStatic) S().statics.Add(this);
}
// The static removal does not depend on isStatic, which may have been cleared since joining; a
// renderer that is not a member is ignored.
void MeshRenderer::OnDisable() {
  Remove(Renderers(), this);
  S().statics.Remove(this);
}
// Comparing with the fields of the last lookup saves a map search on every draw. The generation
// check catches a Reset, after which the cached data pointer would dangle. It starts at 0 while
// ShapeMeshes counts from 1, so the first call always looks up.
const ShapeMesh& MeshRenderer::Mesh(ShapeMeshes& shapes) {
  MeshCache& c = meshCache_;
  if (c.generation != shapes.Generation() || c.shape != shape || c.size != size || c.radius != radius ||
      c.segments != segments) {
    c.mesh = shapes.Get(shape, size, radius, segments);
    c.shape = shape;
    c.size = size;
    c.radius = radius;
    c.segments = segments;
    c.generation = shapes.Generation();
  }
  return c.mesh;
}
const std::vector<MeshRenderer*>& MeshRenderer::All() { return Renderers(); }
// The mesh is rotated first, then offset by center, then placed by the transform, so rotation does
// not swing the offset around.
Mat4 MeshRenderer::ModelMatrix() const {
  Mat4 m = transform()->LocalToWorld();
  m = glm::translate(m, center);
  if (rotation != Vec3(0)) m *= glm::mat4_cast(math::Euler(rotation));
  return m;
}
// Transforms the eight corners of the local box and takes their minimum and maximum. The bits of i
// choose the signs: i = 5 gives +x, -y, +z.
void MeshRenderer::WorldBounds(Vec3& mn, Vec3& mx) const {
  Mat4 m = ModelMatrix();
  Vec3 h = 0.5f * size;
  if (shape == "cylinder" || shape == "cone" || shape == "capsule") h = Vec3(0.5f * size.x, 0.5f * size.y, 0.5f * size.x);
  if (shape == "sphere") h = Vec3(0.5f * size.x);
  mn = Vec3(1e30f);
  mx = Vec3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    Vec3 c((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    Vec3 w = Vec3(m * Vec4(c, 1));
    mn = glm::min(mn, w);
    mx = glm::max(mx, w);
  }
}
render::Material MeshRenderer::MaterialNow() const {
  render::Material mat;
  mat.color = color;
  mat.emissive = emissive;
  mat.roughness = roughness;
  // An alpha of 0.5 makes the material transparent even with the flag off, which also keeps the
  // renderer out of the static batches.
  mat.transparent = transparent || color.a < 0.999f;
  mat.unlit = unlit;
  mat.castShadows = castShadows;
  mat.doubleSided = doubleSided;
  return mat;
}

// ---- Camera -------------------------------------------------------------------------------
void Camera::Fields(FieldVisitor& v) {
  v("fieldOfView", fieldOfView)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)("depth", depth);
}
void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { Remove(Cameras(), this); }
// The strict comparison lets the camera enabled first win among equal depths. With no active
// camera this returns null, and BeginAndSubmit uses a default render::Camera.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Cameras())
    if (c->IsActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera"))
      if (!best || c->depth > best->depth) best = c;
  if (best) return best;
  for (Camera* c : Cameras())
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}
render::Camera Camera::ToRender() const {
  render::Camera c;
  c.position = hasOverride ? overridePosition : transform()->position();
  c.rotation = hasOverride ? overrideRotation : transform()->rotation();
  c.fovYDeg = hasOverride ? overrideFov : fieldOfView;
  c.nearZ = nearClipPlane;
  c.farZ = farClipPlane;
  return c;
}
// Maps the pixel to -1..1 with y up, scales by the view's half-extents at depth 1, then rotates
// into the world. At 1280x720 with a vertical view of 60 degrees, pixel (960, 180) gives nx = ny =
// 0.5 and a local direction near (0.51, 0.29, 1) before normalizing.
void Camera::ScreenPointToRay(Vec2 px, Vec2 screen, Vec3& origin, Vec3& dir) const {
  render::Camera c = ToRender();
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
  float ty = std::tan(0.5f * render::FovYForAspect(c.fovYDeg, aspect) * math::kDeg2Rad);
  float nx = (screen.x > 0 ? px.x / screen.x : 0.5f) * 2 - 1;
  float ny = 1 - (screen.y > 0 ? px.y / screen.y : 0.5f) * 2;
  Vec3 local(nx * ty * aspect, ny * ty, 1);
  origin = c.position;
  dir = glm::normalize(c.rotation * local);
}
// Reverses ScreenPointToRay. The returned z is the distance along the view direction; behind the
// camera it is negative and x and y come out mirrored, so callers have to check z first.
Vec3 Camera::WorldToViewportPoint(const Vec3& world, Vec2 screen) const {
  render::Camera c = ToRender();
  Vec3 local = glm::inverse(c.rotation) * (world - c.position);
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
  float ty = std::tan(0.5f * render::FovYForAspect(c.fovYDeg, aspect) * math::kDeg2Rad);
  // A point in the camera's own plane has no projection, and dividing by its depth would blow up.
  if (std::fabs(local.z) < 1e-6f) return {0.5f, 0.5f, 0};
  float nx = local.x / (local.z * ty * aspect);
  float ny = local.y / (local.z * ty);
  return {0.5f * (nx + 1), 0.5f * (ny + 1), local.z};
}

void Light::Fields(FieldVisitor& v) { v("color", color)("intensity", intensity)("shadows", shadows); }
void Light::OnEnable() { S().lights.push_back(this); }
void Light::OnDisable() { Remove(S().lights, this); }
void RenderSettings::OnEnable() { S().settings.push_back(this); }
void RenderSettings::OnDisable() { Remove(S().settings, this); }
void RenderSettings::Fields(FieldVisitor& v) {
  v("ambient", ambient)("skyTop", skyTop)("skyHorizon", skyHorizon)("ground", ground)("fogStart", fogStart)(
      "fogEnd", fogEnd)("shadowRadius", shadowRadius)("shadowCenter", shadowCenter)("exposure", exposure);
}
void TextMesh::Fields(FieldVisitor& v) { v("text", text)("height", height)("color", color)("align", align); }
void TextMesh::OnEnable() { Texts().push_back(this); }
void TextMesh::OnDisable() { Remove(Texts(), this); }
const std::vector<TextMesh*>& TextMesh::All() { return Texts(); }

// ---- RenderSystem -------------------------------------------------------------------------
void RenderSystem::Install(World& world, render::IRenderer* renderer, std::function<Vec2i()> screenSize) {
  auto& s = world.Service<SystemState>();
  s.Drop();
  s.renderer = renderer;
  s.size = std::move(screenSize);
  s.world = &world;
  s.shapes.Reset(renderer);
  s.statics.Reset(renderer);
  s.systemIds.push_back(world.AddSystem(Phase::Render, [] { BeginAndSubmit(); }, kBeginFrameOrder));
  s.systemIds.push_back(world.AddSystem(Phase::Render, [] {
    if (S().renderer) S().renderer->EndFrame();
  }, kEndFrameOrder));
}
void RenderSystem::Uninstall() { S().Drop(); }
render::IRenderer* RenderSystem::Renderer() { return S().renderer; }
Vec2i RenderSystem::ScreenSize() { return S().size ? S().size() : Vec2i(1280, 720); }
int RenderSystem::LastSubmitted() { return S().submitted; }
const StaticBatches& RenderSystem::Statics() { return S().statics; }
const ShapeMeshes& RenderSystem::Shapes() { return S().shapes; }
// Takes effect when the next frame's lighting is built, and survives Drop.
void RenderSystem::SetPerPixelShading(bool on) { S().perPixel = on; }

}  // namespace eng
