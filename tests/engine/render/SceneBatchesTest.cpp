// What the render system submits: static level geometry merged into batches that follow their
// pieces, shared shape meshes, and a null renderer that keeps submissions only when asked.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/render/scene/StaticBatches.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::render;

namespace {

// The null renderer, keeping the meshes it is given so a test can look inside a batch.
class MeshKeepingRenderer : public NullRenderer {
 public:
  std::map<MeshId, MeshData> meshes;
  int created = 0;
  MeshId CreateMesh(const MeshData& d) override {
    const MeshId id = NullRenderer::CreateMesh(d);
    if (id) meshes[id] = d;
    ++created;
    return id;
  }
  void DestroyMesh(MeshId id) override {
    NullRenderer::DestroyMesh(id);
    meshes.erase(id);
  }
};

class SceneBatchesTest : public SessionTest {
 protected:
  void SetUp() override {
    renderer.SetRecording(true);
    RenderSystem::Install(world(), &renderer, [] { return Vec2i(640, 360); });
  }

  void Frame() { world().Step(1.f / 60.f); }

  MeshRenderer* Piece(const char* name, Vec3 pos, Color color, bool isStatic = true, GameObject* parent = nullptr) {
    GameObject* g = world().CreateObject(name, parent);
    g->transform()->SetLocalPosition(pos);
    auto* m = g->AddComponent<MeshRenderer>();
    m->size = Vec3(0.5f);
    m->color = color;
    m->isStatic = isStatic;
    return m;
  }

  std::vector<DrawItem> Submitted(bool statics) const {
    std::vector<DrawItem> out;
    for (const DrawItem& d : renderer.Items())
      if (d.isStatic == statics) out.push_back(d);
    return out;
  }

  // The batch vertices of `color` (their centre and how many), over every batch drawn.
  struct Part {
    Vec3 center{0};
    size_t vertices = 0;
  };
  Part BatchedPart(Color color) const {
    Part p;
    for (const DrawItem& d : Submitted(true)) {
      const MeshData& m = renderer.meshes.at(d.mesh);
      for (size_t i = 0; i < m.vertices.size(); ++i) {
        if (!(m.colors.at(i) == color)) continue;
        p.center += m.vertices[i].pos;
        ++p.vertices;
      }
    }
    if (p.vertices) p.center /= float(p.vertices);
    return p;
  }

  MeshKeepingRenderer renderer;
};

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

TEST_F(SceneBatchesTest, StaticPiecesOfAPatchAndMaterialShareOneDrawWithTheirColours) {
  Piece("A", {0, 0, 0}, kRed);
  Piece("B", {1, 0, 1}, kBlue);
  auto* glossy = Piece("C", {2, 0, 2}, kGreen);
  glossy->roughness = 0.2f;  // another material: another batch
  Piece("Far", {3 * StaticBatches::kCellSize, 0, 0}, kRed);  // another patch
  Piece("Moving", {0, 1, 0}, kGreen, false);
  Frame();
  EXPECT_EQ(RenderSystem::Statics().Batches(), 3u);
  ASSERT_EQ(Submitted(false).size(), 1u);
  EXPECT_EQ(Submitted(false)[0].material.color, kGreen);
  for (const DrawItem& d : Submitted(true)) EXPECT_EQ(d.material.color, (Color{1, 1, 1, 1}));
  const Part red = BatchedPart(kRed), blue = BatchedPart(kBlue);
  EXPECT_EQ(red.vertices, 48u);  // two boxes of 24
  EXPECT_NEAR(glm::distance(blue.center, Vec3(1, 0, 1)), 0, 1e-4f);
  // Nothing changed: the batches are not built again.
  const int builds = RenderSystem::Statics().Builds();
  Frame();
  EXPECT_EQ(RenderSystem::Statics().Builds(), builds);
}

// What lies on a surface is merged ahead of it, whatever order the pieces came in: a tile on a
// slab, a layer of paint on a wall longer than the tile is (the thinner goes first).
TEST_F(SceneBatchesTest, APieceLyingOnAnotherIsMergedAheadOfIt) {
  const Color kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};
  auto sized = [](MeshRenderer* m, Vec3 size) {
    m->size = size;
    return m;
  };
  sized(Piece("Slab", {0, -0.1f, 0}, kRed), {2, 0.2f, 2});
  sized(Piece("Tile", {0, 0.005f, 0}, kBlue), {0.5f, 0.01f, 0.5f});
  sized(Piece("Wall", {1, 1, 0}, kGreen), {0.3f, 2, 4});
  sized(Piece("Paint", {0.845f, 1, 0}, kWhite), {0.01f, 2, 4.2f});  // longer than the wall, yet thinner
  sized(Piece("Rail", {0.84f, 1, 0}, kGrey), {0.02f, 0.05f, 3.8f});
  Frame();
  // One batch, in two meshes (the faces the sun reaches and the rest): in each, the pieces'
  // faces come in the same order.
  const std::vector<DrawItem> meshes = Submitted(true);
  ASSERT_FALSE(meshes.empty());
  const size_t none = std::numeric_limits<size_t>::max();
  auto before = [&](Color first, Color then) {
    int checked = 0;
    for (const DrawItem& d : meshes) {
      const MeshData& m = renderer.meshes.at(d.mesh);
      size_t a = none, b = none;
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Color c = m.colors.at(m.indices[t]);
        if (c == first && a == none) a = t;
        if (c == then && b == none) b = t;
      }
      if (a == none || b == none) continue;
      ++checked;
      if (a > b) return false;
    }
    return checked > 0;
  };
  EXPECT_TRUE(before(kBlue, kRed)) << "the tile before the slab";
  EXPECT_TRUE(before(kWhite, kGreen)) << "the paint before the wall";
  EXPECT_TRUE(before(kGrey, kGreen)) << "the rail before the wall";
}

