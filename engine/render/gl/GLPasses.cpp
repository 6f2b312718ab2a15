// The frame's 3D passes, in the order MainPasses runs them: the shadow map, the opaque batches
// front to back, the sky, the outline rings, then transparent items and world text back to
// front.
#include <algorithm>
#include <cmath>

#include "engine/render/gl/GLRendererImpl.h"

namespace eng::render::gl {

// Plans the frame on the CPU, uploads its instances once, then issues the draws.
// PickVisibleAndLevels sets the visibility and levels that CullHidden narrows and the batch
// builders read. The builders append to the shared instances_ and remember start indices, so the
// clear must come before them and the upload after the last. The passes find their ranges through
// BindInstances and lean on GL state left by the pass before: the sky, outlines and transparent
// items all test against the depth the opaque batches wrote.
void GLRenderer::MainPasses(GLint targetFbo) {
  const ViewPlan view = PlanView();
  PickVisibleAndLevels(view);
  CullHidden();
  instances_.clear();
  BuildOpaqueBatches(view);
  const ShadowPlan shadow = PlanShadows(view);
  CollectOutlinedAndTransparent();
  UploadInstances();

  if (shadow.on) ShadowPass(shadow);
  // The last picture is shown only now: on a software rasteriser its last scenes are drawn
  // while this frame is planned and its shadow map set up, and only then does the wait come.
  if (showHook_) {
    // ShadowPass leaves a shadow framebuffer bound, so the target has to be bound again before the
    // hook runs.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
    showHook_();
  }
  BeginMainTarget(targetFbo);
  OpaquePass(shadow);
  SkyPass(view);
  OutlinePass();
  TransparentPass();
  // Culling is left off for whatever draws next; as this bypasses ApplyFaceState, the cached state
  // is dropped too.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  faceState_ = -1;
}

// Points the mesh's instance attributes 3 to 10 at the range starting with instance `first`. GL
// 3.3 has no base instance parameter, so the start goes into the attribute offsets instead. The
// pointers are stored in the mesh's vertex array and stay there, so every draw of another range
// needs this call first.
void GLRenderer::BindInstances(const MeshLevel& mesh, uint32_t first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const uintptr_t base = uintptr_t(first) * sizeof(Instance);
  for (int k = 0; k < 8; ++k)
    glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + uintptr_t(k) * 16));
}

// Packs both flags into 0..3 (mirrored and double-sided gives 3) and skips the GL calls when
// nothing changed. Code that sets culling or winding directly must put faceState_ back to -1, or a
// later call may wrongly skip. A mirrored model reverses its triangles' winding, hence the
// clockwise front face.
void GLRenderer::ApplyFaceState(bool doubleSided, bool mirrored) {
  const int state = (doubleSided ? 1 : 0) | (mirrored ? 2 : 0);
  if (state == faceState_) return;
  faceState_ = state;
  if (doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glFrontFace(mirrored ? GL_CW : GL_CCW);
}

void GLRenderer::DrawMesh(const MeshLevel& mesh, GLsizei instances) { DrawRange(0, uint32_t(mesh.count), instances); }

// `first` and `count` are in indices, not triangles; the offset is turned into bytes for GL. A
// count of 36 with 10 instances adds one draw call and 120 triangles to the stats.
void GLRenderer::DrawRange(uint32_t first, uint32_t count, GLsizei instances) {
  glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, (void*)(uintptr_t(first) * sizeof(uint32_t)),
                          instances);
  ++stats_.drawCalls;
  stats_.triangles += int64_t(count / 3) * instances;
}

