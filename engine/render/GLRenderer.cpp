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
// This file: set-up, meshes and textures, and the frame's start and end. The rest of the
// renderer is in engine/render/gl/ (see GLRendererImpl.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/gl/GLRendererImpl.h"

namespace eng::render {
namespace gl {

namespace {
// The big-face triangles `tris` (index triples) as faces: each triangle that shares an edge
// with the next one, in the same plane, so that the two make a convex quad, becomes that quad.
std::vector<OccluderFace> OccluderFaces(const std::vector<Vertex>& v, const uint32_t* tris, size_t count) {
  std::vector<OccluderFace> faces;
  auto pos = [&](size_t k) { return v[tris[k]].pos; };
  size_t k = 0;
  while (k + 2 < count) {
    const Vec3 t[3] = {pos(k), pos(k + 1), pos(k + 2)};
    OccluderFace f;
    f.count = 3;
    std::copy(t, t + 3, f.p);
    if (k + 5 < count) {
      const Vec3 u[3] = {pos(k + 3), pos(k + 4), pos(k + 5)};
      const Vec3 normal = glm::cross(t[1] - t[0], t[2] - t[0]);
      // The shared edge runs a -> b in t and b -> a in u; the quad is a, (u's third), b, (t's third).
      for (int e = 0; e < 3 && f.count == 3; ++e) {
        const Vec3 a = t[e], b = t[(e + 1) % 3], third = t[(e + 2) % 3];
        for (int g = 0; g < 3; ++g) {
          if (u[g] != b || u[(g + 1) % 3] != a) continue;
          const Vec3 other = u[(g + 2) % 3];
          const Vec3 quad[4] = {a, other, b, third};
          bool convex = std::fabs(glm::dot(glm::normalize(normal), other - a)) < 1e-5f * glm::length(other - a) + 1e-7f;
          for (int i = 0; i < 4 && convex; ++i)
            convex = glm::dot(normal, glm::cross(quad[(i + 1) % 4] - quad[i], quad[(i + 2) % 4] - quad[(i + 1) % 4])) > 0;
          if (!convex) break;
          std::copy(quad, quad + 4, f.p);
          f.count = 4;
          break;
        }
      }
    }
    faces.push_back(f);
    k += f.count == 4 ? 6 : 3;
  }
  return faces;
}
}  // namespace


void DeleteLevels(MeshGL& m) {
  for (MeshLevel& l : m.levels) {
    glDeleteVertexArrays(1, &l.vao);
    glDeleteBuffers(1, &l.vbo);
    glDeleteBuffers(1, &l.ibo);
    if (l.cbo) glDeleteBuffers(1, &l.cbo);
  }
  m.levels.clear();
}

int LevelWithin(const MeshGL& m, float tolerance, int atLeast) {
  int level = std::clamp(atLeast, 0, int(m.levels.size()) - 1);
  for (int k = int(m.levels.size()) - 1; k > level; --k) {
    const float e = m.levels[size_t(k)].error;
    if (e >= 0 && e <= tolerance) return k;
  }
  return level;
}

const MeshLevel& LevelOf(const MeshGL& m, int level) {
  return m.levels[size_t(std::clamp(level, 0, int(m.levels.size()) - 1))];
}

GLRenderer::~GLRenderer() {
  for (MeshGL& m : meshes_)
    if (m.alive) DeleteLevels(m);
  for (TextureGL& t : textures_)
    if (t.alive) glDeleteTextures(1, &t.tex);
  GLuint texs[] = {whiteTex_, shadowTexs_[0], shadowTexs_[1], atlasTex_, stillTex_};
  glDeleteTextures(5, texs);
  GLuint bufs[] = {instanceVbo_, overlayVbo_, textVbo_, skyVbo_};
  glDeleteBuffers(4, bufs);
  GLuint vaos[] = {skyVao_, overlayVao_, textVao_};
  glDeleteVertexArrays(3, vaos);
  for (GLuint& fbo : shadowFbos_)
    if (fbo) glDeleteFramebuffers(1, &fbo);
  if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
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

  if (!InitPrograms()) return false;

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

  // Shadow maps: depth textures with hardware comparison and bilinear PCF. Sixteen bits step by
  // about a millimetre over the map's depth range, and on a software rasteriser half the bytes
  // of a 24-bit map make the lookups a little cheaper. Two, used in turn: the map a frame draws
  // into is never the one the last frame's drawing (perhaps still in flight) reads, so setting
  // it up never waits for that drawing to finish.
  GLint prevFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevFbo);
  GLenum none = GL_NONE;
  bool shadowOk = true;
  for (int k = 0; k < 2; ++k) {
    glGenTextures(1, &shadowTexs_[k]);
    glBindTexture(GL_TEXTURE_2D, shadowTexs_[k]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbos_[k]);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbos_[k]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexs_[k], 0);
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowOk = shadowOk && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
  if (!shadowOk) {
    Log::Warning("Renderer: shadow map framebuffer incomplete; shadows off");
    for (GLuint& fbo : shadowFbos_) {
      glDeleteFramebuffers(1, &fbo);
      fbo = 0;
    }
  }
  // The still casters' map, copied into the shadow map each frame (without it every caster is
  // drawn every frame).
  if (shadowFbos_[0]) {
    glGenTextures(1, &stillTex_);
    glBindTexture(GL_TEXTURE_2D, stillTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &stillFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, stillTex_, 0);
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool stillOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    if (!stillOk) {
      glDeleteFramebuffers(1, &stillFbo_);
      stillFbo_ = 0;
    }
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
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
  glBindVertexArray(0);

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
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  splitScenes_ = rendererName && std::strstr(rendererName, "llvmpipe");

  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    Log::Error("Renderer: GL error during set-up: " + std::to_string(err));
    return false;
  }
  return true;
}

namespace {
// Orders the triangles of `d` bin after bin into `indices` (each bin keeps its triangles'
// order, so pieces merged thinnest first stay so) and fills in the level's bins. Bins: the
// triangles that do not keep near one axis, then up, the sides and down.
void SortIntoFaceBins(const MeshData& d, std::vector<uint32_t>& indices, MeshLevel& l) {
  static constexpr Vec3 kAxes[kFaceBins - 1] = {{0, 1, 0},  {1, 0, 0},  {0, 0, 1},
                                                {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
  const size_t tris = d.indices.size() / 3;
  std::vector<uint8_t> binOf(tris, 0);
  std::array<Vec3, kFaceBins> sum{};
  std::array<uint32_t, kFaceBins> count{};
  for (size_t t = 0; t < tris; ++t) {
    Vec3 n[3], total(0);
    for (int k = 0; k < 3; ++k) {
      n[k] = d.vertices[d.indices[t * 3 + size_t(k)]].normal;
      const float len = glm::length(n[k]);
      n[k] = len > 1e-6f ? n[k] / len : Vec3(0);
      total += n[k];
    }
    int bin = 0;
    for (int a = 0; a < kFaceBins - 1 && bin == 0; ++a) {
      bool near = true;
      for (const Vec3& v : n) near = near && glm::dot(v, kAxes[a]) >= kFaceBinCos;
      if (near) bin = a + 1;
    }
    binOf[t] = uint8_t(bin);
    sum[size_t(bin)] += total;
    count[size_t(bin)] += 3;
  }
  indices.clear();
  indices.reserve(d.indices.size());
  l.binCount = 0;
  for (int bin = 0; bin < kFaceBins; ++bin) {
    if (count[size_t(bin)] == 0) continue;
    FaceBin& fb = l.bins[size_t(l.binCount++)];
    fb.first = uint32_t(indices.size());
    fb.count = count[size_t(bin)];
    const float len = glm::length(sum[size_t(bin)]);
    fb.axis = len > 1e-6f ? sum[size_t(bin)] / len : Vec3(0);
    float minCos = len > 1e-6f ? 1.f : -1.f;
    for (size_t t = 0; t < tris; ++t) {
      if (binOf[t] != bin) continue;
      for (int k = 0; k < 3; ++k) {
        const uint32_t i = d.indices[t * 3 + size_t(k)];
        indices.push_back(i);
        const Vec3 n = d.vertices[i].normal;
        const float nl = glm::length(n);
        minCos = std::min(minCos, nl > 1e-6f ? glm::dot(n / nl, fb.axis) : -1.f);
      }
    }
    fb.sinSpread = minCos >= 1 - 1e-6f ? 0.f : minCos > 0 ? std::sqrt(1 - minCos * minCos) : 1.f;
  }
}
}  // namespace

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
  const Bounds bounds = ComputeBounds(data);
  const float radius = glm::length(bounds.Size()) * 0.5f;
  std::vector<uint32_t> big, sorted;
  for (const MeshData* d : levels) {
    MeshLevel l;
    // Its big faces, for the occlusion grid.
    big.clear();
    const float minArea = kOccluderFaceShare * radius * radius;
    for (size_t k = 0; k + 2 < d->indices.size(); k += 3) {
      const Vec3 a = d->vertices[d->indices[k]].pos, b = d->vertices[d->indices[k + 1]].pos,
                 c = d->vertices[d->indices[k + 2]].pos;
      if (glm::length(glm::cross(b - a, c - a)) * 0.5f >= minArea)
        big.insert(big.end(), d->indices.begin() + long(k), d->indices.begin() + long(k + 3));
    }
    glGenVertexArrays(1, &l.vao);
    glGenBuffers(1, &l.vbo);
    glGenBuffers(1, &l.ibo);
    glBindVertexArray(l.vao);
    glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d->vertices.size() * sizeof(Vertex)), d->vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.ibo);
    SortIntoFaceBins(*d, sorted, l);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sorted.size() * sizeof(uint32_t)), sorted.data(),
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
    l.faces = OccluderFaces(d->vertices, big.data(), big.size());
    l.error = d->error;
    m.levels.push_back(l);
  }
  m.center = bounds.Center();
  m.radius = radius;
  m.box = bounds;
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
  q.scale = scale;
  q.depth = glm::dot(q.center - camera_.position, glm::normalize(camera_.rotation) * Vec3(0, 0, 1));
  q.mirrored = glm::determinant(m3) < 0;
  q.visible = true;
  queued_.push_back(q);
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
  // The rasteriser finishes the frame while the game steps on to the next (splitScenes_).
  if (splitScenes_) glFlush();

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  lastStats_ = stats_;
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR && !glErrorWarned_) {
    Log::Error("Renderer: GL error " + std::to_string(err) + " during the frame");
    glErrorWarned_ = true;
  }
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

}  // namespace gl

std::unique_ptr<IRenderer> CreateGLRenderer() {
  auto r = std::make_unique<gl::GLRenderer>();
  if (!r->Init()) return nullptr;
  return r;
}

}  // namespace eng::render