// Each change to a static piece and where its vertices are drawn afterwards.
TEST_F(SceneBatchesTest, ABatchFollowsItsPiecesWhenTheyChange) {
  struct Case {
    const char* what;
    std::function<void(MeshRenderer*)> change;
    bool batched;   // still drawn by a batch
    Vec3 expected;  // where its vertices are then (batched or not)
  };
  const std::vector<Case> cases = {
      {"moved", [](MeshRenderer* m) { m->transform()->SetLocalPosition({1, 2, 3}); }, true, {1, 2, 3}},
      {"recoloured", [](MeshRenderer* m) { m->color = kGreen; }, true, {0.5f, 0, 0}},
      {"resized", [](MeshRenderer* m) { m->size = Vec3(2); }, true, {0.5f, 0, 0}},
      {"outlined", [](MeshRenderer* m) { m->outline = true; }, false, {0.5f, 0, 0}},
      {"made transparent", [](MeshRenderer* m) { m->color.a = 0.5f; }, false, {0.5f, 0, 0}},
      {"disabled", [](MeshRenderer* m) { m->SetEnabled(false); }, false, {}},
      {"hidden", [](MeshRenderer* m) { m->gameObject()->SetActive(false); }, false, {}},
      {"no longer static", [](MeshRenderer* m) { m->isStatic = false; }, false, {0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer* piece = Piece("Piece", {0.5f, 0, 0}, kBlue);
    Piece("Neighbour", {1.5f, 0, 0}, kRed);
    Frame();
    ASSERT_TRUE(piece->Batched());
    c.change(piece);
    Frame();
    EXPECT_EQ(piece->Batched(), c.batched);
    const Part mine = BatchedPart(piece->color);
    EXPECT_EQ(mine.vertices > 0, c.batched);
    if (c.batched) {
      EXPECT_NEAR(glm::distance(mine.center, c.expected), 0, 1e-3f);
    }
    const bool drawnAlone = !Submitted(false).empty();
    EXPECT_EQ(drawnAlone, !c.batched && piece->IsActiveAndEnabled());
    if (drawnAlone) {
      EXPECT_NEAR(glm::distance(Vec3(Submitted(false)[0].model[3]), c.expected), 0, 1e-4f);
    }
    // The neighbour is drawn all the same.
    EXPECT_EQ(BatchedPart(kRed).vertices, 24u);
    for (GameObject* g : {piece->gameObject(), world().Find("Neighbour")}) world().DestroyImmediate(g);
    Frame();
  }
}

TEST_F(SceneBatchesTest, ADestroyedPieceLeavesItsBatchAndAnEmptyBatchGoes) {
  MeshRenderer* a = Piece("A", {0, 0, 0}, kRed);
  Piece("B", {0, 0, 1}, kBlue);
  Frame();
  ASSERT_EQ(RenderSystem::Statics().Batches(), 1u);
  world().Destroy(a->gameObject());
  Frame();
  Frame();
  EXPECT_EQ(BatchedPart(kRed).vertices, 0u);
  EXPECT_EQ(BatchedPart(kBlue).vertices, 24u);
  world().Destroy(world().Find("B"));
  Frame();
  Frame();
  EXPECT_TRUE(Submitted(true).empty());
  EXPECT_EQ(RenderSystem::Statics().Batches(), 0u);
  EXPECT_TRUE(renderer.meshes.size() == RenderSystem::Shapes().Count()) << "batch meshes are given back";
}

TEST_F(SceneBatchesTest, AStaticPieceThatKeepsMovingIsDrawnOnItsOwn) {
  MeshRenderer* door = Piece("Door", {0, 0, 0}, kRed);
  Piece("Wall", {1, 0, 0}, kBlue);
  Frame();
  for (int i = 1; i <= StaticBatches::kMovesBeforeDynamic + 3; ++i) {
    door->transform()->SetLocalPosition({0, 0, 0.1f * float(i)});
    Frame();
  }
  const int builds = RenderSystem::Statics().Builds();
  EXPECT_FALSE(door->Batched());
  for (int i = 0; i < 3; ++i) {
    door->transform()->SetLocalPosition({0, 0, -0.1f * float(i)});
    Frame();
  }
  EXPECT_EQ(RenderSystem::Statics().Builds(), builds) << "its moves no longer rebuild the wall's batch";
  ASSERT_EQ(Submitted(false).size(), 1u);
  EXPECT_NEAR(Vec3(Submitted(false)[0].model[3]).z, -0.2f, 1e-5f);
}

TEST_F(SceneBatchesTest, ShapesThatStretchShareOneMeshAndTheOthersAreMadeToMeasure) {
  struct Shape {
    const char* shape;
    Vec3 a, b;
    bool shared;
  };
  const Shape shapes[] = {
      {"box", {1, 2, 3}, {0.1f, 0.1f, 5}, true},      {"sphere", {0.2f, 0, 0}, {3, 0, 0}, true},
      {"cylinder", {0.1f, 1, 0}, {2, 0.3f, 0}, true}, {"roundedBox", {1, 1, 1}, {2, 1, 1}, false},
      {"capsule", {0.2f, 1, 0}, {0.2f, 2, 0}, false},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.shape);
    MeshRenderer* a = Piece("A", {0, 0, 0}, kRed, false);
    MeshRenderer* b = Piece("B", {0, 0, 2}, kRed, false);
    a->shape = b->shape = s.shape;
    a->size = s.a;
    b->size = s.b;
    Frame();
    const auto items = Submitted(false);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mesh == items[1].mesh, s.shared);
    // Either way the mesh as drawn has the renderer's size.
    for (const DrawItem& d : items) {
      const Bounds box = ComputeBounds(renderer.meshes.at(d.mesh));
      const Vec3 drawn = Vec3(glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                              glm::length(Vec3(d.model[2]))) * box.Size();
      const Vec3 want = d.model[3].z > 1 ? s.b : s.a;
      EXPECT_NEAR(drawn.x, want.x, 1e-3f);
      EXPECT_NEAR(drawn.y, std::string(s.shape) == "sphere" ? want.x : want.y, 1e-3f);
    }
    world().DestroyImmediate(a->gameObject());
    world().DestroyImmediate(b->gameObject());
  }
}

