/*
 * Builds the left-handed camera matrices, maps world points to pixels, and reads and writes PNG
 * files as tightly packed four-channel rows. The helpers keep no state; bad camera values are
 * clamped, while image failures are logged and returned as false.
 */
#include "engine/render/Renderer.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>

#include "engine/core/Log.h"

namespace eng::render {

Mat4 ViewMatrix(const Camera& cam) {
  const Quat q = glm::normalize(cam.rotation);
  const Vec3 fwd = q * Vec3(0, 0, 1);
  const Vec3 up = q * Vec3(0, 1, 0);
  return glm::lookAtLH(cam.position, cam.position + fwd, up);
}

Mat4 ProjectionMatrix(const Camera& cam, float aspect) {
  const float fov = math::Clamp(cam.fovYDeg, 1.f, 179.f) * math::kDeg2Rad;
  const float nearZ = std::max(cam.nearZ, 1e-4f);
  // Keeps the depth range from collapsing: near 0.1 with far 0.05 gives far 0.2.
  const float farZ = std::max(cam.farZ, nearZ * 2);
  return glm::perspectiveLH_NO(fov, aspect > 0 ? aspect : 1.f, nearZ, farZ);
}

// On screens taller than wide the given angle is kept horizontally and the vertical one widened:
// 60 degrees at aspect 0.5 gives about 98.2.
float FovYForAspect(float fovDeg, float aspect) {
  const float fov = math::Clamp(fovDeg, 1.f, 179.f);
  if (!(aspect > 0) || aspect >= 1) return fov;
  const float half = 0.5f * fov * math::kDeg2Rad;
  return math::Clamp(2 * std::atan(std::tan(half) / aspect) * math::kRad2Deg, 1.f, 179.f);
}

// Pixel y runs down from the top: ny 0.5 at height 600 gives 150. The result is false for points
// behind the camera, though outPixel is still written; true does not mean the point is within the
// screen.
bool ProjectToScreen(const Mat4& viewProj, const Vec3& world, float width, float height, Vec2& outPixel) {
  const Vec4 clip = viewProj * Vec4(world, 1);
  const float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
  const float nx = clip.x / w, ny = clip.y / w;
  outPixel = Vec2((nx * 0.5f + 0.5f) * width, (0.5f - ny * 0.5f) * height);
  return clip.w > 1e-6f;
}

bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
    Log::Warning("SavePng: bad image size for " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Warning("SavePng: cannot write " + path);
    return false;
  }
  return true;
}

bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
  int n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) {
    Log::Warning("LoadPng: cannot read " + path);
    return false;
  }
  rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return true;
}

}  // namespace eng::render
