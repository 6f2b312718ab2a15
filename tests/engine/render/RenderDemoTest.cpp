// Looking at the renderer by eye, and timing it. Disabled by default; run with
//   test_engine_render --gtest_also_run_disabled_tests --gtest_filter='RenderDemo.*'
// RENDER_DEMO_OUT=dir chooses where the pictures go (default /tmp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "GLTestContext.h"
#include "engine/render/Renderer.h"

using namespace eng;
using namespace eng::render;

namespace {

// Only an unset variable falls back to /tmp. The directory is not created here.
std::string OutPath(const char* name) {
  const char* dir = std::getenv("RENDER_DEMO_OUT");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

struct Scene {
  MeshId floor, box, rounded, sphere, cyl, cone, capsule, torus, shelf, plank, smallBox;
};

// The ids come from this renderer's CreateMesh, so the Scene is to be used with the same renderer.
Scene BuildMeshes(IRenderer& r) {
  Scene s;
  s.floor = r.CreateMesh(prim::Plane({40, 40}));
  s.box = r.CreateMesh(prim::Box({1, 1, 1}));
  s.rounded = r.CreateMesh(prim::RoundedBox({1, 1, 1}, 0.12f));
  s.sphere = r.CreateMesh(prim::Sphere(0.5f, 12, 20));
  s.cyl = r.CreateMesh(prim::Cylinder(0.35f, 1.0f));
  s.cone = r.CreateMesh(prim::Cone(0.4f, 0.9f));
  s.capsule = r.CreateMesh(prim::Capsule(0.25f, 1.2f));
  s.torus = r.CreateMesh(prim::Torus(0.35f, 0.12f, 24, 10));
  // Six boxes merged into one mesh, so a shelf costs one item. The sides, 0.06 wide at x = ±0.77,
  // end flush with the 1.6 wide boards at ±0.8. The back panel ends at z = 0.235 + 0.015 = 0.25,
  // the boards' rear edge, which leaves the -Z side open.
  MeshData shelf = Merge({
      {prim::Box({1.6f, 0.06f, 0.5f}), glm::translate(Mat4(1), Vec3(0, 0.05f, 0))},
      {prim::Box({1.6f, 0.06f, 0.5f}), glm::translate(Mat4(1), Vec3(0, 0.7f, 0))},
      {prim::Box({1.6f, 0.06f, 0.5f}), glm::translate(Mat4(1), Vec3(0, 1.35f, 0))},
      {prim::Box({0.06f, 1.4f, 0.5f}), glm::translate(Mat4(1), Vec3(-0.77f, 0.7f, 0))},
      {prim::Box({0.06f, 1.4f, 0.5f}), glm::translate(Mat4(1), Vec3(0.77f, 0.7f, 0))},
      {prim::Box({1.6f, 1.4f, 0.03f}), glm::translate(Mat4(1), Vec3(0, 0.7f, 0.235f))},
  });
  s.shelf = r.CreateMesh(shelf);
  s.plank = r.CreateMesh(prim::RoundedBox({0.3f, 0.3f, 0.3f}, 0.05f, 2));
  s.smallBox = r.CreateMesh(prim::RoundedBox({0.22f, 0.3f, 0.18f}, 0.03f, 2));
  return s;
}

// Applied to a vertex from right to left: scale, then yaw, then translation. The scale therefore
// follows the mesh's own axes and does not affect p.
Mat4 At(Vec3 p, float yawDeg = 0, Vec3 scale = Vec3(1)) {
  return glm::scale(glm::translate(Mat4(1), p) * glm::mat4_cast(math::Euler(0, yawDeg, 0)), scale);
}

// Fields not set here keep their DrawItem defaults; callers switch on outline, transparency or
// glow afterwards.
DrawItem Item(MeshId m, const Mat4& model, Color c, float rough = 0.8f) {
  DrawItem d;
  d.mesh = m;
  d.model = model;
  d.material.color = c;
  d.material.roughness = rough;
  return d;
}

// Call between BeginFrame and EndFrame, as the shot lambda does.
void SubmitShowcase(IRenderer& r, const Scene& s) {
  r.Submit(Item(s.floor, Mat4(1), Color::Hex(0xE8DCC8)));
  r.Submit(Item(s.rounded, At({-1.6f, 0.5f, 1.0f}, 20), Color::Hex(0xF26B5B), 0.5f));
  r.Submit(Item(s.sphere, At({-0.3f, 0.5f, 0.2f}), Color::Hex(0x4FA3F7), 0.3f));
  DrawItem cyl = Item(s.cyl, At({0.9f, 0.5f, 0.6f}), Color::Hex(0xFFD25A));
  cyl.outline = true;
  r.Submit(cyl);
  r.Submit(Item(s.cone, At({2.0f, 0.45f, 0.0f}), Color::Hex(0x6CCB77)));
  r.Submit(Item(s.capsule, At({0.3f, 0.6f, 2.2f}), Color::Hex(0xB38CF0)));
  r.Submit(Item(s.torus, At({-0.9f, 0.12f, -0.9f}), Color::Hex(0xFF9F43), 0.4f));
  r.Submit(Item(s.shelf, At({0.2f, 0, 3.6f}), Color::Hex(0xC89F73)));
  const Color goods[] = {Color::Hex(0xF7F7F7), Color::Hex(0x7FD3F7), Color::Hex(0xF7A8C8), Color::Hex(0xB8F28C)};
  // Goods stand on the two lower boards. The bottom board's top is at 0.05 + 0.03 = 0.08, and half
  // a box adds 0.15, giving y = 0.23; the next board is 0.65 higher, giving 0.88. Adding row to
  // the colour index shifts the second row by one, so stacked boxes differ in colour.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i)
      r.Submit(Item(s.smallBox, At({0.2f - 0.6f + i * 0.3f, 0.08f + 0.15f + row * 0.65f, 3.5f}),
                    goods[(i + row) % 4]));
  // The unit box is scaled to 1.2 high, so a centre at y = 0.6 puts its base on the floor.
  DrawItem glass = Item(s.box, At({1.9f, 0.6f, 1.8f}, 0, {0.6f, 1.2f, 0.6f}), Color(0.6f, 0.85f, 1.0f, 0.35f), 0.1f);
  glass.material.transparent = true;
  r.Submit(glass);
  DrawItem glow = Item(s.plank, At({-2.2f, 0.15f, 2.4f}, 30), Color::Hex(0x222222));
  glow.material.emissive = Color(1.0f, 0.4f, 0.8f, 1.0f);
  r.Submit(glow);
  r.SubmitWorldText("Fresh & Clean!", At({0.2f, 1.75f, 3.3f}), 0.22f, Color::Hex(0x1F3B73));
  r.SubmitWorldText("$4.99", At({0.9f, 1.15f, 0.6f}), 0.16f, Color::Hex(0xFFFFFF));
}

// Sizes are in pixels. The dial is placed from w and the clipped button from w and h, so they
// follow the window size.
void DrawOverlay(IRenderer& r, int w, int h) {
  r.DrawRect({20, 20, 330, 112}, Color(1, 1, 1, 0.88f), 16);
  r.DrawText("Flush & Fresh Store", {38, 32}, 28, Color::Hex(0x20324F));
  r.DrawText("Money: $1,250.75  Crédit: 30 €  ✓ Done", {38, 70}, 17, Color::Hex(0x3C5A80));
  r.DrawText("small 12px text: The quick brown fox jumps.", {38, 98}, 12, Color::Hex(0x3C5A80));
  r.DrawRadial({w - 70.f, 70.f}, 44, 32, 0.68f, Color::Hex(0x4CC38A));
  r.DrawRadial({w - 70.f, 70.f}, 30, 0, 1.0f, Color(1, 1, 1, 0.85f));
  r.DrawText("68%", {w - 70.f, 58.f}, 22, Color::Hex(0x2A7D57), TextAlign::Center);
  // The clip lies 10 pixels inside the button rectangle on each side, so the button's edges and
  // any text running past the clip should be cut off. It has to be popped before the wrapped text
  // below, which lies outside it.
  r.PushClip({float(w) / 2 - 150, float(h) - 90, 300, 40});
  r.DrawRect({float(w) / 2 - 160, float(h) - 100, 320, 60}, Color::Hex(0xFFB347), 20);
  r.DrawText("Clipped button text that is long", {float(w) / 2 - 140, float(h) - 82}, 24, Color::Hex(0x5A3300));
  r.PopClip();
  r.DrawText("Centered wrapped text in a box of 260 px, with several words to wrap.", {20, 150}, 16,
             Color::Hex(0xFFFFFF), TextAlign::Center, 260);
}

TEST(RenderDemo, DISABLED_Showcase) {
  // Declared before the renderer, so it is destroyed after it and the context still exists while
  // the renderer is torn down.
  render_test::GLTestContext ctx;
  ASSERT_TRUE(ctx.Create(1280, 720)) << ctx.Error();
  auto r = CreateGLRenderer();
  ASSERT_TRUE(r);
  const Scene s = BuildMeshes(*r);
  Camera cam;
  cam.position = {-1.0f, 2.3f, -3.6f};
  // LookRotation is given a direction, hence target minus position. It has to be recomputed
  // whenever the camera moves.
  cam.rotation = math::LookRotation(Vec3(0.3f, 0.9f, 1.4f) - cam.position);
  Lighting light;
  light.shadowRadius = 12;
  // Captures by reference, so changes to cam between calls show in the next picture. A failed
  // ASSERT leaves only this lambda, and the second shot still runs.
  auto shot = [&](const char* name, bool overlay) {
    r->BeginFrame(ctx.Width(), ctx.Height(), cam, light);
    SubmitShowcase(*r, s);
    if (overlay) DrawOverlay(*r, ctx.Width(), ctx.Height());
    r->EndFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Pixels are read before Swap, because OpenGL leaves the back buffer undefined after a swap.
    ASSERT_TRUE(r->ReadPixels(px, w, h));
    ASSERT_TRUE(SavePng(OutPath(name), w, h, px));
    std::printf("draw calls: %d -> %s\n", r->LastFrameDrawCalls(), OutPath(name).c_str());
    ctx.Swap();
  };
  shot("render_showcase.png", true);
  // From the other side, sun behind the camera, closer.
  cam.position = {4.2f, 2.2f, 4.6f};
  cam.rotation = math::LookRotation(Vec3(0.2f, 0.6f, 1.2f) - cam.position);
  shot("render_showcase_b.png", false);
}

// About 330 objects spread over a shop floor at 1280x720, a dozen of them walking about (so the
// shadow map changes every frame): prints the best mean frame time of a few runs. For numbers
// that mean something, pin llvmpipe to the machine's budget, e.g.
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x720x24" test_engine_render ...
TEST(RenderDemo, DISABLED_Timing330) {
  render_test::GLTestContext ctx;
  ASSERT_TRUE(ctx.Create(1280, 720, true)) << ctx.Error();
  auto r = CreateGLRenderer();
  ASSERT_TRUE(r);
  const Scene s = BuildMeshes(*r);
  Camera cam;
  cam.position = {0, 1.7f, -9};
  cam.rotation = math::LookRotation(Vec3(0, -0.25f, 1));
  Lighting light;
  light.shadowRadius = 16;
  std::vector<DrawItem> items;
  items.push_back(Item(s.floor, Mat4(1), Color::Hex(0xE8DCC8)));
  // Centres are 2.9 apart and panels 2.9 wide, so the eight meet edge to edge from x = -11.6 to
  // 11.6.
  for (int i = 0; i < 8; ++i)  // back wall
    items.push_back(Item(s.box, At({-10.15f + i * 2.9f, 1.5f, 10}, 0, {2.9f, 3, 0.2f}), Color::Hex(0xF4EFE6)));
  for (int sx = 0; sx < 4; ++sx) {
    for (int sz = 0; sz < 4; ++sz) {
      const Vec3 base(-6.f + sx * 4.f, 0, -2.f + sz * 3.f);
      items.push_back(Item(s.shelf, At(base), Color::Hex(0xC89F73)));
      // Three rows of six: k % 6 is the column and k / 6, an integer division, the row. For k = 17
      // that is column 5, row 2, so x = 0.6 and y = 0.25 + 2 * 0.455 = 1.16 from the shelf's base.
      for (int k = 0; k < 18; ++k)
        items.push_back(Item(k % 2 ? s.smallBox : s.plank,
                             At(base + Vec3(-0.6f + (k % 6) * 0.24f, 0.25f + (k / 6) * 0.65f * 0.7f, -0.05f),
                                0, Vec3(0.7f)),
                             Color::Hex(k % 3 ? 0x7FD3F7 : 0xF7A8C8)));
    }
  }
  // 1 floor, 8 wall panels and 16 * 19 shelf items make this 313. The walkers must stay last,
  // since each frame rewrites the model of every item from here to the end.
  const size_t firstWalker = items.size();
  for (int i = 0; i < 12; ++i) items.push_back(Item(s.capsule, At({-5.f + i, 0.6f, -5}), Color::Hex(0xB38CF0)));
  // Index 20 is k = 10 on the first shelf: floor at 0, walls at 1 to 8, shelf at 9, goods from 10.
  items[20].outline = true;
  std::printf("items: %zu\n", items.size());
  int frameNo = 0;
  auto frame = [&] {
    ++frameNo;
    // Each walker swings 1.5 either side of z = -5, out of phase with its neighbours. At 0.05
    // radians a frame, a full swing takes about 126 frames.
    for (size_t i = firstWalker; i < items.size(); ++i)
      items[i].model = At({-5.f + float(i - firstWalker), 0.6f, -5 + std::sin(frameNo * 0.05f + float(i)) * 1.5f});
    r->BeginFrame(ctx.Width(), ctx.Height(), cam, light);
    for (const DrawItem& it : items) r->Submit(it);
    for (int i = 0; i < 16; ++i)
      r->SubmitWorldText("$2.49", At({-6.f + (i % 4) * 4.f, 1.6f, -2.4f + (i / 4) * 3.f}), 0.15f, Color(1, 1, 1));
    DrawOverlay(*r, ctx.Width(), ctx.Height());
    r->EndFrame();
  };
  // This frame and its picture come before the clocks start, so first-use work stays out of the
  // timings.
  frame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  r->ReadPixels(px, w, h);
  SavePng(OutPath("render_330.png"), w, h, px);
  ctx.Swap();
  // The frame lambda holds light by reference, so the switch takes effect at its next call. One
  // untimed frame follows each switch before measuring.
  for (int shadows = 1; shadows >= 0; --shadows) {
    light.shadows = shadows != 0;
    frame();
    ctx.Swap();
    // Wall time is what a player sees; CPU time over all threads is steadier on a busy machine.
    double best = 1e9, bestCpu = 1e9;
    // The lowest of three 20-frame means is kept, as interference from other work mostly adds
    // time.
    for (int run = 0; run < 3; ++run) {
      const int frames = 20;
      const auto t0 = std::chrono::steady_clock::now();
      const std::clock_t c0 = std::clock();
      for (int i = 0; i < frames; ++i) {
        frame();
        ctx.Swap();
      }
      // The clocks are read after this, so queued rendering is counted, along with the readback
      // itself, spread over the 20 frames.
      std::vector<uint8_t> sync;
      r->ReadPixels(sync, w, h);  // wait for the GPU (llvmpipe) to finish
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames);
      // On Linux std::clock adds up all threads of the process, so with several llvmpipe threads
      // this can exceed the wall time.
      bestCpu = std::min(bestCpu, double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC / frames);
    }
    // Frame rate comes from the best wall time: 12.5 ms would print as 80 fps. The draw calls are
    // those of the last frame alone.
    std::printf("shadows %s: %.2f ms/frame (%.0f fps), cpu %.2f ms/frame, %d draw calls\n", shadows ? "on" : "off",
                best, 1000 / best, bestCpu, r->LastFrameDrawCalls());
  }
}

}  // namespace
