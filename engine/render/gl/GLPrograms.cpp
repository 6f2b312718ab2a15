// The renderer's shader programs: compiling, linking, uniform locations and the per-frame
// uniforms of the mesh shaders.
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GLShaders.h"
#include "engine/render/gl/GLRendererImpl.h"

namespace eng::render::gl {

namespace {
// Builds the renderer's GL programs and gives the mesh ones their values for a frame. InitPrograms
// sends each permitted mesh variant and the four single programs through LinkProgram, then stores
// uniform locations and sets the values that stay constant. A failed compile or link is logged and
// passed up as id 0, which makes InitPrograms return false. SetupMeshUniforms has to run before
// UseMeshProgram in a frame: it records the shadow and per-pixel settings that go into the variant
// index, and fills just the variants those settings allow. Both keep currentProgram_ equal to the
// mesh program they bind.
GLuint CompileShader(GLenum type, const char* body, const char* name, const std::string& defines) {
  // GLSL wants #version ahead of everything else, and the defines have to precede the body that
  // tests them, hence three strings in this order.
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
}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& defines) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, name, defines);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, name, defines);
  // Both stages are compiled before this test, so one run logs the errors of both. A stage that
  // did compile still has to be deleted here.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader merely marks it; GL frees it along with the program, so the
  // failure path below has just the program to delete.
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


