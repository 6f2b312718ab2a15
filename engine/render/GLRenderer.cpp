// OpenGL 3.3 core renderer (through libepoxy).
//
// Frame: shadow map (one directional map fitted around a point ahead of the camera, snapped to
// whole texels so it does not shimmer; only casters whose shadow can reach the view) -> opaque
// items (the depth of the big ones laid down first), instanced per (state, texture, mesh,
// detail level) and front to back so early depth rejects hidden pixels -> sky gradient at the
// far plane (only fills what is left) -> outline rings (stencil mask of the visible object,
// then the object shifted a few pixels in 8 directions where the mask is not) -> transparent
// items and world text back to front -> the 2D overlay in call order.
//
// The target is Mesa's software rasteriser as much as a GPU, so the work per pixel is kept
// small (see GLShaders.h) and distant objects switch to their meshes' coarser levels.
//
// Winding: meshes are counter-clockwise as seen from outside in our left-handed frame. The
// projection is left-handed too, so on screen those faces are counter-clockwise: GL_CCW is the
// front face and back faces are culled. Mirroring model matrices switch to GL_CW.
#include <epoxy/gl.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/GLShaders.h"
#include "engine/render/Renderer.h"

namespace eng::render {
namespace {

// Sized for software rendering (Mesa's llvmpipe on two cores keeps a shop of ~300 objects
// above 30 fps at 1280x720): the map is re-drawn every frame, and a bigger one costs far more
// than its share of texels.
constexpr int kShadowSize = 1024;
// Detail levels: on screen by the bounding sphere's radius in pixels, in the shadow map by its
// radius in texels.
constexpr float kLod1Pixels = 24, kLod2Pixels = 10;
constexpr float kShadowLod1Texels = 24, kShadowLod2Texels = 6;
// Opaque items at least this big on screen (bounding sphere radius, pixels) are drawn to depth
// first, so what they hide is never shaded.
constexpr float kOccluderPixels = 150;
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

// One detail level of a mesh: its buffers and a vertex array that also reads the instances.
struct MeshLevel {
  GLuint vao = 0, vbo = 0, ibo = 0, cbo = 0;  // cbo: vertex colours, if the mesh has them
  GLsizei count = 0;
};

struct MeshGL {
  std::vector<MeshLevel> levels;  // 0 = full detail
  Vec3 center{0};
  float radius = 0;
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
  float depth;  // along the camera's forward
  bool mirrored;
  bool visible;
  uint8_t level;  // detail level on screen
  float pixels;   // bounding sphere radius on screen
};

struct Batch {
  MeshId mesh;
  uint8_t level;
  GLuint tex;
  bool glossy;
  bool doubleSided, mirrored;
  uint32_t first, count;
  float nearDepth;
  bool occluder = false;  // big on screen: its depth is laid down first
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

// Shiny enough to be worth a per-pixel highlight.
bool Glossy(const Material& m) { return !m.unlit && m.roughness < 0.55f; }

Vec3 Sq(const Color& c) { return Vec3(c.r * c.r, c.g * c.g, c.b * c.b); }
Vec3 Rgb(const Color& c) { return Vec3(c.r, c.g, c.b); }

// `defines`: extra "#define ..." lines for a variant, put right after the version line.
GLuint CompileShader(GLenum type, const char* body, const char* name, const std::string& defines) {
  const char* src[3] = {"#version 330 core\n", defines.c_str(), body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: shader ") + name + " failed to compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& defines = "") {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, name, defines);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, name, defines);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: program ") + name + " failed to link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Frustum planes (inside: dot(n, p) + d >= 0) of a GL clip-space matrix.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (Vec4& v : p) {
    float len = glm::length(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

bool SphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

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

 private:
  // Variants: index = (shadows ? 1 : 0) | (textured ? 2 : 0) | (glossy ? 4 : 0).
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
  void ShadowPass(const std::vector<Batch>& casters, const Mat4& lightViewProj);
  void MainPasses(GLint targetFbo);
  void OverlayPass();
  void PushOverlayQuad(float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, Color c, Vec2 local0,
                       Vec2 local1, Vec4 shape, GLuint tex);
  void SetupMeshUniforms(const Mat4& shadowMat, bool shadowsOn, float texelWorld);
  // The mesh program for this frame's shadow setting, a texture (white = untextured) and
  // whether the material is glossy.
  void UseMeshProgram(GLuint tex, bool glossy);

  // Resources.
  MeshProgram meshPrograms_[8];
  bool frameShadows_ = false;
  GLuint currentProgram_ = 0;
  DepthProgram depth_;
  SkyProgram sky_;
  Text3DProgram text3d_;
  OverlayProgram overlay_;
  std::vector<MeshGL> meshes_{MeshGL{}};
  std::vector<TextureGL> textures_{TextureGL{}};
  GLuint whiteTex_ = 0, instanceVbo_ = 0, emptyVao_ = 0;
  GLuint shadowTex_ = 0, shadowFbo_ = 0;
  GLuint overlayVao_ = 0, overlayVbo_ = 0, textVao_ = 0, textVbo_ = 0;
  GLuint atlasTex_ = 0;
  int atlasX_ = 1, atlasY_ = 1, atlasRowH_ = 0;
  bool atlasFullWarned_ = false;
  std::unordered_map<int, Glyph> glyphs_;
  bool haveStencil_ = false;
  bool badMeshWarned_ = false;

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
  // Face state cache within a pass.
  int faceState_ = -1;
};

void DeleteLevels(MeshGL& m) {
  for (MeshLevel& l : m.levels) {
    glDeleteVertexArrays(1, &l.vao);
    glDeleteBuffers(1, &l.vbo);
    glDeleteBuffers(1, &l.ibo);
    if (l.cbo) glDeleteBuffers(1, &l.cbo);
  }
  m.levels.clear();
}

const MeshLevel& LevelOf(const MeshGL& m, int level) {
  return m.levels[size_t(std::clamp(level, 0, int(m.levels.size()) - 1))];
}

GLRenderer::~GLRenderer() {
  for (MeshGL& m : meshes_)
    if (m.alive) DeleteLevels(m);
  for (TextureGL& t : textures_)
    if (t.alive) glDeleteTextures(1, &t.tex);
  GLuint texs[] = {whiteTex_, shadowTex_, atlasTex_};
  glDeleteTextures(3, texs);
  GLuint bufs[] = {instanceVbo_, overlayVbo_, textVbo_};
  glDeleteBuffers(3, bufs);
  GLuint vaos[] = {emptyVao_, overlayVao_, textVao_};
  glDeleteVertexArrays(3, vaos);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  for (GLuint p : {depth_.id, sky_.id, text3d_.id, overlay_.id})
    if (p) glDeleteProgram(p);
  for (const MeshProgram& mp : meshPrograms_)
    if (mp.id) glDeleteProgram(mp.id);
}

bool GLRenderer::Init() {
  const int version = epoxy_gl_version();
  if (version < 33) {
    Log::Error(version == 0 ? "Renderer: no current OpenGL context"
                            : "Renderer: OpenGL 3.3 needed, context has " + std::to_string(version / 10) + "." +
                                  std::to_string(version % 10));
    return false;
  }
  while (glGetError() != GL_NO_ERROR) {
  }

  for (int v = 0; v < 8; ++v) {
    std::string defines;
    if (v & 1) defines += "#define SHADOWS\n";
    if (v & 2) defines += "#define TEXTURED\n";
    if (v & 4) defines += "#define GLOSSY\n";
    meshPrograms_[v].id = LinkProgram(shaders::kMeshVS, shaders::kMeshFS, "mesh", defines);
    if (!meshPrograms_[v].id) return false;
  }
  depth_.id = LinkProgram(shaders::kDepthVS, shaders::kFlatFS, "depth");
  sky_.id = LinkProgram(shaders::kSkyVS, shaders::kSkyFS, "sky");
  text3d_.id = LinkProgram(shaders::kText3DVS, shaders::kText3DFS, "text3d");
  overlay_.id = LinkProgram(shaders::kOverlayVS, shaders::kOverlayFS, "overlay");
  if (!depth_.id || !sky_.id || !text3d_.id || !overlay_.id) return false;

  auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  GLuint p = 0;
  for (MeshProgram& mp : meshPrograms_) {
    p = mp.id;
    mp.viewProj = loc(p, "u_viewProj");
    mp.shadowMat = loc(p, "u_shadowMat");
    mp.sunDir = loc(p, "u_sunDir");
    mp.normalOffset = loc(p, "u_normalOffset");
    mp.tex = loc(p, "u_tex");
    mp.shadowMap = loc(p, "u_shadowMap");
    mp.camPos = loc(p, "u_camPos");
    mp.sunColor = loc(p, "u_sunColor");
    mp.skyAmb = loc(p, "u_skyAmb");
    mp.groundAmb = loc(p, "u_groundAmb");
    mp.fogColor = loc(p, "u_fogColor");
    mp.fog = loc(p, "u_fog");
    mp.depthToView = loc(p, "u_depthToView");
    mp.shadowTexel = loc(p, "u_shadowTexel");
  }
  p = depth_.id;
  depth_.viewProj = loc(p, "u_viewProj");
  depth_.offsetNdc = loc(p, "u_offsetNdc");
  depth_.color = loc(p, "u_color");
  p = sky_.id;
  sky_.rayBasis = loc(p, "u_rayBasis");
  sky_.sunDir = loc(p, "u_sunDir");
  sky_.sunColor = loc(p, "u_sunColor");
  sky_.skyTop = loc(p, "u_skyTop");
  sky_.skyHorizon = loc(p, "u_skyHorizon");
  sky_.ground = loc(p, "u_ground");
  p = text3d_.id;
  text3d_.viewProj = loc(p, "u_viewProj");
  text3d_.camPos = loc(p, "u_camPos");
  text3d_.font = loc(p, "u_font");
  text3d_.atlasSize = loc(p, "u_atlasSize");
  text3d_.sdfUnit = loc(p, "u_sdfUnit");
  text3d_.fogColor = loc(p, "u_fogColor");
  text3d_.fog = loc(p, "u_fog");
  p = overlay_.id;
  overlay_.screen = loc(p, "u_screen");
  overlay_.tex = loc(p, "u_tex");
  overlay_.sdfUnit = loc(p, "u_sdfUnit");

  // Fixed sampler units: 0 = material / image, 1 = shadow map, 2 = glyph atlas.
  for (const MeshProgram& mp : meshPrograms_) {
    glUseProgram(mp.id);
    glUniform1i(mp.tex, 0);
    glUniform1i(mp.shadowMap, 1);
  }
  glUseProgram(text3d_.id);
  glUniform1i(text3d_.font, 2);
  glUniform2f(text3d_.atlasSize, float(kAtlasSize), float(kAtlasSize));
  glUniform1f(text3d_.sdfUnit, kSdfUnit);
  glUseProgram(overlay_.id);
  glUniform1i(overlay_.tex, 0);
  glUniform1f(overlay_.sdfUnit, kSdfUnit);
  glUseProgram(0);

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Meshes without vertex colours read this constant instead.
  glVertexAttrib4f(kColorAttrib, 1, 1, 1, 1);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Shadow map: depth texture with hardware comparison and bilinear PCF.
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  GLint prevFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
  if (!shadowOk) {
    Log::Warning("Renderer: shadow map framebuffer incomplete; shadows off");
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowFbo_ = 0;
  }

  // Glyph atlas (one channel of signed distance).
  glGenTextures(1, &atlasTex_);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  std::vector<uint8_t> zero(size_t(kAtlasSize) * kAtlasSize, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &emptyVao_);

  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  const GLsizei os = sizeof(OverlayVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, os, (void*)offsetof(OverlayVertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, os, (void*)offsetof(OverlayVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, os, (void*)offsetof(OverlayVertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, os, (void*)offsetof(OverlayVertex, local));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, os, (void*)offsetof(OverlayVertex, shape));

  glGenVertexArrays(1, &textVao_);
  glGenBuffers(1, &textVbo_);
  glBindVertexArray(textVao_);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
  const GLsizei ts = sizeof(TextVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, color));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  GLint stencilBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
  if (prevFbo == 0)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
  else
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
  while (glGetError() != GL_NO_ERROR) {
  }
  haveStencil_ = stencilBits > 0;
  if (!haveStencil_) Log::Warning("Renderer: no stencil buffer; outlines are off");

  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    Log::Error("Renderer: GL error during set-up: " + std::to_string(err));
    return false;
  }
  return true;
}

MeshId GLRenderer::CreateMesh(const MeshData& data) {
  if (data.Empty() || data.indices.size() % 3 != 0) {
    Log::Warning("Renderer: empty or malformed mesh not created");
    return 0;
  }
  for (uint32_t i : data.indices) {
    if (i >= data.vertices.size()) {
      Log::Warning("Renderer: mesh index out of range; mesh not created");
      return 0;
    }
  }
  MeshGL m;
  // Coarser levels only where they are valid and actually save triangles.
  std::vector<const MeshData*> levels{&data};
  for (const MeshData& lod : data.lods) {
    bool ok = !lod.Empty() && lod.indices.size() % 3 == 0 && lod.indices.size() < levels.back()->indices.size();
    for (size_t k = 0; ok && k < lod.indices.size(); ++k) ok = lod.indices[k] < lod.vertices.size();
    if (ok) levels.push_back(&lod);
  }
  for (const MeshData* d : levels) {
    MeshLevel l;
    glGenVertexArrays(1, &l.vao);
    glGenBuffers(1, &l.vbo);
    glGenBuffers(1, &l.ibo);
    glBindVertexArray(l.vao);
    glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d->vertices.size() * sizeof(Vertex)), d->vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d->indices.size() * sizeof(uint32_t)), d->indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei vs = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(Vertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(Vertex, uv));
    if (d->colors.size() == d->vertices.size()) {
      glGenBuffers(1, &l.cbo);
      glBindBuffer(GL_ARRAY_BUFFER, l.cbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d->colors.size() * sizeof(Color)), d->colors.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(kColorAttrib);
      glVertexAttribPointer(kColorAttrib, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int k = 0; k < 8; ++k) {
      glEnableVertexAttribArray(3 + k);
      glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(uintptr_t(k) * 16));
      glVertexAttribDivisor(3 + k, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    l.count = GLsizei(d->indices.size());
    m.levels.push_back(l);
  }
  const Bounds b = ComputeBounds(data);
  m.center = b.Center();
  m.radius = glm::length(b.Size()) * 0.5f;
  m.alive = true;
  meshes_.push_back(m);
  return MeshId(meshes_.size() - 1);
}

void GLRenderer::DestroyMesh(MeshId id) {
  if (id == 0 || id >= meshes_.size() || !meshes_[id].alive) return;
  DeleteLevels(meshes_[id]);
  meshes_[id] = MeshGL{};
}

TextureId GLRenderer::CreateTexture(int w, int h, const uint8_t* rgba, bool smooth) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (w <= 0 || h <= 0 || !rgba || w > maxSize || h > maxSize) {
    Log::Warning("Renderer: bad texture size " + std::to_string(w) + "x" + std::to_string(h));
    return 0;
  }
  TextureGL t;
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  t.alive = true;
  textures_.push_back(t);
  return TextureId(textures_.size() - 1);
}

void GLRenderer::DestroyTexture(TextureId id) {
  if (id == 0 || id >= textures_.size() || !textures_[id].alive) return;
  glDeleteTextures(1, &textures_[id].tex);
  textures_[id] = TextureGL{};
}

void GLRenderer::BeginFrame(int width, int height, const Camera& cam, const Lighting& light) {
  if (inFrame_) Log::Warning("Renderer: BeginFrame without EndFrame");
  inFrame_ = true;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  camera_ = cam;
  lighting_ = light;
  view_ = ViewMatrix(cam);
  proj_ = ProjectionMatrix(cam, float(width_) / float(height_));
  viewProj_ = proj_ * view_;
  queued_.clear();
  worldTextVerts_.clear();
  worldTexts_.clear();
  overlayVerts_.clear();
  overlayBatches_.clear();
  clipStack_.clear();
  stats_ = {};
}

void GLRenderer::Submit(const DrawItem& item) {
  const MeshGL* m = FindMesh(item.mesh);
  if (!m) {
    if (item.mesh != 0 && !badMeshWarned_) {
      Log::Warning("Renderer: draw item with unknown mesh " + std::to_string(item.mesh) + " skipped");
      badMeshWarned_ = true;
    }
    return;
  }
  Queued q;
  q.item = item;
  q.center = Vec3(item.model * Vec4(m->center, 1));
  const glm::mat3 m3(item.model);
  const float scale = std::max(glm::length(m3[0]), std::max(glm::length(m3[1]), glm::length(m3[2])));
  q.radius = m->radius * scale;
  q.depth = glm::dot(q.center - camera_.position, glm::normalize(camera_.rotation) * Vec3(0, 0, 1));
  q.mirrored = glm::determinant(m3) < 0;
  q.visible = true;
  queued_.push_back(q);
}

const Glyph& GLRenderer::GetGlyph(int glyph) {
  auto it = glyphs_.find(glyph);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  const Font& font = Font::Default();
  if (font.Valid()) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(font.Info(), font.UnitScale() * kGlyphBase, glyph, kGlyphPad, 128,
                                           kSdfUnit, &w, &h, &xoff, &yoff);
    if (!sdf || w <= 0 || h <= 0) {
      g.ok = true;  // nothing to draw (a space)
    } else {
      if (atlasX_ + w + 1 > kAtlasSize) {
        atlasX_ = 1;
        atlasY_ += atlasRowH_ + 1;
        atlasRowH_ = 0;
      }
      if (atlasY_ + h + 1 > kAtlasSize) {
        if (!atlasFullWarned_) Log::Warning("Renderer: glyph atlas full; some characters will not draw");
        atlasFullWarned_ = true;
      } else {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, atlasX_, atlasY_, w, h, GL_RED, GL_UNSIGNED_BYTE, sdf);
        glActiveTexture(GL_TEXTURE0);
        g.ok = true;
        g.u0 = float(atlasX_) / kAtlasSize;
        g.v0 = float(atlasY_) / kAtlasSize;
        g.u1 = float(atlasX_ + w) / kAtlasSize;
        g.v1 = float(atlasY_ + h) / kAtlasSize;
        g.x0 = float(xoff);
        g.y0 = float(yoff);
        g.w = float(w);
        g.h = float(h);
        atlasX_ += w + 1;
        atlasRowH_ = std::max(atlasRowH_, h);
      }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
  }
  return glyphs_.emplace(glyph, g).first->second;
}

void GLRenderer::SubmitWorldText(std::string_view utf8, const Mat4& model, float height, Color color,
                                 TextAlign align) {
  const Font& font = Font::Default();
  if (!font.Valid() || utf8.empty() || height <= 0 || color.a <= 0) return;
  const TextLayout layout = font.Layout(utf8, height, align, 0);
  const float k = height / kGlyphBase;
  const float halfH = layout.size.y * 0.5f;
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
  const Vec4 c = color.v4();
  WorldText wt;
  wt.first = worldTextVerts_.size();
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Glyph& g = GetGlyph(pg.glyph);
    if (!g.ok || g.w <= 0) continue;
    const float x0 = pg.x + g.x0 * k, x1 = x0 + g.w * k;
    const float yTop = halfH - (pg.baseline + g.y0 * k), yBot = yTop - g.h * k;
    auto world = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0, 1)); };
    TextVertex bl{world(x0, yBot), {g.u0, g.v1}, c}, br{world(x1, yBot), {g.u1, g.v1}, c};
    TextVertex tr{world(x1, yTop), {g.u1, g.v0}, c}, tl{world(x0, yTop), {g.u0, g.v0}, c};
    if (mirrored) std::swap(br, tl);
    for (const TextVertex& v : {bl, br, tr, bl, tr, tl}) worldTextVerts_.push_back(v);
  }
  wt.count = worldTextVerts_.size() - wt.first;
  if (wt.count == 0) return;
  const Vec3 origin(model[3]);
  wt.depth = glm::dot(origin - camera_.position, glm::normalize(camera_.rotation) * Vec3(0, 0, 1));
  worldTexts_.push_back(wt);
}

