#pragma once
// The renderer the rest of the engine draws through. One implementation uses OpenGL 3.3 core
// (shaders kept valid GLSL ES 3.00), the other draws nothing and serves headless runs and tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace eng::render {

using MeshId = uint32_t;     // 0 = none
using TextureId = uint32_t;  // 0 = none (white)

struct Material {
  Color color{1, 1, 1, 1};
  Color emissive{0, 0, 0, 0};  // added after lighting, rgb * a (a = strength)
  float roughness = 0.8f;      // 1 = matte, 0 = glossy highlight
  TextureId texture = 0;       // multiplied with color
  Vec2 uvScale{1, 1};
  Vec2 uvOffset{0, 0};
  bool transparent = false;    // alpha blended with color.a (and texture alpha), sorted back to front
  bool unlit = false;          // color (x texture) as is, still fogged
  bool castShadows = true;
  bool doubleSided = false;    // no culling, back faces lit with the flipped normal
  // False: drawn without looking at the shadow map, for surfaces the sun cannot reach (where
  // the shadow would change nothing, as on faces turned well away from it).
  bool receiveShadows = true;
  bool operator==(const Material&) const = default;
};

// Camera looks along rotation * (0,0,1), with rotation * (0,1,0) up; left-handed projection.
struct Camera {
  Vec3 position{0, 1.7f, 0};
  Quat rotation{1, 0, 0, 0};
  float fovYDeg = 60;
  float nearZ = 0.05f;
  float farZ = 250;
};

struct Lighting {
  Vec3 sunDirection{-0.4f, -1, -0.3f};  // the direction the light travels (need not be unit)
  Color sunColor{1, 0.97f, 0.9f};
  float sunIntensity = 1.0f;
  Color ambient{0.7f, 0.72f, 0.76f};    // hemisphere ambient strength (sky side)
  Color skyTop{0.36f, 0.62f, 0.96f};
  Color skyHorizon{0.80f, 0.90f, 0.99f};  // also the fog colour
  Color ground{0.62f, 0.64f, 0.58f};      // below the horizon, and the ambient bounce from below
  float fogStart = 60, fogEnd = 220;      // metres ahead of the camera
  bool shadows = true;
  // The shadow map covers a square of 2 * shadowRadius across, seen from the sun (shadows fade
  // out over its outer fifth), centred half a radius ahead of the camera or on shadowCenter;
  // its centre moves in steps of an eighth of the radius, so the still casters' map is redrawn
  // only now and then while the camera moves.
  bool shadowFollowCamera = true;
  Vec3 shadowCenter{0, 0, 0};
  float shadowRadius = 30;
  // Plain materials (neither textured nor glossy) are lit, fogged and finished per vertex, and
  // their pixels only look up the shadow. True: everything per pixel, as textured and glossy
  // ones always are (the reference look: the same on faces of one colour, smoother across big
  // fogged faces and round ones, at several times the cost per pixel).
  bool perPixelShading = false;
};

struct DrawItem {
  MeshId mesh = 0;
  Mat4 model{1};
  Material material;
  bool outline = false;                  // silhouette ring around the visible part
  Color outlineColor{1, 0.85f, 0.2f, 1};
  // Stays put from frame to frame (merged level geometry): its shadow is kept in a map of the
  // still casters, drawn again only when they or the map's placement change.
  bool isStatic = false;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin top-left
};

enum class TextAlign { Left, Center, Right };

// What the last finished frame cost the GPU side: calls that drew something and the triangles
// they sent (3D, shadow map and overlay together).
struct FrameStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int64_t skyTriangles = 0;  // of `triangles`: the sky's rectangles, where nothing covers it
};

class IRenderer {
 public:
  virtual ~IRenderer() = default;

  // Meshes and textures live until the renderer is destroyed or they are destroyed.
  // An empty mesh or a bad size gives 0 (and a logged warning).
  virtual MeshId CreateMesh(const MeshData&) = 0;
  // rgba: w*h*4 bytes, top row first. smooth=false for pixel art (nearest filtering).
  virtual TextureId CreateTexture(int w, int h, const uint8_t* rgba, bool smooth = true) = 0;
  virtual void DestroyMesh(MeshId) {}
  virtual void DestroyTexture(TextureId) {}