void GLRenderer::ShadowPass(const ShadowPlan& sh) {
  // Flips between two shadow maps, so this frame writes a different one from that last sampled.
  // OpaquePass binds its texture by the same index.
  shadowCurrent_ ^= 1;
  const GLuint shadowFbo = shadowFbos_[shadowCurrent_];
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, more on steep slopes, so lit surfaces do not
  // shadow themselves.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_.id);
  glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(sh.lightViewProj));
  glUniform2f(depth_.offsetNdc, 0, 0);
  auto draw = [this](const std::vector<Batch>& casters) {
    for (const Batch& b : casters) {
      const MeshLevel& m = LevelOf(*FindMesh(b.mesh), b.level);
      BindInstances(m, b.first);
      DrawMesh(m, GLsizei(b.count));
    }
  };
  if (stillFbo_) {
    // When the signature is unchanged, PlanShadows leaves stillCasters_ empty and the map from an
    // earlier frame is used as it is.
    if (sh.redrawStill) {
      glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw(stillCasters_);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    // The copy replaces the whole depth of this frame's map, so no clear is needed; the moving
    // casters are then depth tested against the still ones. Depth can only be blitted with
    // GL_NEAREST.
    glBlitFramebuffer(0, 0, kShadowSize, kShadowSize, 0, 0, kShadowSize, kShadowSize, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    // Without a still map, PlanShadows puts static casters into casters_ as well, so the draw
    // below covers them all.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  draw(casters_);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GLRenderer::BeginMainTarget(GLint targetFbo) {
  // Main view.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  glViewport(0, 0, width_, height_);
  const Color& hz = lighting_.skyHorizon;
  glClearColor(hz.r, hz.g, hz.b, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  // glClear obeys the stencil and depth masks, and SkyPass turns depth writes off, so both masks
  // must be open before the clear.
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // The sky lies at the far plane, equal to the cleared depth of 1; GL_LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // ShadowPass switched culling off behind the cache's back.
  faceState_ = -1;
}

void GLRenderer::OpaquePass(const ShadowPlan& sh) {
  SetupMeshUniforms(sh.shadowMat, sh.on, sh.texelWorld);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexs_[shadowCurrent_]);
  // Unit 0 stays active, so the texture binds in the loop do not replace the shadow map on unit 1.
  glActiveTexture(GL_TEXTURE0);
  GLuint boundTex = 0;
  int sinceFlush = 0;
  for (const Batch& b : opaque_) {
    ApplyFaceState(b.doubleSided, b.mirrored);
    UseMeshProgram(b.tex, b.glossy, b.shadowed, b.fogged);
    if (b.tex != boundTex) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      boundTex = b.tex;
    }
    const MeshLevel& m = LevelOf(*FindMesh(b.mesh), b.level);
    BindInstances(m, b.first);
    if (b.shadeBins == 0) {
      DrawMesh(m, GLsizei(b.count));
    } else {
      // Runs of bins alike: those in their own shade without the lookup, the rest with it.
      for (int k = 0; k < m.binCount;) {
        const bool shade = (b.shadeBins >> k) & 1;
        const uint32_t first = m.bins[size_t(k)].first;
        uint32_t count = 0;
        // Adding up counts from the run's first index works only because neighbouring bins lie
        // back to back in the index buffer. With six bins and shadeBins 000110 in binary, bin 0,
        // bins 1 to 2 and bins 3 to 5 make three draws. Each draws all the batch's instances,
        // which share one shadeBins value by the batch key.
        for (; k < m.binCount && bool((b.shadeBins >> k) & 1) == shade; ++k) count += m.bins[size_t(k)].count;
        UseMeshProgram(b.tex, b.glossy, b.shadowed && !shade, b.fogged, shade);
        DrawRange(first, count, GLsizei(b.count));
      }
    }
    if (splitScenes_ && ++sinceFlush == kBatchesPerScene) {
      // Hands the commands so far to the driver, which can start on them while the rest are
      // issued.
      glFlush();
      sinceFlush = 0;
    }
  }
}

void GLRenderer::SkyPass(const ViewPlan& v) {
  const Lighting& L = lighting_;
  // Sky: a full-screen triangle at the far plane; depth rejects everything already drawn.
  glDisable(GL_CULL_FACE);
  faceState_ = -1;
  // Depth writes stay off through OutlinePass too, so neither sky nor rings change the depth that
  // transparent items test against.
  glDepthMask(GL_FALSE);
  glUseProgram(sky_.id);
  currentProgram_ = sky_.id;
  {
    const glm::mat3 camBasis(glm::inverse(view_));
    const float tanY = std::tan(v.fovY * 0.5f), tanX = tanY * float(width_) / float(height_);
    // Scales the camera's right and up axes so that rayBasis * (x, y, 1) is the world ray through
    // clip position (x, y). At 60 degrees and 1920 x 1080, tanY is about 0.577 and tanX about
    // 1.026.
    const glm::mat3 rayBasis(camBasis[0] * tanX, camBasis[1] * tanY, camBasis[2]);
    glUniformMatrix3fv(sky_.rayBasis, 1, GL_FALSE, glm::value_ptr(rayBasis));
  }
  const Vec3 toSun = -v.sunDir;
  glUniform3fv(sky_.sunDir, 1, glm::value_ptr(toSun));
  const Vec3 sunDisplay = Rgb(L.sunColor) * std::max(0.f, L.sunIntensity);
  glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunDisplay));
  const Vec3 top = Rgb(L.skyTop), horizon = Rgb(L.skyHorizon), ground = Rgb(L.ground);
  glUniform3fv(sky_.skyTop, 1, glm::value_ptr(top));
  glUniform3fv(sky_.skyHorizon, 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.ground, 1, glm::value_ptr(ground));
  // Only where no big face covers the screen (the grid): runs of open cells, row by row.
  skyVerts_.clear();
  const int cols = occlusion_.Columns(), rows = occlusion_.Rows();
  const float cellX = 2.f * OcclusionGrid::kCellPixels / float(width_);
  const float cellY = 2.f * OcclusionGrid::kCellPixels / float(height_);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols;) {
      if (occlusion_.Covered(c, r)) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < cols && !occlusion_.Covered(c, r)) ++c;
      // Row 0 is at the bottom, where y is -1. The last column and row may reach past the screen,
      // so their far edges are cut at 1. In a row of eight cells with 2 and 3 covered, the runs 0
      // to 1 and 4 to 7 give two rectangles.
      const float x0 = -1 + cellX * float(start), x1 = std::min(1.f, -1 + cellX * float(c));
      const float y0 = -1 + cellY * float(r), y1 = std::min(1.f, -1 + cellY * float(r + 1));
      skyVerts_.insert(skyVerts_.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
    }
  }
  if (skyVerts_.empty()) return;
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(skyVerts_.size() * sizeof(Vec2)), skyVerts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(skyVerts_.size()));
  ++stats_.drawCalls;
  stats_.triangles += int64_t(skyVerts_.size() / 3);
  stats_.skyTriangles = int64_t(skyVerts_.size() / 3);
}