void GLRenderer::PushOverlayQuad(float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, Color c,
                                 Vec2 local0, Vec2 local1, Vec4 shape, GLuint tex) {
  const bool clip = !clipStack_.empty();
  const ScissorBox box = clip ? clipStack_.back() : ScissorBox{};
  if (clip && (box.w <= 0 || box.h <= 0)) return;  // fully clipped
  if (overlayBatches_.empty() || overlayBatches_.back().tex != tex || overlayBatches_.back().clip != clip ||
      !(overlayBatches_.back().box == box)) {
    overlayBatches_.push_back({tex, clip, box, GLint(overlayVerts_.size()), 0});
  }
  auto b8 = [](float v) { return uint8_t(std::lround(math::Clamp01(v) * 255.f)); };
  OverlayVertex v{};
  v.color[0] = b8(c.r);
  v.color[1] = b8(c.g);
  v.color[2] = b8(c.b);
  v.color[3] = b8(c.a);
  v.shape = shape;
  auto corner = [&](float x, float y, float u, float vv, float lx, float ly) {
    OverlayVertex o = v;
    o.pos = {x, y};
    o.uv = {u, vv};
    o.local = {lx, ly};
    return o;
  };
  OverlayVertex a = corner(x0, y0, uv0.x, uv0.y, local0.x, local0.y);
  OverlayVertex b = corner(x1, y0, uv1.x, uv0.y, local1.x, local0.y);
  OverlayVertex cc = corner(x1, y1, uv1.x, uv1.y, local1.x, local1.y);
  OverlayVertex d = corner(x0, y1, uv0.x, uv1.y, local0.x, local1.y);
  for (const OverlayVertex& o : {a, b, cc, a, cc, d}) overlayVerts_.push_back(o);
  overlayBatches_.back().count += 6;
}