  virtual void BeginFrame(int width, int height, const Camera&, const Lighting&) = 0;
  // False when nothing of the 3D scene would come of it (a headless run): the scene then
  // submits nothing (no draw items, no world texts) between BeginFrame and EndFrame.
  virtual bool WantsScene() const { return true; }
  // 3D, any order; opaque items are sorted by state and front to back, transparent ones back to
  // front. An item with mesh 0 or an unknown mesh is skipped.
  virtual void Submit(const DrawItem&) = 0;
  // Text in the 3D scene, depth tested. It lies in the model's XY plane: lines run along +X,
  // +Y is up, and it reads correctly from the model's -Z side (a camera with the model's
  // rotation, looking along +Z, reads it); from behind it is culled. `height` is the line
  // height in model units; the block is centred vertically on the origin and aligned
  // horizontally on it (Center: centred, Left: starts there, Right: ends there).
  virtual void SubmitWorldText(std::string_view utf8, const Mat4& model, float height, Color color,
                               TextAlign align = TextAlign::Center) = 0;

  // 2D overlay, drawn after the 3D scene in call order, pixel coordinates (top-left origin).
  // tex 0 = plain colour; uv = (u0, v0, u1, v1), v0 the top of the image.
  virtual void DrawRect(const Rect&, Color, float cornerRadius = 0, TextureId tex = 0,
                        Vec4 uv = {0, 0, 1, 1}) = 0;
  // Ring (innerRadius 0: disc) filled clockwise from 12 o'clock up to fill01 of a turn.
  virtual void DrawRadial(Vec2 center, float outerRadius, float innerRadius, float fill01, Color) = 0;
  // pixelSize: line height in pixels. '\n' breaks lines. With boxWidth > 0 the lines wrap at
  // spaces to fit the box and are aligned inside [x, x + boxWidth]; with boxWidth 0 the
  // alignment is about topLeft.x (Center: centred on it, Right: ending at it).
  virtual void DrawText(std::string_view utf8, Vec2 topLeft, float pixelSize, Color,
                        TextAlign align = TextAlign::Left, float boxWidth = 0) = 0;
  // Size of the text block as DrawText lays it out (width of the widest line, lines * pixelSize).
  virtual Vec2 MeasureText(std::string_view utf8, float pixelSize, float boxWidth = 0) = 0;
  // Clip the overlay to a rectangle (intersected with the enclosing clip) until PopClip.
  virtual void PushClip(const Rect&) = 0;
  virtual void PopClip() = 0;

  virtual void EndFrame() = 0;
  // How the window's last picture is shown: EndFrame calls `show` once, at the moment that
  // suits the renderer best: after the frame's work that draws nothing into the window (the
  // planning, the shadow map), before anything is drawn into it. A software rasteriser finishes
  // the last picture meanwhile, and the wait for it comes as late as it can. `show` runs with
  // the window's framebuffer bound, still holding the last picture whole. A renderer that takes
  // no hook ignores it; then the caller shows the picture itself.
  virtual void SetShowHook(std::function<void()> show) { (void)show; }
  // The last frame's pixels, top row first. Call after EndFrame and before the window swaps.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
  virtual int LastFrameDrawCalls() const = 0;
  virtual FrameStats LastFrameStats() const { return {LastFrameDrawCalls(), 0}; }
  // Projects a world point with the current frame's camera to pixels (top-left origin).
  // False when the point is behind the camera (outPixel is still written, unclamped).
  virtual bool WorldToScreen(const Vec3& world, Vec2& outPixel) const = 0;
};

// Needs a current OpenGL 3.3 core context (see eng::platform::Window). Null when the context
// is missing or unusable (the reason is logged).
std::unique_ptr<IRenderer> CreateGLRenderer();
// No GL at all: counts submissions (it wants no scene unless recording, see NullRenderer.h),
// MeasureText still uses the font, ReadPixels returns false.
std::unique_ptr<IRenderer> CreateNullRenderer();

bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba);

// Camera maths shared by both renderers (left-handed, GL clip depth -1..1).
Mat4 ViewMatrix(const Camera& cam);
Mat4 ProjectionMatrix(const Camera& cam, float aspect);
// The vertical field of view (degrees) for a camera's field of view `fovDeg` on a screen of this
// aspect (width / height): the angle spans the screen's shorter side, so a window taller than wide
// keeps `fovDeg` from left to right and sees more up and down. Clamped to 1..179.
float FovYForAspect(float fovDeg, float aspect);
// World point to pixels for a viewport of width x height; false when behind the camera.
bool ProjectToScreen(const Mat4& viewProj, const Vec3& world, float width, float height, Vec2& outPixel);

}  // namespace eng::render
