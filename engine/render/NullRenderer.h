#pragma once
// A renderer that draws nothing: headless runs and tests. It counts what a frame submits; with
// recording on (tests that look at what would have been drawn) it also keeps the submissions.
// One made by CreateNullRenderer (the headless app) wants no scene unless recording: a headless
// frame spends nothing on draw items nobody looks at, and its count holds only the overlay's.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng::render {

class NullRenderer : public IRenderer {
 public:
  struct WorldText {
    std::string text;
    Mat4 model;
    float height;
    Color color;
    TextAlign align;
  };
  struct OverlayText {
    std::string text;
    Vec2 topLeft;
    float pixelSize;
    Color color;
  };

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
  // Submissions of the last finished frame (3D items, world texts, overlay calls).
  int LastFrameDrawCalls() const override { return lastCount_; }
  bool WorldToScreen(const Vec3& world, Vec2& outPixel) const override;

  // Keep the submissions from the next BeginFrame on (off: only counted, nothing copied).
  void SetRecording(bool on) { recording_ = on; }
  // Off: the scene is handed over only while recording (WantsScene). On by default.
  void SetSceneWanted(bool on) { sceneWanted_ = on; }
  bool WantsScene() const override { return sceneWanted_ || recording_; }
  bool Recording() const { return recording_; }
  // With recording on: what the current (or, after EndFrame, the last) frame submitted.
  const std::vector<DrawItem>& Items() const { return items_; }
  const std::vector<WorldText>& WorldTexts() const { return worldTexts_; }
  const std::vector<OverlayText>& OverlayTexts() const { return overlayTexts_; }
  int ClipDepth() const { return clipDepth_; }
  bool MeshExists(MeshId id) const;

 private:
  std::vector<char> meshAlive_{false};  // index = id
  uint32_t nextTexture_ = 1;
  std::vector<DrawItem> items_;
  std::vector<WorldText> worldTexts_;
  std::vector<OverlayText> overlayTexts_;
  int count_ = 0, lastCount_ = 0;
  int clipDepth_ = 0;
  bool inFrame_ = false;
  bool recording_ = false;
  bool sceneWanted_ = true;
  Mat4 viewProj_{1};
  int width_ = 1, height_ = 1;
};

}  // namespace eng::render
