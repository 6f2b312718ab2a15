#pragma once
// The OpenGL renderer's insides, shared by its files: GLRenderer.cpp (set-up, resources, the
// frame's start and end), gl/GLPrograms.cpp (shaders and their uniforms), gl/GLFramePlan.cpp
// (what the frame draws: visibility, detail levels, batches, shadow casters), gl/GLPasses.cpp
// (the 3D passes in order) and gl/GLText.cpp (glyphs, world text and the 2D overlay).
#include <epoxy/gl.h>

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/OcclusionGrid.h"
#include "engine/render/Renderer.h"

namespace eng::render::gl {

// Sized for software rendering (Mesa's llvmpipe on two cores keeps a level of ~300 objects
// above 30 fps at 1280x720): the map is re-drawn every frame, and a bigger one costs far more
// than its share of texels.
constexpr int kShadowSize = 1024;
// The shadow map's centre moves in steps of this part of its radius (a whole number of texels).
constexpr int kShadowSteps = 8;
// Under a sun lower than this (the sine of its height) shadows are long enough that a caster's
// is swept the whole length of the map.
constexpr float kLowSunSine = 0.1f;
// Opaque batches per part of the pass when the pass is handed over in parts (splitScenes_).
constexpr int kBatchesPerScene = 20;
// Detail levels: on screen by the bounding sphere's radius in pixels, in the shadow map by its
// radius in texels.
constexpr float kLod1Pixels = 24, kLod2Pixels = 10;
constexpr float kShadowLod1Texels = 24, kShadowLod2Texels = 6;
// A coarser level also stands in wherever its surface strays by less than this from the shape
// (pixels on screen, texels in the shadow map: a shadow's edge is softened over three texels),
// and casters smaller than kTinyCasterTexels (bounding radius: an eye, a nose, a button) throw
// no shadow the soft edge would keep.
constexpr float kLodErrorPixels = 1.0f, kLodErrorTexels = 1.5f;
constexpr float kTinyCasterTexels = 1.5f;
// Opaque items at least this big on screen (bounding sphere radius, pixels) lay their big faces
// into the occlusion grid, so what they hide whole is left out.
constexpr float kOccluderPixels = 150;
// Of an occluder only the faces of at least this share of its bounding radius squared go into
// the grid (walls, floors, ceilings of a merged patch; not its trims and small pieces, which
// hide little and cost as much per face).
constexpr float kOccluderFaceShare = 0.01f;
constexpr int kAtlasSize = 1024;
constexpr GLuint kColorAttrib = 11;  // per-vertex colour of the mesh shader
constexpr float kGlyphBase = 40.f;             // glyph distance fields are baked at this size
constexpr int kGlyphPad = 5;                   // pixels of distance around each glyph
constexpr float kSdfUnit = 128.f / kGlyphPad;  // field value per glyph pixel

struct Instance {
  Mat4 model;
  Vec4 color;
  Vec4 emissive;
  Vec4 params;  // roughness, unlit, double-sided
  Vec4 uvST;    // uv scale, uv offset
};
static_assert(sizeof(Instance) == 128, "instance layout");

// A big face of a mesh as the frame's occlusion grid takes it: a triangle, or two triangles
// that make a flat convex quad (points in order around it, mesh units).
struct OccluderFace {
  Vec3 p[4];
  int count = 0;
};

// The triangles of a mesh level that face one way, side by side in its index buffer: those
// whose vertex normals all point near one axis (one bin per axis direction), and the rest. Where
// every normal of a bin is turned from the sun the bin lies in its own shade, and the opaque pass
// draws it in the shade colour without looking the shadow map up. (Static batches already move
// the faces the sun cannot light at all into a mesh of their own that receives no shadows,
// StaticBatches::Submit; the bins take the rest of the faces turned away, in every mesh.)
struct FaceBin {
  uint32_t first = 0, count = 0;  // indices
  Vec3 axis{0};                   // unit, mesh units
  float sinSpread = 1;            // sine of the widest angle from the axis to a normal: 0 for one
                                  // normal, 1 for 90 degrees or more
};
constexpr int kFaceBins = 7;
// A triangle joins its axis's bin when its normals stray from the axis by at most this cosine.
constexpr float kFaceBinCos = 0.985f;

// One detail level of a mesh: its buffers and a vertex array that also reads the instances.
struct MeshLevel {
  GLuint vao = 0, vbo = 0, ibo = 0, cbo = 0;  // cbo: vertex colours, if the mesh has them
  GLsizei count = 0;
  std::array<FaceBin, kFaceBins> bins;  // the index buffer's triangles, bin after bin
  int binCount = 0;                     // non-empty bins
  // Its big faces (kOccluderFaceShare), for the occlusion grid.
  std::vector<OccluderFace> faces;
  float error = -1;  // mesh units (MeshData::error)
};

struct MeshGL {
  std::vector<MeshLevel> levels;  // 0 = full detail
  Vec3 center{0};
  float radius = 0;
  Bounds box;  // mesh units
  bool alive = false;
};

struct TextureGL {
  GLuint tex = 0;
  bool alive = false;
};

struct Queued {
  DrawItem item;
  Vec3 center;  // world bounding sphere
  float radius;
  float scale;  // the model's largest axis scale
  float depth;  // along the camera's forward
  bool mirrored;
  bool visible;
  uint8_t level;  // detail level on screen
  float pixels;   // bounding sphere radius on screen
  uint8_t shadeBins = 0;  // bins of its level it turns from the sun (Batch::shadeBins)
};

struct Batch {
  MeshId mesh;
  uint8_t level;
  GLuint tex;
  bool glossy;
  bool doubleSided, mirrored;
  uint32_t first, count;
  float nearDepth;
  bool shadowed = true;   // samples the shadow map (Material::receiveShadows)
  bool fogged = false;    // some instance reaches into the fog
  uint8_t shadeBins = 0;  // bins (bit per MeshLevel::bins) its instances turn from the sun
};

struct Glyph {
  bool ok = false;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float x0 = 0, y0 = 0, w = 0, h = 0;  // base pixels; y0 from the baseline, down
};

struct OverlayVertex {
  Vec2 pos;
  Vec2 uv;
  uint8_t color[4];
  Vec2 local;
  Vec4 shape;
};

struct ScissorBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScissorBox&) const = default;
};