void GLRenderer::OutlinePass() {
  // Outlines: mark the visible pixels of each outlined object in the stencil, then draw the
  // object shifted in 8 directions where it is not marked, giving a ring of even width.
  if (haveStencil_ && !outlined_.empty()) {
    glUseProgram(depth_.id);
    currentProgram_ = depth_.id;
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the redrawn object slightly nearer, so it passes the depth test against its own
    // surface.
    glPolygonOffset(-1.f, -2.f);
    // Ring width in pixels: 3.6 at a height of 1080, and never under 1.5, which holds below 450.
    const float px = std::max(1.5f, height_ / 300.f);
    const Vec2 ndcPx(2.f / width_, 2.f / height_);
    for (const auto& [qi, inst] : outlined_) {
      const Queued& q = queued_[qi];
      const MeshLevel& m = LevelOf(*FindMesh(q.item.mesh), q.level);
      BindInstances(m, inst);
      ApplyFaceState(q.item.material.doubleSided, q.mirrored);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      // GL_REPLACE stays in force for the ring draws as well. A ring pixel is marked once drawn,
      // so the eight overlapping copies blend there only once. Marks are not cleared between
      // objects, so a later ring also skips earlier objects and their rings.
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
        // Blends by the constant alpha, since the shader colour is given alpha 1; the target's own
        // alpha is kept.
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
}

void GLRenderer::TransparentPass() {
  const Lighting& L = lighting_;
  const Vec3 horizon = Rgb(L.skyHorizon);
  // Transparent items and world text, back to front.
  if (!trans_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    // World text vertices are uploaded in drawing order so neighbours merge into one draw.
    textSorted_.clear();
    textRanges_.assign(worldTexts_.size(), {0, 0});
    for (const Trans& t : trans_) {
      if (!t.text) continue;
      const WorldText& wt = worldTexts_[t.index];
      // Keyed by the text's own index, giving its start and length in drawing order. If text 2 (12
      // vertices) comes before text 0 (6), they get {0, 12} and {12, 6}; with no item between them
      // they merge into one draw of 18 from 0.
      textRanges_[t.index] = {textSorted_.size(), wt.count};
      textSorted_.insert(textSorted_.end(), worldTextVerts_.begin() + long(wt.first),
                        worldTextVerts_.begin() + long(wt.first + wt.count));
    }
    if (!textSorted_.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textSorted_.size() * sizeof(TextVertex)), textSorted_.data(),
                   GL_STREAM_DRAW);
    }
    size_t i = 0;
    while (i < trans_.size()) {
      if (!trans_[i].text) {
        const Queued& q = queued_[trans_[i].index];
        const GLuint tex = TextureName(q.item.material.texture);
        UseMeshProgram(tex, Glossy(q.item.material), q.item.material.receiveShadows, Fogged(q.depth, q.radius));
        ApplyFaceState(q.item.material.doubleSided, q.mirrored);
        glBindTexture(GL_TEXTURE_2D, tex);
        const MeshLevel& m = LevelOf(*FindMesh(q.item.mesh), q.level);
        BindInstances(m, trans_[i].instance);
        DrawMesh(m, 1);
        ++i;
        continue;
      }
      // Neighbouring texts in trans_ are contiguous in the buffer, so the first start and the
      // summed counts describe the whole run. A mesh item ends the run, which keeps the back to
      // front order.
      size_t first = textRanges_[trans_[i].index].first, count = 0;
      while (i < trans_.size() && trans_[i].text) {
        count += textRanges_[trans_[i].index].second;
        ++i;
      }
      glUseProgram(text3d_.id);
      currentProgram_ = text3d_.id;
      glUniformMatrix4fv(text3d_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
      glUniform3fv(text3d_.camPos, 1, glm::value_ptr(camera_.position));
      glUniform3fv(text3d_.fogColor, 1, glm::value_ptr(horizon));
      // Passes the start and the inverse length of the fog: 60 and 220 give 1/160. The floor
      // avoids dividing by zero when the end is not beyond the start.
      glUniform2f(text3d_.fog, L.fogStart, 1.f / std::max(1e-3f, L.fogEnd - L.fogStart));
      ApplyFaceState(false, false);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Brings text lying on a surface slightly forward, so the two do not flicker.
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
}

}  // namespace eng::render::gl