void GLRenderer::DrawRect(const Rect& r, Color color, float cornerRadius, TextureId tex, Vec4 uv) {
  if (r.w <= 0 || r.h <= 0 || color.a <= 0) return;
  const float hw = r.w * 0.5f, hh = r.h * 0.5f;
  const float radius = math::Clamp(cornerRadius, 0.f, std::min(hw, hh));
  // One pixel of margin for the anti-aliased edge; uv extended to match.
  const float m = 1.f;
  const float du = (uv.z - uv.x) / r.w, dv = (uv.w - uv.y) / r.h;
  PushOverlayQuad(r.x - m, r.y - m, r.x + r.w + m, r.y + r.h + m, {uv.x - du * m, uv.y - dv * m},
                  {uv.z + du * m, uv.w + dv * m}, color, {-hw - m, -hh - m}, {hw + m, hh + m},
                  {hw, hh, radius, 0}, TextureName(tex));
}

void GLRenderer::DrawRadial(Vec2 center, float outerRadius, float innerRadius, float fill01, Color color) {
  if (outerRadius <= 0 || fill01 <= 0 || color.a <= 0) return;
  const float o = outerRadius + 1;
  PushOverlayQuad(center.x - o, center.y - o, center.x + o, center.y + o, {0, 0}, {0, 0}, color, {-o, -o},
                  {o, o}, {outerRadius, std::max(0.f, innerRadius), math::Clamp01(fill01), 2}, whiteTex_);
}