// The faces a batch's sun cannot reach come as a mesh of their own, drawn without the shadow map;
// when the sun turns, the batches are split again.
TEST_F(SceneBatchesTest, FacesTheSunCannotReachAreDrawnWithoutShadows) {
  GameObject* sun = world().CreateObject("Sun");
  sun->AddComponent<Light>();
  sun->transform()->SetLocalRotation(math::LookRotation(Vec3(0, -1, 0.001f)));  // straight down
  Piece("Crate", {0, 0, 0}, kRed);
  auto* sign = Piece("Sign", {2, 0, 0}, kBlue);
  sign->unlit = true;
  auto normals = [&](bool receives, Color color) {
    std::vector<Vec3> out;
    for (const DrawItem& d : Submitted(true)) {
      if (d.material.receiveShadows != receives) continue;
      const MeshData& m = renderer.meshes.at(d.mesh);
      for (size_t i = 0; i < m.vertices.size(); ++i)
        if (m.colors[i] == color) out.push_back(m.vertices[i].normal);
    }
    return out;
  };
  Frame();
  // Sun from above: only the crate's underside is out of its reach; the sides take wrapped light.
  auto dark = normals(false, kRed);
  ASSERT_EQ(dark.size(), 4u);
  for (const Vec3& n : dark) EXPECT_NEAR(n.y, -1, 1e-4f);
  EXPECT_EQ(normals(true, kRed).size(), 20u);
  EXPECT_EQ(normals(false, kBlue).size(), 24u) << "unlit faces never need the shadow map";
  // The sun goes round to the horizon in +X: now the -X side is out of its reach, the underside
  // and the top only graze.
  sun->transform()->SetLocalRotation(math::LookRotation(Vec3(-1, -0.001f, 0)));
  Frame();
  dark = normals(false, kRed);
  ASSERT_EQ(dark.size(), 4u);
  for (const Vec3& n : dark) EXPECT_NEAR(n.x, -1, 1e-4f);
  // Without shadows nothing is split off.
  sun->GetComponent<Light>()->shadows = false;
  Frame();
  EXPECT_TRUE(normals(false, kRed).empty());
  EXPECT_EQ(normals(true, kRed).size(), 24u);
}