bool GLRenderer::InitPrograms() {
  for (int v = 0; v < kMeshVariants; ++v) {
    // 33 (in shade with shadows) is skipped and keeps id 0, while 32 and 48 (in shade, without and
    // with fog) are built. With the 32 variants below 32 that makes 34 programs.
    if ((v & 32) && (v & (1 | 2 | 4 | 8))) continue;  // in shade: the plain path without shadows only
    std::string defines;
    if (v & 1) defines += "#define SHADOWS\n";
    if (v & 2) defines += "#define TEXTURED\n";
    if (v & 4) defines += "#define GLOSSY\n";
    if (v & 8) defines += "#define PER_PIXEL\n";
    if (v & 16) defines += "#define FOG\n";
    if (v & 32) defines += "#define IN_SHADE\n";
    meshPrograms_[v].id = LinkProgram(shaders::kMeshVS, shaders::kMeshFS, "mesh", defines);
    if (!meshPrograms_[v].id) return false;
  }
  depth_.id = LinkProgram(shaders::kDepthVS, shaders::kFlatFS, "depth");
  sky_.id = LinkProgram(shaders::kSkyVS, shaders::kSkyFS, "sky");
  text3d_.id = LinkProgram(shaders::kText3DVS, shaders::kText3DFS, "text3d");
  overlay_.id = LinkProgram(shaders::kOverlayVS, shaders::kOverlayFS, "overlay");
  if (!depth_.id || !sky_.id || !text3d_.id || !overlay_.id) return false;

  // A uniform that a variant's defines leave unused gets location -1, which the glUniform calls
  // ignore, so the code below needs no cases per variant.
  auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  GLuint p = 0;
  for (MeshProgram& mp : meshPrograms_) {
    p = mp.id;
    // The skipped variants never get locations, so each loop over meshPrograms_ has to test the id
    // before using them.
    if (!p) continue;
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
    if (!mp.id) continue;
    // glUniform calls write to the bound program, which keeps the values, so setting the units
    // once here is enough.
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
  return true;
}

// Works the lighting out once, then uploads it to each variant this frame may select. Leaves the
// last of them bound.
void GLRenderer::SetupMeshUniforms(const Mat4& shadowMat, bool shadowsOn, float texelWorld) {
  const Lighting& L = lighting_;
  Vec3 toSun = -L.sunDirection;
  // Normalizing a zero direction would give NaN, so a missing sun direction counts as a sun
  // straight overhead.
  toSun = glm::length(toSun) > 1e-6f ? glm::normalize(toSun) : Vec3(0, 1, 0);
  const Vec3 sun = Sq(L.sunColor) * std::max(0.f, L.sunIntensity) * 0.8f;
  // Colours are squared into linear light as they stand, so a scene's settings read directly:
  // a face in shadow shows its colour times the ambient.
  const Vec3 skyAmb = Sq(L.ambient);
  // The ground's colour scales the sky ambient by 0.55 (black) to 1 (white). Ambient 0.6 squares
  // to 0.36; with ground 0.5 the factor is 0.55 + 0.45 * 0.25 = 0.6625, giving about 0.24.
  const Vec3 groundAmb = skyAmb * (Vec3(0.55f) + 0.45f * Sq(L.ground));
  const Vec3 fogColor = Sq(L.skyHorizon);
  // The floor keeps the reciprocal uploaded below finite when the fog ends at or before its start.
  // Fog from 10 to 60 is uploaded as (10, 0.02).
  const float fogRange = std::max(1e-3f, L.fogEnd - L.fogStart);
  // Window depth back to view depth for the projection's near and far planes (as
  // ProjectionMatrix clamps them).
  const float n = std::max(camera_.nearZ, 1e-4f), f = std::max(camera_.farZ, n * 2);
  // View depth is x / (y - d) for window depth d. With n = 1 and f = 3 both parts are 1.5, so d =
  // 0 gives 1 and d = 1 gives 3. Since f is at least 2n, the divisor f - n cannot be zero.
  const Vec2 depthToView(f * n / (f - n), f / (f - n));
  frameShadows_ = shadowsOn;
  perPixel_ = L.perPixelShading;
  for (int variant = 0; variant < kMeshVariants; ++variant) {
    const bool shadowed = variant & 1;
    const MeshProgram& mp = meshPrograms_[variant];
    // Variants whose shadow or per-pixel bit cannot be chosen this frame keep their old values,
    // which saves the uploads. With per-pixel shading on, that includes the in-shade ones, as they
    // lack bit 8.
    if ((shadowed && !shadowsOn) || ((variant & 8) != 0) != perPixel_ || !mp.id) continue;
    glUseProgram(mp.id);
    currentProgram_ = mp.id;
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(mp.sunDir, 1, glm::value_ptr(toSun));
    glUniform3fv(mp.camPos, 1, glm::value_ptr(camera_.position));
    glUniform3fv(mp.sunColor, 1, glm::value_ptr(sun));
    glUniform3fv(mp.skyAmb, 1, glm::value_ptr(skyAmb));
    glUniform3fv(mp.groundAmb, 1, glm::value_ptr(groundAmb));
    glUniform3fv(mp.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(mp.fog, L.fogStart, 1.f / fogRange);
    glUniform2fv(mp.depthToView, 1, glm::value_ptr(depthToView));
    if (shadowed) {
      glUniformMatrix4fv(mp.shadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat));
      // The offset is one and a half shadow texels in world units: texels of 0.05 give 0.075.
      glUniform1f(mp.normalOffset, texelWorld * 1.5f);
      glUniform1f(mp.shadowTexel, 1.f / kShadowSize);
    }
  }
}

// Packs the flags into the variant index: textured and fogged with shadows is 1 + 2 + 16 = 19. A
// shadowed item falls back to the unshadowed variant when the frame has no shadows. Pass inShade
// just with the white texture, no gloss, no shadows and per-pixel shading off, since other
// combinations have id 0.
void GLRenderer::UseMeshProgram(GLuint tex, bool glossy, bool shadowed, bool fogged, bool inShade) {
  const GLuint id = meshPrograms_[(frameShadows_ && shadowed ? 1 : 0) | (tex != whiteTex_ ? 2 : 0) | (glossy ? 4 : 0) |
                                  (perPixel_ ? 8 : 0) | (fogged ? 16 : 0) | (inShade ? 32 : 0)]
                        .id;
  // Skips a redundant bind, which is right as long as currentProgram_ matches GL. OverlayPass
  // binds its program without updating it; SetupMeshUniforms brings the two back in step.
  if (id == currentProgram_) return;
  glUseProgram(id);
  currentProgram_ = id;
}

}  // namespace eng::render::gl