void GLRenderer::DrawText(std::string_view utf8, Vec2 topLeft, float pixelSize, Color color, TextAlign align,
                          float boxWidth) {
  const Font& font = Font::Default();
  if (!font.Valid() || utf8.empty() || pixelSize <= 0 || color.a <= 0) return;
  const TextLayout layout = font.Layout(utf8, pixelSize, align, boxWidth);
  const float k = pixelSize / kGlyphBase;
  const Vec2 origin(std::round(topLeft.x), std::round(topLeft.y));
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Glyph& g = GetGlyph(pg.glyph);
    if (!g.ok || g.w <= 0) continue;
    const float x0 = origin.x + pg.x + g.x0 * k, y0 = origin.y + std::round(pg.baseline) + g.y0 * k;
    PushOverlayQuad(x0, y0, x0 + g.w * k, y0 + g.h * k, {g.u0, g.v0}, {g.u1, g.v1}, color, {0, 0}, {0, 0},
                    {k, 0, 0, 1}, atlasTex_);
  }
}

Vec2 GLRenderer::MeasureText(std::string_view utf8, float pixelSize, float boxWidth) {
  return Font::Default().Measure(utf8, pixelSize, boxWidth);
}

void GLRenderer::PushClip(const Rect& r) {
  // Scissor boxes are in GL pixels (origin bottom-left).
  int x0 = int(std::floor(r.x)), x1 = int(std::ceil(r.x + std::max(0.f, r.w)));
  int yTop = int(std::floor(r.y)), yBot = int(std::ceil(r.y + std::max(0.f, r.h)));
  ScissorBox b{x0, height_ - yBot, x1 - x0, yBot - yTop};
  if (!clipStack_.empty()) {
    const ScissorBox& p = clipStack_.back();
    int nx0 = std::max(b.x, p.x), ny0 = std::max(b.y, p.y);
    int nx1 = std::min(b.x + b.w, p.x + p.w), ny1 = std::min(b.y + b.h, p.y + p.h);
    b = {nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
  }
  clipStack_.push_back(b);
}

void GLRenderer::PopClip() {
  if (clipStack_.empty()) {
    Log::Warning("Renderer: PopClip without PushClip");
    return;
  }
  clipStack_.pop_back();
}

Instance GLRenderer::MakeInstance(const DrawItem& item) const {
  Instance in;
  const Material& mat = item.material;
  in.model = item.model;
  in.color = mat.color.v4();
  in.emissive = mat.emissive.v4();
  in.params = Vec4(mat.roughness, mat.unlit ? 1.f : 0.f, mat.doubleSided ? 1.f : 0.f, 0);
  in.uvST = Vec4(mat.uvScale, mat.uvOffset);
  return in;
}

void GLRenderer::BindInstances(const MeshLevel& mesh, uint32_t first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const uintptr_t base = uintptr_t(first) * sizeof(Instance);
  for (int k = 0; k < 8; ++k)
    glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + uintptr_t(k) * 16));
}

