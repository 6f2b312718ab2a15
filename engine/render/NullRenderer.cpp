/*
 * Stands in for a drawing backend by keeping only bookkeeping: which mesh ids are live, how many
 * submissions a frame made and, while recording, copies of them. BeginFrame resets the running
 * count and the recorded lists, the submit and draw calls add to them, and EndFrame publishes the
 * count. The lists survive EndFrame, so they can be read until the next BeginFrame.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace eng::render {

// The id is the index of the new slot. Slot 0 is filled from the start and stays false, so the
// first mesh gets 1 and 0 can mean failure. Slots are not reused: a destroyed id stays dead.
MeshId NullRenderer::CreateMesh(const MeshData& data) {
  if (data.Empty()) {
    Log::Warning("Renderer: empty mesh not created");
    return 0;
  }
  meshAlive_.push_back(true);
  return static_cast<MeshId>(meshAlive_.size() - 1);
}

TextureId NullRenderer::CreateTexture(int w, int h, const uint8_t* rgba, bool) {
  if (w <= 0 || h <= 0 || !rgba) {
    Log::Warning("Renderer: bad texture not created");
    return 0;
  }
  return nextTexture_++;
}

void NullRenderer::DestroyMesh(MeshId id) {
  if (id < meshAlive_.size()) meshAlive_[id] = false;
}
void NullRenderer::DestroyTexture(TextureId) {}

bool NullRenderer::MeshExists(MeshId id) const { return id > 0 && id < meshAlive_.size() && meshAlive_[id]; }

void NullRenderer::BeginFrame(int width, int height, const Camera& cam, const Lighting&) {
  items_.clear();
  worldTexts_.clear();
  overlayTexts_.clear();
  count_ = 0;
  clipDepth_ = 0;
  inFrame_ = true;
  // At least one pixel each way, so the aspect ratio below never divides by zero.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  viewProj_ = ProjectionMatrix(cam, float(width_) / float(height_)) * ViewMatrix(cam);
}

void NullRenderer::Submit(const DrawItem& item) {
  // A dead or unknown mesh is dropped before counting, so it shows in neither the count nor the
  // recorded items.
  if (!MeshExists(item.mesh)) return;
  if (recording_) items_.push_back(item);
  ++count_;
}

void NullRenderer::SubmitWorldText(std::string_view utf8, const Mat4& model, float height, Color color,
                                   TextAlign align) {
  if (recording_) worldTexts_.push_back({std::string(utf8), model, height, color, align});
  ++count_;
}

void NullRenderer::DrawRect(const Rect&, Color, float, TextureId, Vec4) { ++count_; }
void NullRenderer::DrawRadial(Vec2, float, float, float, Color) { ++count_; }

void NullRenderer::DrawText(std::string_view utf8, Vec2 topLeft, float pixelSize, Color color, TextAlign,
                            float) {
  if (recording_) overlayTexts_.push_back({std::string(utf8), topLeft, pixelSize, color});
  ++count_;
}

Vec2 NullRenderer::MeasureText(std::string_view utf8, float pixelSize, float boxWidth) {
  return Font::Default().Measure(utf8, pixelSize, boxWidth);
}

void NullRenderer::PushClip(const Rect&) { ++clipDepth_; }
void NullRenderer::PopClip() {
  if (clipDepth_ > 0) --clipDepth_;
  else Log::Warning("Renderer: PopClip without PushClip");
}

void NullRenderer::EndFrame() {
  lastCount_ = count_;
  inFrame_ = false;
  clipDepth_ = 0;
}

bool NullRenderer::ReadPixels(std::vector<uint8_t>&, int& w, int& h) {
  w = h = 0;
  return false;
}

// Uses the matrix and size of the latest BeginFrame, also after EndFrame.
bool NullRenderer::WorldToScreen(const Vec3& world, Vec2& outPixel) const {
  return ProjectToScreen(viewProj_, world, float(width_), float(height_), outPixel);
}

std::unique_ptr<IRenderer> CreateNullRenderer() {
  auto r = std::make_unique<NullRenderer>();
  r->SetSceneWanted(false);
  return r;
}

}  // namespace eng::render