struct OverlayBatch {
  GLuint tex;
  bool clip;
  ScissorBox box;
  GLint first;
  GLsizei count;
};

struct TextVertex {
  Vec3 pos;
  Vec2 uv;
  Vec4 color;
};

struct WorldText {
  size_t first, count;  // in worldTextVerts_
  float depth;
};

// A shadow caster and the detail level it is drawn with in the map.
struct Cast {
  uint32_t index;
  uint8_t level;
};

// A transparent item or world text in the back-to-front list.
struct Trans {
  float depth;
  bool text;
  uint32_t index;     // queued index or world text index
  uint32_t instance;  // for items
  uint32_t order;     // submission order, among equal depths
};

// The frame's view: culling planes, directions and the shadow map's placement.
struct ViewPlan {
  std::array<Vec4, 6> planes;
  Vec3 camFwd, sunDir, shadowCenter;
  float shadowRadius, fovY;
};

// The shadow map for this frame (on = drawn and sampled).
struct ShadowPlan {
  bool on = false;
  bool redrawStill = false;  // the still casters' map is out of date
  Mat4 lightViewProj{1}, shadowMat{1};
  float texelWorld = 0;
};

// Shiny enough to be worth a per-pixel highlight.
inline bool Glossy(const Material& m) { return !m.unlit && m.roughness < 0.55f; }
inline Vec3 Sq(const Color& c) { return Vec3(c.r * c.r, c.g * c.g, c.b * c.b); }
inline Vec3 Rgb(const Color& c) { return Vec3(c.r, c.g, c.b); }

// `defines`: extra "#define ..." lines for a variant, put right after the version line.
GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& defines = "");
// Frustum planes (inside: dot(n, p) + d >= 0) of a GL clip-space matrix.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m);
bool SphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r);
void DeleteLevels(MeshGL& m);
const MeshLevel& LevelOf(const MeshGL& m, int level);
// The coarsest level of `m` that strays at most `tolerance` mesh units from its shape, at least
// `atLeast` (levels of unknown error are never chosen this way).
int LevelWithin(const MeshGL& m, float tolerance, int atLeast);

class GLRenderer final : public IRenderer {
 public:
  ~GLRenderer() override;
  bool Init();