void GLRenderer::ApplyFaceState(bool doubleSided, bool mirrored) {
  const int state = (doubleSided ? 1 : 0) | (mirrored ? 2 : 0);
  if (state == faceState_) return;
  faceState_ = state;
  if (doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glFrontFace(mirrored ? GL_CW : GL_CCW);
}

void GLRenderer::DrawMesh(const MeshLevel& mesh, GLsizei instances) {
  glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, instances);
  ++stats_.drawCalls;
  stats_.triangles += int64_t(mesh.count / 3) * instances;
}

void GLRenderer::ShadowPass(const std::vector<Batch>& casters, const Mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_.id);
  glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glUniform2f(depth_.offsetNdc, 0, 0);
  for (const Batch& b : casters) {
    const MeshLevel& m = LevelOf(*FindMesh(b.mesh), b.level);
    BindInstances(m, b.first);
    DrawMesh(m, GLsizei(b.count));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GLRenderer::SetupMeshUniforms(const Mat4& shadowMat, bool shadowsOn, float texelWorld) {
  const Lighting& L = lighting_;
  Vec3 toSun = -L.sunDirection;
  toSun = glm::length(toSun) > 1e-6f ? glm::normalize(toSun) : Vec3(0, 1, 0);
  const Vec3 sun = Sq(L.sunColor) * std::max(0.f, L.sunIntensity) * 0.8f;
  // Colours are squared into linear light as they stand, so a scene's settings read directly:
  // a face in shadow shows its colour times the ambient.
  const Vec3 skyAmb = Sq(L.ambient);
  const Vec3 groundAmb = skyAmb * (Vec3(0.55f) + 0.45f * Sq(L.ground));
  const Vec3 fogColor = Sq(L.skyHorizon);
  const float fogRange = std::max(1e-3f, L.fogEnd - L.fogStart);
  // Window depth back to view depth for the projection's near and far planes (as
  // ProjectionMatrix clamps them).
  const float n = std::max(camera_.nearZ, 1e-4f), f = std::max(camera_.farZ, n * 2);
  const Vec2 depthToView(f * n / (f - n), f / (f - n));
  frameShadows_ = shadowsOn;
  for (int variant = 0; variant < 4; ++variant) {
    const MeshProgram& mp = meshPrograms_[(shadowsOn ? 1 : 0) | (variant << 1)];
    glUseProgram(mp.id);
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(mp.sunDir, 1, glm::value_ptr(toSun));
    glUniform3fv(mp.camPos, 1, glm::value_ptr(camera_.position));
    glUniform3fv(mp.sunColor, 1, glm::value_ptr(sun));
    glUniform3fv(mp.skyAmb, 1, glm::value_ptr(skyAmb));
    glUniform3fv(mp.groundAmb, 1, glm::value_ptr(groundAmb));
    glUniform3fv(mp.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(mp.fog, L.fogStart, 1.f / fogRange);
    glUniform2fv(mp.depthToView, 1, glm::value_ptr(depthToView));
    if (shadowsOn) {
      glUniformMatrix4fv(mp.shadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat));
      glUniform1f(mp.normalOffset, texelWorld * 1.5f);
      glUniform1f(mp.shadowTexel, 1.f / kShadowSize);
    }
  }
  currentProgram_ = meshPrograms_[(shadowsOn ? 1 : 0) | 6].id;
}

void GLRenderer::UseMeshProgram(GLuint tex, bool glossy) {
  const GLuint id = meshPrograms_[(frameShadows_ ? 1 : 0) | (tex != whiteTex_ ? 2 : 0) | (glossy ? 4 : 0)].id;
  if (id == currentProgram_) return;
  glUseProgram(id);
  currentProgram_ = id;
}

void GLRenderer::EndFrame() {
  if (!inFrame_) {
    Log::Warning("Renderer: EndFrame without BeginFrame");
    return;
  }
  inFrame_ = false;
  GLint targetFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo);

  // Common state; anything else (a debug UI) may have changed it since the last frame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glCullFace(GL_BACK);
  faceState_ = -1;
  currentProgram_ = 0;

  MainPasses(targetFbo);
  OverlayPass();

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  lastStats_ = stats_;
  const GLenum err = glGetError();
  static bool errWarned = false;
  if (err != GL_NO_ERROR && !errWarned) {
    Log::Error("Renderer: GL error " + std::to_string(err) + " during the frame");
    errWarned = true;
  }
}

