#pragma once
// Level geometry that stays put (MeshRenderers marked static) drawn merged: the pieces of one
// patch of ground (a square of kCellSize metres) that share a material but for their colour are
// baked into one mesh with vertex colours, so a level of hundreds of walls, tiles and signs costs
// a few dozen draws, and each patch is still culled on its own.
//
// Every frame each member is checked against what its batch was built from: when it moves,
// changes shape or material, turns transparent or outlined, is disabled, hidden or destroyed,
// its batch (and the one it joins) is rebuilt at once, so what is drawn is always what the
// pieces say. A piece that has moved kMovesBeforeDynamic times is drawn on its own from then on,
// so something marked static that keeps moving does not rebuild its batch every frame.
//
// Within a batch the pieces go thinnest first: what lies on a wall or a floor (a band, a tile, a
// poster) is drawn before the surface under it, which then fails the depth test there instead of
// being shaded and covered again.
//
// The faces of a batch that the sun cannot reach (turned well away from it, so that shadow or
// not they get the same light; or unlit) go into a second mesh drawn without looking at the
// shadow map, which saves a software rasteriser most of its work on them. The batches are
// split again when the sun turns by more than kSunTurnDegrees.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace eng {

class MeshRenderer;
class ShapeMeshes;

class StaticBatches {
 public:
  static constexpr float kCellSize = 8;
  static constexpr int kMovesBeforeDynamic = 3;
  static constexpr float kSunTurnDegrees = 2.5f;

  // Forgets the batches (their meshes belong to the renderer that made them); members stay.
  void Reset(render::IRenderer* renderer);
  // A static renderer joins when enabled and leaves when disabled.
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  // Checks the members, rebuilds what changed and submits the batches. Members drawn by a batch
  // are flagged (MeshRenderer::Batched) so they are not submitted on their own. `toSun`: unit
  // vector towards the sun, zero when there are no shadows (no faces are split off then).
  int Submit(render::IRenderer& renderer, ShapeMeshes& shapes, Vec3 toSun);

  size_t Members() const { return members_.size(); }
  size_t Batches() const { return batches_.size(); }
  // Batches built since the start (each rebuild counts).
  int Builds() const { return builds_; }

 private:
  struct Key {
    int cellX, cellZ;
    float emissive[4], roughness;
    bool unlit, castShadows, doubleSided;
    auto operator<=>(const Key&) const = default;
  };
  struct Batch {
    render::MeshId mesh = 0;
    render::MeshId sunless = 0;  // the faces the sun cannot reach
    render::Material material;
    int members = 0;
    bool dirty = true;
  };
  struct Member {
    MeshRenderer* renderer = nullptr;
    Batch* batch = nullptr;  // null: drawn on its own
    Mat4 model{1};           // with the shape's scale
    render::Material material;
    const render::MeshData* mesh = nullptr;
    int moves = 0;
  };
  void Leave(Member& m);
  void Rebuild(render::IRenderer& renderer);

  render::IRenderer* renderer_ = nullptr;
  std::vector<Member> members_;
  std::map<Key, Batch> batches_;
  bool anyDirty_ = false;
  Vec3 builtForSun_{0};
  int builds_ = 0;
};

}  // namespace eng