TEST_F(SceneBatchesTest, ASteadyFrameAllocatesNothing) {
  renderer.SetRecording(false);
  for (int i = 0; i < 20; ++i) Piece("Wall", {float(i), 0, 0}, i % 2 ? kRed : kBlue);
  MeshRenderer* walker = Piece("Walker", {0, 1, 0}, kGreen, false);
  walker->shape = "capsule";
  auto* sign = world().CreateObject("Sign")->AddComponent<TextMesh>();
  sign->text = "Open all day";
  for (int i = 0; i < 3; ++i) Frame();
  alloc_count::Scope scope;
  for (int i = 0; i < 10; ++i) {
    walker->transform()->SetLocalPosition({0.1f * float(i), 1, 0});
    Frame();
  }
  EXPECT_EQ(scope.Taken().allocations, 0u);
}

TEST(NullRendererTest, KeepsSubmissionsOnlyWhenAsked) {
  NullRenderer r;
  const MeshId mesh = r.CreateMesh(prim::Box(Vec3(1)));
  auto frame = [&] {
    r.BeginFrame(100, 100, render::Camera{}, Lighting{});
    DrawItem d;
    d.mesh = mesh;
    r.Submit(d);
    r.SubmitWorldText("price", Mat4(1), 0.1f, Color{});
    r.DrawText("hello", {0, 0}, 12, Color{});
    r.EndFrame();
  };
  frame();
  EXPECT_EQ(r.LastFrameDrawCalls(), 3);
  EXPECT_TRUE(r.Items().empty());
  EXPECT_TRUE(r.WorldTexts().empty());
  EXPECT_TRUE(r.OverlayTexts().empty());
  r.SetRecording(true);
  frame();
  EXPECT_EQ(r.LastFrameDrawCalls(), 3);
  ASSERT_EQ(r.Items().size(), 1u);
  EXPECT_EQ(r.Items()[0].mesh, mesh);
  ASSERT_EQ(r.WorldTexts().size(), 1u);
  EXPECT_EQ(r.WorldTexts()[0].text, "price");
  ASSERT_EQ(r.OverlayTexts().size(), 1u);
  EXPECT_EQ(r.OverlayTexts()[0].text, "hello");
}

}  // namespace

// A renderer that wants no scene (the headless app's, not recording) is handed none of it: no
// batches, no pieces, no world texts, while its frames still begin and end. Recording, it is
// handed the whole scene again.
TEST_F(SceneBatchesTest, ARendererThatWantsNoSceneIsHandedNoneOfIt) {
  renderer.SetRecording(false);
  renderer.SetSceneWanted(false);
  Piece("Wall", {0, 0, 0}, kRed);
  Piece("Walker", {1, 0, 0}, kGreen, false);
  world().CreateObject("Sign")->AddComponent<TextMesh>()->text = "Open all day";
  Frame();
  EXPECT_EQ(renderer.LastFrameDrawCalls(), 0);
  EXPECT_EQ(RenderSystem::LastSubmitted(), 0);
  renderer.SetRecording(true);
  Frame();
  EXPECT_FALSE(Submitted(true).empty());
  EXPECT_EQ(Submitted(false).size(), 1u);
  EXPECT_EQ(renderer.WorldTexts().size(), 1u);
}

TEST(NullRendererTest, TheHeadlessOneWantsNoSceneUnlessRecording) {
  std::unique_ptr<IRenderer> headless = CreateNullRenderer();
  EXPECT_FALSE(headless->WantsScene());
  static_cast<NullRenderer&>(*headless).SetRecording(true);
  EXPECT_TRUE(headless->WantsScene());
  EXPECT_TRUE(NullRenderer().WantsScene());
}