  MeshId CreateMesh(const MeshData&) override;
  TextureId CreateTexture(int w, int h, const uint8_t* rgba, bool smooth = true) override;
  void DestroyMesh(MeshId) override;
  void DestroyTexture(TextureId) override;
  void BeginFrame(int width, int height, const Camera&, const Lighting&) override;
  void Submit(const DrawItem&) override;
  void SubmitWorldText(std::string_view utf8, const Mat4& model, float height, Color color,
                       TextAlign align = TextAlign::Center) override;
  void DrawRect(const Rect&, Color, float cornerRadius = 0, TextureId tex = 0, Vec4 uv = {0, 0, 1, 1}) override;
  void DrawRadial(Vec2 center, float outerRadius, float innerRadius, float fill01, Color) override;
  void DrawText(std::string_view utf8, Vec2 topLeft, float pixelSize, Color, TextAlign align = TextAlign::Left,
                float boxWidth = 0) override;
  Vec2 MeasureText(std::string_view utf8, float pixelSize, float boxWidth = 0) override;
  void PushClip(const Rect&) override;
  void PopClip() override;
  void EndFrame() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;
  int LastFrameDrawCalls() const override { return lastStats_.drawCalls; }
  FrameStats LastFrameStats() const override { return lastStats_; }
  bool WorldToScreen(const Vec3& world, Vec2& outPixel) const override;
  void SetShowHook(std::function<void()> show) override { showHook_ = std::move(show); }