void GLRenderer::MainPasses(GLint targetFbo) {
  const Lighting& L = lighting_;
  const auto planes = FrustumPlanes(viewProj_);
  const Vec3 camFwd = glm::normalize(camera_.rotation) * Vec3(0, 0, 1);
  const Vec3 sunDir = glm::length(L.sunDirection) > 1e-6f ? glm::normalize(L.sunDirection) : Vec3(0, -1, 0);
  const float R = std::max(0.5f, L.shadowRadius);
  const Vec3 shadowCenter = L.shadowFollowCamera ? camera_.position + camFwd * (R * 0.5f) : L.shadowCenter;

  // Visibility and detail level: the coarser levels stand in once the object's bounding sphere
  // is under about 50 pixels across.
  const float fovY = math::Clamp(camera_.fovYDeg, 1.f, 179.f) * math::kDeg2Rad;
  const float pxPerUnit = float(height_) / (2 * std::tan(fovY * 0.5f));
  const float nearZ = std::max(camera_.nearZ, 1e-4f);
  std::erase_if(queued_, [&](const Queued& q) { return !FindMesh(q.item.mesh); });  // destroyed mid-frame
  for (Queued& q : queued_) {
    q.visible = SphereVisible(planes, q.center, q.radius);
    const float px = q.radius * pxPerUnit / std::max(q.depth, nearZ);
    q.pixels = px;
    const int want = px >= kLod1Pixels ? 0 : (px >= kLod2Pixels ? 1 : 2);
    q.level = uint8_t(std::min(want, int(FindMesh(q.item.mesh)->levels.size()) - 1));
  }

  instances_.clear();
  std::vector<uint32_t> order;

  // Opaque batches: same face state, texture, mesh and level share one instanced draw.
  std::vector<Batch> opaque;
  for (uint32_t i = 0; i < queued_.size(); ++i)
    if (queued_[i].visible && !queued_[i].item.material.transparent) order.push_back(i);
  auto stateKey = [&](const Queued& q) {
    return std::make_tuple(q.item.material.doubleSided, q.mirrored, TextureName(q.item.material.texture),
                           Glossy(q.item.material), q.item.mesh, q.level);
  };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    auto ka = stateKey(queued_[a]), kb = stateKey(queued_[b]);
    if (ka != kb) return ka < kb;
    return queued_[a].depth < queued_[b].depth;
  });
  for (uint32_t idx : order) {
    const Queued& q = queued_[idx];
    const GLuint tex = TextureName(q.item.material.texture);
    const bool glossy = Glossy(q.item.material);
    const Batch* last = opaque.empty() ? nullptr : &opaque.back();
    if (!last || last->mesh != q.item.mesh || last->level != q.level || last->tex != tex || last->glossy != glossy ||
        last->doubleSided != q.item.material.doubleSided || last->mirrored != q.mirrored) {
      opaque.push_back({q.item.mesh, q.level, tex, glossy, q.item.material.doubleSided, q.mirrored,
                        uint32_t(instances_.size()), 0, q.depth});
    }
    instances_.push_back(MakeInstance(q.item));
    opaque.back().count++;
    if (q.pixels >= kOccluderPixels) opaque.back().occluder = true;
  }
  std::sort(opaque.begin(), opaque.end(), [](const Batch& a, const Batch& b) { return a.nearDepth < b.nearDepth; });

  // Shadow casters around the shadow centre, in a light space snapped to whole texels.
  const bool shadowsOn = L.shadows && shadowFbo_ != 0;
  Mat4 lightViewProj(1), shadowMat(1);
  std::vector<Batch> casters;
  const float texelWorld = 2 * R / kShadowSize;
  if (shadowsOn) {
    const Vec3 up = std::fabs(sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAtLH(Vec3(0), sunDir, up);
    Vec3 c = Vec3(lightView * Vec4(shadowCenter, 1));
    c.x = std::floor(c.x / texelWorld) * texelWorld;
    c.y = std::floor(c.y / texelWorld) * texelWorld;
    // Casters up to 3R towards the sun from the centre still throw shadows into the area.
    const Mat4 lightProj = glm::orthoLH_NO(c.x - R, c.x + R, c.y - R, c.y + R, c.z - 3 * R, c.z + R);
    lightViewProj = lightProj * lightView;
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    shadowMat = bias * lightViewProj;
    const auto lightPlanes = FrustumPlanes(lightViewProj);
    // A caster counts if it is in the map and its shadow, swept from it along the light for
    // up to 2R, can reach the view.
    const Vec3 sweep = sunDir * (2 * R);
    auto shadowReachesView = [&](const Queued& q) {
      for (const Vec4& p : planes) {
        const float d0 = glm::dot(Vec3(p), q.center) + p.w, d1 = d0 + glm::dot(Vec3(p), sweep);
        if (std::max(d0, d1) < -q.radius) return false;
      }
      return true;
    };
    struct Cast {
      uint32_t index;
      uint8_t level;
    };
    std::vector<Cast> cast;
    for (uint32_t i = 0; i < queued_.size(); ++i) {
      const Queued& q = queued_[i];
      if (!q.item.material.castShadows || q.item.material.transparent) continue;
      if (!SphereVisible(lightPlanes, q.center, q.radius) || !shadowReachesView(q)) continue;
      const float texels = q.radius / texelWorld;
      const int want = texels >= kShadowLod1Texels ? 0 : (texels >= kShadowLod2Texels ? 1 : 2);
      cast.push_back({i, uint8_t(std::min(want, int(FindMesh(q.item.mesh)->levels.size()) - 1))});
    }
    std::sort(cast.begin(), cast.end(), [&](const Cast& a, const Cast& b) {
      const MeshId ma = queued_[a.index].item.mesh, mb = queued_[b.index].item.mesh;
      return ma != mb ? ma < mb : a.level < b.level;
    });
    for (const Cast& k : cast) {
      const Queued& q = queued_[k.index];
      if (casters.empty() || casters.back().mesh != q.item.mesh || casters.back().level != k.level)
        casters.push_back({q.item.mesh, k.level, 0, false, false, false, uint32_t(instances_.size()), 0, 0});
      instances_.push_back(MakeInstance(q.item));
      casters.back().count++;
    }
  }

  // Outlined and transparent items, one instance each.
  std::vector<std::pair<uint32_t, uint32_t>> outlined;  // queued index, instance
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    if (queued_[i].visible && queued_[i].item.outline) {
      outlined.push_back({i, uint32_t(instances_.size())});
      instances_.push_back(MakeInstance(queued_[i].item));
    }
  }
  struct Trans {
    float depth;
    bool text;
    uint32_t index;     // queued index or world text index
    uint32_t instance;  // for items
  };
  std::vector<Trans> trans;
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    if (queued_[i].visible && queued_[i].item.material.transparent) {
      trans.push_back({queued_[i].depth, false, i, uint32_t(instances_.size())});
      instances_.push_back(MakeInstance(queued_[i].item));
    }
  }
  for (uint32_t i = 0; i < worldTexts_.size(); ++i) trans.push_back({worldTexts_[i].depth, true, i, 0});
  std::stable_sort(trans.begin(), trans.end(), [](const Trans& a, const Trans& b) { return a.depth > b.depth; });

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  if (!instances_.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data());

  if (shadowsOn) ShadowPass(casters, lightViewProj);

  // Main view.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  glViewport(0, 0, width_, height_);
  const Color& hz = L.skyHorizon;
  glClearColor(hz.r, hz.g, hz.b, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  faceState_ = -1;

  // Depth of the big occluders first (walls, floors, shelves): indoors most pixels are covered
  // several times over, and a pixel costs far more to shade than to depth-test.
  bool prepass = false;
  for (const Batch& b : opaque) prepass = prepass || b.occluder;
  if (prepass) {
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform2f(depth_.offsetNdc, 0, 0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const Batch& b : opaque) {
      if (!b.occluder) continue;
      ApplyFaceState(b.doubleSided, b.mirrored);
      const MeshLevel& m = LevelOf(*FindMesh(b.mesh), b.level);
      BindInstances(m, b.first);
      DrawMesh(m, GLsizei(b.count));
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  SetupMeshUniforms(shadowMat, shadowsOn, texelWorld);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
  GLuint boundTex = 0;
  for (const Batch& b : opaque) {
    ApplyFaceState(b.doubleSided, b.mirrored);
    UseMeshProgram(b.tex, b.glossy);
    if (b.tex != boundTex) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      boundTex = b.tex;
    }
    const MeshLevel& m = LevelOf(*FindMesh(b.mesh), b.level);
    BindInstances(m, b.first);
    DrawMesh(m, GLsizei(b.count));
  }

  // Sky: a full-screen triangle at the far plane; depth rejects everything already drawn.
  glDisable(GL_CULL_FACE);
  faceState_ = -1;
  glDepthMask(GL_FALSE);
  glUseProgram(sky_.id);
  currentProgram_ = sky_.id;
  {
    const glm::mat3 camBasis(glm::inverse(view_));
    const float tanY = std::tan(fovY * 0.5f), tanX = tanY * float(width_) / float(height_);
    const glm::mat3 rayBasis(camBasis[0] * tanX, camBasis[1] * tanY, camBasis[2]);
    glUniformMatrix3fv(sky_.rayBasis, 1, GL_FALSE, glm::value_ptr(rayBasis));
  }
  const Vec3 toSun = -sunDir;
  glUniform3fv(sky_.sunDir, 1, glm::value_ptr(toSun));
  const Vec3 sunDisplay = Rgb(L.sunColor) * std::max(0.f, L.sunIntensity);
  glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunDisplay));
  const Vec3 top = Rgb(L.skyTop), horizon = Rgb(L.skyHorizon), ground = Rgb(L.ground);
  glUniform3fv(sky_.skyTop, 1, glm::value_ptr(top));
  glUniform3fv(sky_.skyHorizon, 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.ground, 1, glm::value_ptr(ground));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;

  // Outlines: mark the visible pixels of each outlined object in the stencil, then draw the
  // object shifted in 8 directions where it is not marked, giving a ring of even width.
  if (haveStencil_ && !outlined.empty()) {
    glUseProgram(depth_.id);
    currentProgram_ = depth_.id;
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.f, -2.f);
    const float px = std::max(1.5f, height_ / 300.f);
    const Vec2 ndcPx(2.f / width_, 2.f / height_);
    for (const auto& [qi, inst] : outlined) {
      const Queued& q = queued_[qi];
      const MeshLevel& m = LevelOf(*FindMesh(q.item.mesh), q.level);
      BindInstances(m, inst);
      ApplyFaceState(q.item.material.doubleSided, q.mirrored);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glUniform2f(depth_.offsetNdc, 0, 0);
      DrawMesh(m, 1);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      const Color& oc = q.item.outlineColor;
      glUniform4f(depth_.color, oc.r, oc.g, oc.b, 1.f);
      if (oc.a < 1.f) {
        glEnable(GL_BLEND);
        glBlendColor(0, 0, 0, oc.a);
        glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO, GL_ONE);
      }
      static const Vec2 dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                   {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
      for (const Vec2& d : dirs) {
        glUniform2f(depth_.offsetNdc, d.x * px * ndcPx.x, d.y * px * ndcPx.y);
        DrawMesh(m, 1);
      }
      glDisable(GL_BLEND);
    }
    glUniform2f(depth_.offsetNdc, 0, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
  }

  // Transparent items and world text, back to front.
  if (!trans.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    // World text vertices are uploaded in drawing order so neighbours merge into one draw.
    std::vector<TextVertex> textSorted;
    std::vector<std::pair<size_t, size_t>> textRanges(worldTexts_.size());
    for (const Trans& t : trans) {
      if (!t.text) continue;
      const WorldText& wt = worldTexts_[t.index];
      textRanges[t.index] = {textSorted.size(), wt.count};
      textSorted.insert(textSorted.end(), worldTextVerts_.begin() + long(wt.first),
                        worldTextVerts_.begin() + long(wt.first + wt.count));
    }
    if (!textSorted.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textSorted.size() * sizeof(TextVertex)), textSorted.data(),
                   GL_STREAM_DRAW);
    }
    size_t i = 0;
    while (i < trans.size()) {
      if (!trans[i].text) {
        const Queued& q = queued_[trans[i].index];
        const GLuint tex = TextureName(q.item.material.texture);
        UseMeshProgram(tex, Glossy(q.item.material));
        ApplyFaceState(q.item.material.doubleSided, q.mirrored);
        glBindTexture(GL_TEXTURE_2D, tex);
        const MeshLevel& m = LevelOf(*FindMesh(q.item.mesh), q.level);
        BindInstances(m, trans[i].instance);
        DrawMesh(m, 1);
        ++i;
        continue;
      }
      size_t first = textRanges[trans[i].index].first, count = 0;
      while (i < trans.size() && trans[i].text) {
        count += textRanges[trans[i].index].second;
        ++i;
      }
      glUseProgram(text3d_.id);
      currentProgram_ = text3d_.id;
      glUniformMatrix4fv(text3d_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
      glUniform3fv(text3d_.camPos, 1, glm::value_ptr(camera_.position));
      glUniform3fv(text3d_.fogColor, 1, glm::value_ptr(horizon));
      glUniform2f(text3d_.fog, L.fogStart, 1.f / std::max(1e-3f, L.fogEnd - L.fogStart));
      ApplyFaceState(false, false);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.f, -4.f);
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, atlasTex_);
      glActiveTexture(GL_TEXTURE0);
      glBindVertexArray(textVao_);
      glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
      ++stats_.drawCalls;
      stats_.triangles += int64_t(count / 3);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  faceState_ = -1;
}

void GLRenderer::OverlayPass() {
  if (overlayBatches_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(overlay_.id);
  glUniform2f(overlay_.screen, float(width_), float(height_));
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayVerts_.size() * sizeof(OverlayVertex)), overlayVerts_.data(),
               GL_STREAM_DRAW);
  GLuint bound = 0;
  for (const OverlayBatch& b : overlayBatches_) {
    if (b.count == 0) continue;
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(b.box.x, b.box.y, b.box.w, b.box.h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (b.tex != bound) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      bound = b.tex;
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats_.drawCalls;
    stats_.triangles += b.count / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  w = width_;
  h = height_;
  GLint fbo = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &fbo);
  if (fbo == 0) glReadBuffer(GL_BACK);
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) {
    Log::Warning("Renderer: reading pixels failed");
    return false;
  }
  rgba.resize(raw.size());
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(h - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool GLRenderer::WorldToScreen(const Vec3& world, Vec2& outPixel) const {
  return ProjectToScreen(viewProj_, world, float(width_), float(height_), outPixel);
}

}  // namespace

std::unique_ptr<IRenderer> CreateGLRenderer() {
  auto r = std::make_unique<GLRenderer>();
  if (!r->Init()) return nullptr;
  return r;
}

}  // namespace eng::render