 private:
  // Variants: index = (shadows ? 1 : 0) | (textured ? 2 : 0) | (glossy ? 4 : 0) | (per pixel ? 8 : 0) |
  // (fog ? 16 : 0) | (in shade ? 32 : 0). In shade exists only for the plain per-vertex path
  // without shadows (with and without fog); the other ids above 31 stay 0.
  static constexpr int kMeshVariants = 64;
  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, shadowMat, sunDir, normalOffset, tex, shadowMap, camPos, sunColor, skyAmb, groundAmb,
        fogColor, fog, depthToView, shadowTexel;
  };
  struct DepthProgram {
    GLuint id = 0;
    GLint viewProj, offsetNdc, color;
  };
  struct SkyProgram {
    GLuint id = 0;
    GLint rayBasis, sunDir, sunColor, skyTop, skyHorizon, ground;
  };
  struct Text3DProgram {
    GLuint id = 0;
    GLint viewProj, camPos, font, atlasSize, sdfUnit, fogColor, fog;
  };
  struct OverlayProgram {
    GLuint id = 0;
    GLint screen, tex, sdfUnit;
  };

  const MeshGL* FindMesh(MeshId id) const {
    return id > 0 && id < meshes_.size() && meshes_[id].alive ? &meshes_[id] : nullptr;
  }
  GLuint TextureName(TextureId id) const {
    return id > 0 && id < textures_.size() && textures_[id].alive ? textures_[id].tex : whiteTex_;
  }
  const Glyph& GetGlyph(int glyph);
  Instance MakeInstance(const DrawItem& item) const;
  void BindInstances(const MeshLevel& mesh, uint32_t first);
  void ApplyFaceState(bool doubleSided, bool mirrored);
  void DrawMesh(const MeshLevel& mesh, GLsizei instances);
  // Indices [first, first + count) of the bound mesh level, `instances` times.
  void DrawRange(uint32_t first, uint32_t count, GLsizei instances);
  bool InitPrograms();
  bool InitTargets();
  void InitTextBuffers();
  // The frame's 3D passes, in order (GLPasses.cpp); the planning steps are in GLFramePlan.cpp.
  void MainPasses(GLint targetFbo);
  ViewPlan PlanView() const;
  void PickVisibleAndLevels(const ViewPlan& v);
  // Lays the big faces of the items drawn to depth first into occlusion_ and leaves out of the
  // frame what they hide whole.
  void CullHidden();
  void BuildOpaqueBatches(const ViewPlan& v);
  // Whether this frame draws and samples a shadow map.
  bool ShadowsOn() const { return lighting_.shadows && shadowFbos_[0] != 0; }
  ShadowPlan PlanShadows(const ViewPlan& v);
  // The face bins an opaque item of the plain path turns from the sun, when shadows are drawn.
  uint8_t ShadeBins(const Queued& q, const MeshLevel& m, const Vec3& toSun) const;
  void CollectOutlinedAndTransparent();
  void UploadInstances();
  void ShadowPass(const ShadowPlan& sh);
  void BeginMainTarget(GLint targetFbo);
  void OpaquePass(const ShadowPlan& sh);
  void SkyPass(const ViewPlan& v);
  void OutlinePass();
  void TransparentPass();
  void OverlayPass();
  void PushOverlayQuad(float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, Color c, Vec2 local0,
                       Vec2 local1, Vec4 shape, GLuint tex);
  void SetupMeshUniforms(const Mat4& shadowMat, bool shadowsOn, float texelWorld);
  // The mesh program for this frame's shadow setting, a texture (white = untextured) and
  // whether the material is glossy; `inShade`: the plain path's shade colour, no lookup.
  void UseMeshProgram(GLuint tex, bool glossy, bool shadowed, bool fogged, bool inShade = false);
  // Whether fog can reach any point of a bounding sphere `radius` around a point `depth` ahead
  // of the camera (anything nearer than the fog's start is drawn without working fog out).
  bool Fogged(float depth, float radius) const { return depth + radius > lighting_.fogStart; }

  // Resources.
  MeshProgram meshPrograms_[kMeshVariants];
  bool frameShadows_ = false;
  bool perPixel_ = false;  // this frame's Lighting::perPixelShading
  GLuint currentProgram_ = 0;
  DepthProgram depth_;
  SkyProgram sky_;
  Text3DProgram text3d_;
  OverlayProgram overlay_;
  std::vector<MeshGL> meshes_{MeshGL{}};
  std::vector<TextureGL> textures_{TextureGL{}};
  GLuint whiteTex_ = 0, instanceVbo_ = 0;
  OcclusionGrid occlusion_;
  GLuint skyVao_ = 0, skyVbo_ = 0;
  std::vector<Vec2> skyVerts_;  // the sky's rectangles this frame, in clip x, y
  // The shadow maps, used in turn (shadowCurrent_: this frame's).
  GLuint shadowTexs_[2] = {0, 0}, shadowFbos_[2] = {0, 0};
  int shadowCurrent_ = 0;
  // The still casters' depth alone; each frame it is copied into the shadow map and the moving
  // casters are drawn over it. Redrawn when the signature of what it holds changes.
  GLuint stillTex_ = 0, stillFbo_ = 0;
  uint64_t stillSignature_ = 0;
  GLuint overlayVao_ = 0, overlayVbo_ = 0, textVao_ = 0, textVbo_ = 0;
  GLuint atlasTex_ = 0;
  int atlasX_ = 1, atlasY_ = 1, atlasRowH_ = 0;
  bool atlasFullWarned_ = false;
  std::unordered_map<int, Glyph> glyphs_;
  bool haveStencil_ = false;
  // Mesa's software rasteriser starts on a scene only once it is flushed, and works on one
  // while the next is being built: the opaque pass hands it over in parts (on a tiling GPU a
  // flush mid-pass would cost a resolve).
  bool splitScenes_ = false;
  bool badMeshWarned_ = false;
  std::function<void()> showHook_;  // shows the window's last picture (SetShowHook)

  // Frame state.
  bool inFrame_ = false;
  int width_ = 1, height_ = 1;
  Camera camera_;
  Lighting lighting_;
  Mat4 view_{1}, proj_{1}, viewProj_{1};
  std::vector<Queued> queued_;
  std::vector<Instance> instances_;
  std::vector<TextVertex> worldTextVerts_;
  std::vector<WorldText> worldTexts_;
  std::vector<OverlayVertex> overlayVerts_;
  std::vector<OverlayBatch> overlayBatches_;
  std::vector<ScissorBox> clipStack_;
  FrameStats stats_, lastStats_;
  bool glErrorWarned_ = false;  // a GL error is told once per renderer
  // Kept between frames so a frame allocates nothing once they have grown.
  std::vector<uint32_t> order_;
  std::vector<Batch> opaque_, casters_, stillCasters_;
  std::vector<Cast> cast_;
  std::vector<std::pair<uint32_t, uint32_t>> outlined_;  // queued index, instance
  std::vector<Trans> trans_;
  std::vector<TextVertex> textSorted_;
  std::vector<std::pair<size_t, size_t>> textRanges_;
  TextLayout layout_;  // the text being laid out
  // Face state cache within a pass.
  int faceState_ = -1;
};

}  // namespace eng::render::gl
