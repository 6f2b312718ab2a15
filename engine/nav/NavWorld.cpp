/*
 * Builds a tiled navigation mesh from triangles with Recast, cuts obstacles and gates into it
 * through Detour's tile cache, and answers queries about nearest points, rays, paths and random
 * points. Build checks the input, rasterizes the tiles on a few threads, stores their layers in
 * the tile cache and makes mesh tiles from them. Later obstacle changes are queued and take hold
 * in FlushTileCache, which sets the gate flags again because rebuilt tiles come back open.
 * Obstacles and gates sit in slot arrays, are named by ids with a generation, and outlast a
 * rebuild of the mesh.
 */
#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <atomic>

#include "DetourCommon.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavInternal.h"

namespace eng::nav {

namespace {

// Sizes the tile cache for the average tile; a single tile may store up to kMaxLayersPerTile
// layers as long as the total fits.
constexpr int kExpectedLayersPerTile = 4;
constexpr int kMaxLayersPerTile = 32;
// Nodes a path search may use; Detour returns its best partial path when they run out.
constexpr int kQueryNodes = 4096;
constexpr int kMaxBuildThreads = 4;
// Tile cache requests are processed in batches; a batch touching more than 64 tiles would
// drop tiles, so changes are applied early once this many are queued (8 tiles each at most).
constexpr int kMaxQueuedRequests = 8;
// Path ends are looked for up to 2 m sideways and 3 m up or down.
const Vec3 kPathSnapExtents{2.f, 3.f, 2.f};

// Text beyond 511 characters is cut.
std::string Fmt(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Frees a Recast object when it goes out of scope, so a build step can return early without a
// leak. Copying is forbidden because two owners would free the same object twice.
template <class T, void (*Free)(T*)>
struct RcPtr {
  T* p = nullptr;
  explicit RcPtr(T* v) : p(v) {}
  ~RcPtr() {
    if (p) Free(p);
  }
  RcPtr(const RcPtr&) = delete;
  RcPtr& operator=(const RcPtr&) = delete;
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
  explicit operator bool() const { return p != nullptr; }
};
using HeightfieldPtr = RcPtr<rcHeightfield, rcFreeHeightField>;
using CompactPtr = RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield>;
using LayerSetPtr = RcPtr<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet>;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Spreads the highest set bit of v - 1 over the bits below it and adds one: 5 becomes 4, then 7,
// then 8, while 8 stays 8. An input of 0 wraps round and gives 0.
unsigned NextPow2(unsigned v) {
  v--;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}
// The base-2 logarithm rounded down: 512 gives 9, and 0 gives 0.
unsigned Ilog2(unsigned v) {
  unsigned r = 0;
  while (v >>= 1) ++r;
  return r;
}

// Corners of a box's footprint, turned by yaw (+Z towards +X).
void FootprintCorners(const BuildBox& b, float out[12], float y) {
  float s = std::sin(b.yawDeg * math::kDeg2Rad), c = std::cos(b.yawDeg * math::kDeg2Rad);
  // The corners go round the outline in order, as a convex polygon needs; a crossed order would
  // mark the wrong cells.
  const float lx[4] = {-1, 1, 1, -1}, lz[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    float x = lx[i] * b.halfExtents.x, z = lz[i] * b.halfExtents.z;
    // local +X maps to (c, -s), local +Z to (s, c)
    out[i * 3 + 0] = b.center.x + x * c + z * s;
    out[i * 3 + 1] = y;
    out[i * 3 + 2] = b.center.z - x * s + z * c;
  }
}

// 0.99999994 is the largest float below 1, so a draw of exactly 1 is pulled just inside the range.
float FrandFromGame() {
  // Detour wants [0, 1).
  return std::min(Random::Value(), 0.99999994f);
}

// Logs the first fault and refuses the input. The range tests are written so that NaN fails: !(x
// >= 16 && x <= 200) is true for NaN, whereas x < 16 || x > 200 would let it through.
bool ValidateInput(const BuildInput& in) {
  auto fail = [](const std::string& why) {
    Log::Error("Navigation build: " + why);
    return false;
  };
  if (in.vertices.empty() || in.triangles.empty()) return fail("no geometry");
  // The build reads whole triples and looks vertices up without a check of its own, so both the
  // count and each index are tested here.
  if (in.triangles.size() % 3 != 0) return fail("triangle index count is not a multiple of 3");
  for (int t : in.triangles)
    if (t < 0 || size_t(t) >= in.vertices.size()) return fail(Fmt("triangle index %d out of range", t));
  for (const Vec3& v : in.vertices)
    if (!Finite(v)) return fail("vertex is not a finite number");
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  if (!positive(in.cellSize) || !positive(in.cellHeight)) return fail("cell size must be positive");
  if (!positive(in.agentRadius) || !positive(in.agentHeight) || !(in.agentMaxClimb >= 0))
    return fail("agent radius, height and climb must be positive");
  if (!(in.agentMaxSlopeDeg > 0 && in.agentMaxSlopeDeg < 90)) return fail("slope must be in (0, 90) degrees");
  if (!(in.tileSize >= 16 && in.tileSize <= 200)) return fail(Fmt("tile size %g out of 16..200", double(in.tileSize)));
  // Detour's obstacle references keep the index in 16 bits.
  if (in.maxObstacles < 1 || in.maxObstacles > 65535) return fail("maxObstacles out of 1..65535");
  for (const BuildBox& b : in.blockers)
    if (!Finite(b.center) || !Finite(b.halfExtents) || !std::isfinite(b.yawDeg)) return fail("blocker is not finite");
  for (const BuildBox& b : in.gateAreas)
    if (!Finite(b.center) || !Finite(b.halfExtents) || !std::isfinite(b.yawDeg)) return fail("gate area is not finite");
  for (const BuildHull& h : in.hullBlockers) {
    if (!std::isfinite(h.minY) || !std::isfinite(h.maxY)) return fail("blocker is not finite");
    for (const Vec2& p : h.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("blocker is not finite");
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tile cache plumbing

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
  // Layers are stored as plain copies, so the stored size equals the input size and a rebuild has
  // nothing to unpack. A destination that is too small is refused before anything is written.
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, size_t(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, size_t(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

// The tile cache calls this for every tile it builds, so a rebuilt tile has all its polygons open
// until ApplyGateFlags runs. Areas other than the plain walkable one, such as kAreaGate, pass
// through unchanged, and that is how gate polygons are found later.
void AreaMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kAreaGround;
    polyFlags[i] = kFlagWalk;
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers

void AddBoxGeometry(BuildInput& in, const BuildBox& b) {
  float s = std::sin(b.yawDeg * math::kDeg2Rad), c = std::cos(b.yawDeg * math::kDeg2Rad);
  Vec3 corners[8];
  // Bits 0, 1 and 2 of i choose the +x, +y and +z side, which is the corner order the face table
  // in AddHexahedronGeometry expects: corner 5 is +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    float x = (i & 1 ? 1.f : -1.f) * b.halfExtents.x;
    float y = (i & 2 ? 1.f : -1.f) * b.halfExtents.y;
    float z = (i & 4 ? 1.f : -1.f) * b.halfExtents.z;
    corners[i] = {b.center.x + x * c + z * s, b.center.y + y, b.center.z - x * s + z * c};
  }
  AddHexahedronGeometry(in, corners);
}

void AddHexahedronGeometry(BuildInput& in, const Vec3 (&corners)[8]) {
  int base = int(in.vertices.size());
  Vec3 mid(0.f);
  for (const Vec3& v : corners) {
    in.vertices.push_back(v);
    // An eighth of each of the eight corners adds up to the middle of the solid.
    mid += v * 0.125f;
  }
  // Faces as corner quads; the winding is fixed below so that every face points outwards.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (auto& f : faces) {
    const Vec3 &a = corners[f[0]], &b1 = corners[f[1]], &c1 = corners[f[2]], &d = corners[f[3]];
    // The face normal is held against the direction from the middle to the face. Corners given in
    // a mirrored order would otherwise turn the top face down, and Recast marks a triangle
    // walkable only if its normal points up steeply enough.
    Vec3 n = glm::cross(b1 - a, c1 - a);
    Vec3 out = (a + b1 + c1 + d) * 0.25f - mid;
    bool flip = glm::dot(n, out) < 0;
    int q[4] = {f[0], f[1], f[2], f[3]};
    // Swapping the second and fourth corner reverses the winding and keeps the outline of the
    // quad.
    if (flip) std::swap(q[1], q[3]);
    for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]}) in.triangles.push_back(base + t);
  }
}

void AddFloorGeometry(BuildInput& in, float minX, float minZ, float maxX, float maxZ, float y) {
  int base = int(in.vertices.size());
  // This order makes the normals point up, so the floor counts as walkable. It needs minX < maxX
  // and minZ < maxZ; swapping one of the pairs turns the floor face down.
  in.vertices.push_back({minX, y, minZ});
  in.vertices.push_back({minX, y, maxZ});
  in.vertices.push_back({maxX, y, maxZ});
  in.vertices.push_back({maxX, y, minZ});
  for (int t : {0, 1, 2, 0, 2, 3}) in.triangles.push_back(base + t);
}

// ---------------------------------------------------------------------------------------------
// Build

namespace {

// What one tile's build needs and gives back. Threads share the job read-only.
struct TileJob {
  const BuildInput& in;
  const rcConfig& cfg;
  float tileWorldSize;
  // Bounds of each triangle seen from above, worked out once so that a tile's overlap test is four
  // comparisons.
  std::vector<float> triMinX, triMaxX, triMinZ, triMaxZ;
};
struct TileResult {
  // The result owns these blobs until the tile cache accepts them or BuildMesh frees them.
  std::vector<std::pair<unsigned char*, int>> layers;  // tile cache layer blobs (dtAlloc'ed)
  std::vector<std::pair<LogLevel, std::string>> messages;
  bool failed = false;
};

// Recast's messages for one tile, logged later by the building thread.
class TileContext final : public rcContext {
 public:
  explicit TileContext(TileResult& r) : rcContext(true), result_(r) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    // A negative length would turn into a huge size_t, hence the max.
    std::string text = "Navigation build: " + std::string(msg, size_t(std::max(0, len)));
    result_.messages.push_back({category == RC_LOG_ERROR ? LogLevel::Error : LogLevel::Warning, std::move(text)});
  }

 private:
  TileResult& result_;
};

// Takes one tile from triangles to stored layers: rasterize, drop what nobody can stand on, cut
// the blockers, shrink by the agent radius, mark the gates, split into layers. Several threads run
// it at once, so it writes to out alone and reads the rest.
void BuildTileLayers(const TileJob& job, int tx, int ty, TileResult& out) {
  const BuildInput& in = job.in;
  const rcConfig& cfg = job.cfg;
  TileContext ctx(out);
  auto fail = [&](const char* why) {
    out.messages.push_back({LogLevel::Error, std::string("Navigation build: ") + why});
    out.failed = true;
  };
  rcConfig tcfg = cfg;
  const float tcs = job.tileWorldSize;
  // The tile is grown by the border on each side, so that filters and erosion see what lies just
  // across the edge and neighbours agree at the seam. A tile of 64 cells with a border of 5 is
  // rasterized as 74 cells. The height range stays that of the whole mesh.
  tcfg.bmin[0] = cfg.bmin[0] + float(tx) * tcs - float(cfg.borderSize) * cfg.cs;
  tcfg.bmin[2] = cfg.bmin[2] + float(ty) * tcs - float(cfg.borderSize) * cfg.cs;
  tcfg.bmax[0] = cfg.bmin[0] + float(tx + 1) * tcs + float(cfg.borderSize) * cfg.cs;
  tcfg.bmax[2] = cfg.bmin[2] + float(ty + 1) * tcs + float(cfg.borderSize) * cfg.cs;

  std::vector<int> tileTris;
  const int ntris = int(in.triangles.size() / 3);
  for (int t = 0; t < ntris; ++t) {
    if (job.triMaxX[size_t(t)] < tcfg.bmin[0] || job.triMinX[size_t(t)] > tcfg.bmax[0] ||
        job.triMaxZ[size_t(t)] < tcfg.bmin[2] || job.triMinZ[size_t(t)] > tcfg.bmax[2])
      continue;
    for (int k = 0; k < 3; ++k) tileTris.push_back(in.triangles[size_t(t * 3 + k)]);
  }
  // A tile without triangles is no failure; it simply yields no layers.
  if (tileTris.empty()) return;
  const int nt = int(tileTris.size() / 3);
  const float* verts = &in.vertices[0].x;
  const int nverts = int(in.vertices.size());

  HeightfieldPtr solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs, tcfg.ch))
    return fail("out of memory for a heightfield");
  // Area 0 is RC_NULL_AREA, so triangles start unwalkable and the next call marks those that are
  // flat enough.
  std::vector<unsigned char> tileAreas(size_t(nt), 0);
  rcMarkWalkableTriangles(&ctx, tcfg.walkableSlopeAngle, verts, nverts, tileTris.data(), nt, tileAreas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tileTris.data(), tileAreas.data(), nt, *solid, tcfg.walkableClimb))
    return fail("rasterizing failed");
  // The ledge and headroom filters follow the one that opens low steps, so a step it has opened
  // can still be refused by them.
  rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf))
    return fail("building the compact heightfield failed");
  // Blockers are cut before erosion so the mesh keeps the agent radius away from them.
  const float blockMargin = in.agentMaxClimb + in.cellHeight;
  for (const BuildBox& b : in.blockers) {
    float lo = b.center.y - std::fabs(b.halfExtents.y) - blockMargin;
    float hi = b.center.y + std::fabs(b.halfExtents.y) + blockMargin;
    // Half extents are made positive, since a negative one would turn the bounds inside out.
    BuildBox fb = b;
    fb.halfExtents = glm::abs(b.halfExtents);
    if (b.yawDeg == 0) {
      float mn[3] = {b.center.x - fb.halfExtents.x, lo, b.center.z - fb.halfExtents.z};
      float mx[3] = {b.center.x + fb.halfExtents.x, hi, b.center.z + fb.halfExtents.z};
      rcMarkBoxArea(&ctx, mn, mx, RC_NULL_AREA, *chf);
    } else {
      float poly[12];
      FootprintCorners(fb, poly, lo);
      rcMarkConvexPolyArea(&ctx, poly, 4, lo, hi, RC_NULL_AREA, *chf);
    }
  }
  for (const BuildHull& h : in.hullBlockers) {
    // Fewer than three points enclose no area.
    if (h.points.size() < 3) continue;
    std::vector<float> poly;
    for (const Vec2& p : h.points) poly.insert(poly.end(), {p.x, h.minY - blockMargin, p.y});
    rcMarkConvexPolyArea(&ctx, poly.data(), int(h.points.size()), h.minY - blockMargin, h.maxY + blockMargin,
                         RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf)) return fail("erosion failed");
  // Gate areas after the erosion: they change which polygons the floor is cut into, not where
  // it is walkable.
  for (const BuildBox& b : in.gateAreas) {
    BuildBox fb = b;
    fb.halfExtents = glm::abs(b.halfExtents);
    // Only the lower side gets the margin, enough to catch the floor at the foot of the box.
    const float lo = b.center.y - fb.halfExtents.y - blockMargin, hi = b.center.y + fb.halfExtents.y;
    float poly[12];
    FootprintCorners(fb, poly, lo);
    rcMarkConvexPolyArea(&ctx, poly, 4, lo, hi, kAreaGate, *chf);
  }
  LayerSetPtr lset(rcAllocHeightfieldLayerSet());
  if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset))
    return fail("building layers failed");
  for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = i;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    // Recast puts the top of a span over a surface at height y one cell above floor(y / ch);
    // moving the layer down a cell puts the mesh on the surface (at most a cell below it).
    header.bmin[1] -= cfg.ch;
    header.bmax[1] -= cfg.ch;
    // These casts lose nothing, because BuildMesh refuses a tile plus border wider than 255 cells.
    header.width = (unsigned char)layer.width;
    header.height = (unsigned char)layer.height;
    header.minx = (unsigned char)layer.minx;
    header.maxx = (unsigned char)layer.maxx;
    header.miny = (unsigned char)layer.miny;
    header.maxy = (unsigned char)layer.maxy;
    header.hmin = (unsigned short)layer.hmin;
    header.hmax = (unsigned short)layer.hmax;
    unsigned char* data = nullptr;
    int dataSize = 0;
    PassThroughCompressor compressor;
    // On a failure the layers stored so far stay in out, and BuildMesh frees them.
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data,
                                             &dataSize)))
      return fail("storing a tile layer failed");
    out.layers.push_back({data, dataSize});
  }
}

}  // namespace


NavWorld::Impl::Impl() {
  // Planning with filter leads through shut gates, so a path can run up to a closed door and on
  // behind it. moveFilter leaves out polygons flagged kFlagShut, and that keeps snapping and rays
  // out of them.
  filter.setIncludeFlags(0xffff);
  filter.setExcludeFlags(0);
  moveFilter.setIncludeFlags(0xffff);
  moveFilter.setExcludeFlags(kFlagShut);
  avoidance.reset(dtAllocObstacleAvoidanceQuery());
  // Room for 8 neighbouring circles and 8 wall segments at a time.
  avoidance->init(8, 8);
  // The weights are relative: a higher weightDesVel holds an agent closer to the velocity it
  // wants, and a higher weightToi makes it give way earlier. horizTime is how many seconds ahead a
  // collision counts.
  avoidanceParams.velBias = 0.4f;
  avoidanceParams.weightDesVel = 2.0f;
  avoidanceParams.weightCurVel = 0.75f;
  avoidanceParams.weightSide = 0.75f;
  avoidanceParams.weightToi = 2.5f;
  avoidanceParams.horizTime = 2.5f;
  avoidanceParams.gridSize = 33;
  avoidanceParams.adaptiveDivs = 7;
  avoidanceParams.adaptiveRings = 2;
  avoidanceParams.adaptiveDepth = 3;
}

bool NavWorld::Impl::BuildMesh(const BuildInput& in) {
  float bmin[3] = {in.boundsMin.x, in.boundsMin.y, in.boundsMin.z};
  float bmax[3] = {in.boundsMax.x, in.boundsMax.y, in.boundsMax.z};
  // The caller's bounds are used only if they enclose a volume. Otherwise they come from the
  // vertices, with some room below and at least an agent's height above, so that the topmost floor
  // has headroom.
  if (!(bmax[0] > bmin[0] && bmax[1] > bmin[1] && bmax[2] > bmin[2])) {
    rcCalcBounds(&in.vertices[0].x, int(in.vertices.size()), bmin, bmax);
    bmin[1] -= 0.5f;
    bmax[1] += std::max(0.5f, in.agentHeight);
  }

  rcConfig cfg{};
  cfg.cs = in.cellSize;
  cfg.ch = in.cellHeight;
  cfg.walkableSlopeAngle = in.agentMaxSlopeDeg;
  // Height and radius are rounded up and climb down, which is the strict side each time: a radius
  // of 0.3 in cells of 0.125 becomes 3 cells, a climb of 0.4 in cells of 0.25 becomes 1.
  cfg.walkableHeight = int(std::ceil(in.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(in.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(in.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = int(rcSqr(8));
  cfg.mergeRegionArea = int(rcSqr(20));
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = int(in.tileSize);
  // The border has to be wider than the erosion, or the edge of the tile would be shrunk as if it
  // were a wall and gaps would open between tiles.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  if (cfg.walkableHeight < 3) {
    Log::Error("Navigation build: agent height must be at least 3 cell heights");
    return false;
  }
  // Layer sizes are kept in bytes. A tile of 200 cells with a walkable radius of 25 has a border
  // of 28 and comes to 256, one too many.
  if (cfg.width > 255) {
    Log::Error("Navigation build: tile plus border wider than 255 cells");
    return false;
  }

  int gw = 0, gh = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
  const int ts = cfg.tileSize;
  // Rounded up, so a partly filled last tile counts: 130 cells in tiles of 64 make 3.
  const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
  // 16384 is 2 to the 14th, the most tiles that the 14 tile bits below can number.
  if (tw <= 0 || th <= 0 || tw * th > 16384) {
    Log::Error(Fmt("Navigation build: %d x %d tiles is out of range", tw, th));
    return false;
  }
  const float tcs = float(ts) * cfg.cs;

  dtTileCacheParams tcp{};
  rcVcopy(tcp.orig, cfg.bmin);
  tcp.cs = cfg.cs;
  tcp.ch = cfg.ch;
  tcp.width = ts;
  tcp.height = ts;
  // In world units here, unlike the cell counts in cfg.
  tcp.walkableHeight = in.agentHeight;
  tcp.walkableRadius = in.agentRadius;
  tcp.walkableClimb = in.agentMaxClimb;
  tcp.maxSimplificationError = cfg.maxSimplificationError;
  tcp.maxTiles = int(NextPow2(unsigned(tw * th * kExpectedLayersPerTile)));
  tcp.maxObstacles = in.maxObstacles;

  tileCache.reset(dtAllocTileCache());
  if (!tileCache || dtStatusFailed(tileCache->init(&tcp, &tileAlloc, &compressor, &meshProcess))) {
    Log::Error("Navigation build: could not set up the tile cache");
    return false;
  }

  dtNavMeshParams nmp{};
  rcVcopy(nmp.orig, cfg.bmin);
  nmp.tileWidth = tcs;
  nmp.tileHeight = tcs;
  // With 32-bit polygon references, 22 bits for tile and polygon leave 10 for the salt, the fewest
  // Detour accepts. For example, 10 x 10 tiles need 400 layers, rounded up to 512: 9 tile bits and
  // 13 polygon bits, or 8192 polygons a tile.
  unsigned tileBits = std::min(Ilog2(unsigned(tcp.maxTiles)), 14u);
  unsigned polyBits = 22 - tileBits;
  nmp.maxTiles = 1 << tileBits;
  nmp.maxPolys = 1 << polyBits;
  navMesh.reset(dtAllocNavMesh());
  if (!navMesh || dtStatusFailed(navMesh->init(&nmp))) {
    Log::Error("Navigation build: could not set up the navigation mesh");
    return false;
  }
  query.reset(dtAllocNavMeshQuery());
  // The query keeps a pointer to the mesh, so the mesh must exist first and must not be freed
  // before it.
  if (!query || dtStatusFailed(query->init(navMesh.get(), kQueryNodes))) {
    Log::Error("Navigation build: could not set up the mesh query");
    return false;
  }

  // Triangle bounds, to hand each tile only what touches it.
  const int ntris = int(in.triangles.size() / 3);
  TileJob job{in, cfg, tcs, {}, {}, {}, {}};
  job.triMinX.resize(size_t(ntris));
  job.triMaxX.resize(size_t(ntris));
  job.triMinZ.resize(size_t(ntris));
  job.triMaxZ.resize(size_t(ntris));
  for (int t = 0; t < ntris; ++t) {
    const Vec3& a = in.vertices[size_t(in.triangles[size_t(t * 3)])];
    const Vec3& b = in.vertices[size_t(in.triangles[size_t(t * 3 + 1)])];
    const Vec3& c = in.vertices[size_t(in.triangles[size_t(t * 3 + 2)])];
    job.triMinX[size_t(t)] = std::min({a.x, b.x, c.x});
    job.triMaxX[size_t(t)] = std::max({a.x, b.x, c.x});
    job.triMinZ[size_t(t)] = std::min({a.z, b.z, c.z});
    job.triMaxZ[size_t(t)] = std::max({a.z, b.z, c.z});
  }

  // Tiles are independent: a few threads rasterize them, and the results go into the tile cache
  // in tile order, so the mesh is the same whatever the thread count.
  const int ntiles = tw * th;
  // Sized before the threads start, so each tile has an element of its own and no lock is needed.
  std::vector<TileResult> results(static_cast<size_t>(ntiles));
  std::atomic<int> nextTile{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread. Index i is column i % tw, row i / tw:
    // with 3 columns, index 7 is tile (1, 2).
    for (int i = nextTile++; i < ntiles; i = nextTile++) BuildTileLayers(job, i % tw, i / tw, results[size_t(i)]);
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1. There are
  // never more threads than tiles.
  const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(kMaxBuildThreads, ntiles));
  {
    // The calling thread works too, so one thread fewer is started. Leaving the block joins them
    // all, and the results must not be read before that.
    std::vector<std::jthread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
  }

  bool failed = false;
  int layerCount = 0;
  for (int i = 0; i < ntiles; ++i) {
    TileResult& r = results[size_t(i)];
    for (auto& [level, text] : r.messages) {
      if (level == LogLevel::Error)
        Log::Error(text);
      else
        Log::Warning(text);
    }
    failed = failed || r.failed;
    for (size_t k = 0; k < r.layers.size(); ++k) {
      auto& [data, size] = r.layers[k];
      // After the first failed tile the remaining blobs are just freed; those already added belong
      // to the tile cache.
      if (failed) {
        dtFree(data);
        continue;
      }
      // With this flag the tile cache frees the blob later if it accepts it. A refused blob is
      // still ours, so it is freed here, and the build goes on without that layer.
      if (dtStatusFailed(tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
        dtFree(data);
        Log::Warning(Fmt("Navigation build: tile %d,%d has too many layers; layer %d dropped", i % tw, i / tw, int(k)));
        continue;
      }
      ++layerCount;
    }
    r.layers.clear();
  }
  if (failed) return false;
  // A tile that cannot be built costs a warning, not the build, so the rest of the mesh stays
  // usable.
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx)
      if (dtStatusFailed(tileCache->buildNavMeshTilesAt(tx, ty, navMesh.get())))
        Log::Warning(Fmt("Navigation build: tile %d,%d could not be built", tx, ty));

  if (layerCount == 0) Log::Warning("Navigation build: nothing walkable");
  walkableClimb = in.agentMaxClimb;
  return true;
}

// Searches with moveFilter, so a point in a shut gate snaps to floor beside it if the box reaches
// that far. On failure ref is 0 and nearest is left as it was.
bool NavWorld::Impl::NearestPoly(const Vec3& p, const Vec3& halfExtents, dtPolyRef& ref, Vec3& nearest) const {
  ref = 0;
  if (!built || !Finite(p)) return false;
  float pt[3];
  if (dtStatusFailed(query->findNearestPoly(&p.x, &halfExtents.x, &moveFilter, &ref, pt)) || !ref) return false;
  // Detour takes every polygon whose bounds touch the box, so the point it gives can lie outside
  // the box (next to a footprint, the nearest edge can be far off); keep to the box.
  const float slack = 1e-3f;
  // The slack keeps a point lying exactly on a face of the box from being lost to rounding.
  if (std::fabs(pt[0] - p.x) > halfExtents.x + slack || std::fabs(pt[1] - p.y) > halfExtents.y + slack ||
      std::fabs(pt[2] - p.z) > halfExtents.z + slack) {
    ref = 0;
    return false;
  }
  nearest = {pt[0], pt[1], pt[2]};
  return true;
}

// ---------------------------------------------------------------------------------------------
// Obstacles

Obstacle* NavWorld::Impl::FindObstacle(ObstacleId id) {
  // The low 16 bits of an id hold the slot index plus one and the high 16 the generation, so 0
  // names nothing: 0x00020003 is index 2, generation 2. Once the slot is used again, an old id
  // fails on the generation.
  uint32_t slot = (id.value & 0xffffu);
  if (!id || slot == 0 || slot > obstacles.size()) return nullptr;
  Obstacle& ob = obstacles[slot - 1];
  return (ob.alive && ob.gen == (id.value >> 16)) ? &ob : nullptr;
}
const Obstacle* NavWorld::Impl::FindObstacle(ObstacleId id) const {
  return const_cast<Impl*>(this)->FindObstacle(id);
}

// Works off the queued changes until the tile cache reports that it is up to date. One update call
// rebuilds at most one tile, hence the loop; its limit keeps a tile cache that does not finish
// from hanging the game.
void NavWorld::Impl::FlushTileCache() {
  if (!built) return;
  bool reported = false;
  for (int i = 0; i < 4096; ++i) {
    bool upToDate = false;
    dtStatus st = tileCache->update(0, navMesh.get(), &upToDate);
    if (dtStatusFailed(st) && !reported) {
      Log::Warning("Navigation: a tile could not be rebuilt for an obstacle change");
      reported = true;
    }
    if (upToDate) break;
  }
  queuedRequests = 0;
  meshChanged = true;
  ApplyGateFlags();  // rebuilt tiles come back with every polygon open
}

// Runs for each request the tile cache accepts. Agents with a target are marked now although the
// mesh changes only at the flush, because their paths may cross the place that is about to change.
void NavWorld::Impl::NoteObstacleChange() {
  ++queuedRequests;
  for (auto& a : agents)
    if (a->alive && a->hasTarget) a->replanPending = true;
  if (queuedRequests >= kMaxQueuedRequests) FlushTileCache();
}

void NavWorld::Impl::CarveObstacle(Obstacle& ob) {
  // A set ref means the obstacle is already cut. Without a mesh nothing happens either; Build
  // carves the enabled obstacles once it has one.
  if (!built || ob.ref) return;
  // Layers were eroded before they were stored, so the shape itself is grown by the agent radius:
  // a box of half width 1 with radius 0.3 cuts 1.3 to each side. The margin reaches down, so that
  // an obstacle hovering less than a climb height above the floor still cuts it.
  const float r = input.agentRadius, margin = input.agentMaxClimb;
  for (int attempt = 0; attempt < 2; ++attempt) {
    dtStatus st;
    if (ob.cylinder) {
      float base[3] = {ob.center.x, ob.center.y - margin, ob.center.z};
      st = tileCache->addObstacle(base, ob.radius + r, ob.height + margin, &ob.ref);
    } else if (ob.yawDeg == 0) {
      float mn[3] = {ob.center.x - ob.halfExtents.x - r, ob.center.y - ob.halfExtents.y - margin,
                     ob.center.z - ob.halfExtents.z - r};
      float mx[3] = {ob.center.x + ob.halfExtents.x + r, ob.center.y + ob.halfExtents.y,
                     ob.center.z + ob.halfExtents.z + r};
      st = tileCache->addBoxObstacle(mn, mx, &ob.ref);
    } else {
      // Lowering the middle by half the margin and adding the same to the half height extends the
      // box downwards only. Half height 1 at y 1 with margin 0.4 covers -0.4 to 2, the same as the
      // unturned case.
      float c[3] = {ob.center.x, ob.center.y - margin * 0.5f, ob.center.z};
      float he[3] = {ob.halfExtents.x + r, ob.halfExtents.y + margin * 0.5f, ob.halfExtents.z + r};
      st = tileCache->addBoxObstacle(c, he, ob.yawDeg * math::kDeg2Rad, &ob.ref);
    }
    if (dtStatusSucceed(st)) {
      NoteObstacleChange();
      return;
    }
    ob.ref = 0;
    // This status means the request queue is full, not that obstacles have run out, so emptying
    // the queue and trying once more helps.
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL) && attempt == 0) {
      FlushTileCache();
      continue;
    }
    Log::Error("Navigation: no room for another obstacle (raise BuildInput::maxObstacles)");
    return;
  }
}

// An obstacle that is not cut is skipped and queues nothing. As with carving, the mesh itself
// opens at the next flush.
void NavWorld::Impl::UncarveObstacle(Obstacle& ob) {
  if (!built || !ob.ref) return;
  for (int attempt = 0; attempt < 2; ++attempt) {
    dtStatus st = tileCache->removeObstacle(ob.ref);
    if (dtStatusSucceed(st)) {
      ob.ref = 0;
      NoteObstacleChange();
      return;
    }
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL) && attempt == 0) {
      FlushTileCache();
      continue;
    }
    Log::Warning("Navigation: an obstacle could not be removed from the mesh");
    ob.ref = 0;
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Gates

bool Gate::Contains(const Vec3& p) const {
  // Turns the point into the gate's own axes and tests three ranges. At yaw 90 a point 1 m along
  // world +X gets lx 0 and lz 1, so it is tested against the depth. Half a metre more is allowed
  // up and down, so a polygon slightly above or below the box still counts.
  const float s = std::sin(yawDeg * math::kDeg2Rad), c = std::cos(yawDeg * math::kDeg2Rad);
  const float dx = p.x - center.x, dz = p.z - center.z;
  // Into the gate's frame: local +X is (c, -s) in the world, local +Z is (s, c).
  const float lx = dx * c - dz * s, lz = dx * s + dz * c;
  return std::fabs(lx) <= halfExtents.x && std::fabs(lz) <= halfExtents.z &&
         std::fabs(p.y - center.y) <= halfExtents.y + 0.5f;
}

Gate* NavWorld::Impl::FindGate(GateId id) {
  // Same id layout as for obstacles.
  uint32_t slot = (id.value & 0xffffu);
  if (!id || slot == 0 || slot > gates.size()) return nullptr;
  Gate& g = gates[slot - 1];
  return (g.alive && g.gen == (id.value >> 16)) ? &g : nullptr;
}
const Gate* NavWorld::Impl::FindGate(GateId id) const { return const_cast<Impl*>(this)->FindGate(id); }

bool NavWorld::Impl::IsShut(dtPolyRef ref) const {
  unsigned short flags = 0;
  // While no gate is shut, the first flag ends the test without a mesh lookup. ApplyGateFlags
  // keeps it in step with the gates.
  return anyGateShut && ref && dtStatusSucceed(navMesh->getPolyFlags(ref, &flags)) && (flags & kFlagShut);
}

// Works the flags out from scratch for every gate polygon, so it can run after any change and as
// often as wanted. anyGateShut is set before the test for a mesh, because gates can be shut while
// there is none.
void NavWorld::Impl::ApplyGateFlags() {
  anyGateShut = false;
  for (const Gate& g : gates) anyGateShut = anyGateShut || (g.alive && g.shut);
  if (!built) return;
  const dtNavMesh* nm = navMesh.get();
  for (int i = 0; i < nm->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nm->getTile(i);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = nm->getPolyRefBase(tile);
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getArea() != kAreaGate || poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0) continue;
      // The mean of the corners stands for the whole polygon. That is enough because the build
      // cuts the floor inside a gate box into polygons of its own.
      Vec3 mid(0.f);
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* v = &tile->verts[poly.verts[k] * 3];
        mid += Vec3(v[0], v[1], v[2]);
      }
      mid /= float(poly.vertCount);
      bool shut = false;
      // Where gates overlap, one shut gate is enough to close the polygon.
      for (const Gate& g : gates) shut = shut || (g.alive && g.shut && g.Contains(mid));
      const unsigned short flags = shut ? (kFlagWalk | kFlagShut) : kFlagWalk;
      // A polygon's reference is the base of its tile with the polygon index in the low bits.
      if (poly.flags != flags) navMesh->setPolyFlags(base | dtPolyRef(p), flags);
    }
  }
}

void NavWorld::Impl::GatesChanged() {
  ApplyGateFlags();
  // Agents re-plan in the next Update: those standing in a gate just shut are put beside it
  // there, and a target that was snapped out of a shut gate is taken as asked again.
  for (auto& a : agents) {
    if (a->alive && a->hasTarget) a->replanPending = true;
    if (a->held) a->stuckTime = 0;  // it was waiting, not stuck
  }
}

GateId NavWorld::AddGate(Vec3 center, Vec3 halfExtents, float yawDeg) {
  Impl& m = *impl_;
  if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(yawDeg)) {
    Log::Error("Navigation: gate is not finite");
    return {};
  }
  // The first dead slot is used again, so the array grows only when all slots are taken.
  size_t slot = 0;
  while (slot < m.gates.size() && m.gates[slot].alive) ++slot;
  // The id stores slot + 1 in 16 bits, so the last usable index is 0xfffe.
  if (slot >= 0xffff) {
    Log::Error("Navigation: too many gates");
    return {};
  }
  if (slot == m.gates.size()) m.gates.push_back({});
  Gate& g = m.gates[slot];
  g.alive = true;
  // A gate starts open and therefore changes no polygon flags; SetGateShut does that.
  g.shut = false;
  g.center = center;
  g.halfExtents = glm::abs(halfExtents);
  g.yawDeg = std::fmod(yawDeg, 360.f);
  return GateId{(g.gen << 16) | uint32_t(slot + 1)};
}

bool NavWorld::RemoveGate(GateId id) {
  Gate* g = impl_->FindGate(id);
  if (!g) return false;
  // Read before the fields are cleared: taking away a shut gate opens its polygons, while an open
  // one leaves the mesh as it is.
  const bool wasShut = g->shut;
  g->alive = false;
  g->shut = false;
  // A new generation makes the ids handed out for this slot stale. It wraps from 0xffff to 1 and
  // skips 0.
  g->gen = (g->gen + 1) & 0xffffu;
  if (g->gen == 0) g->gen = 1;
  if (wasShut) impl_->GatesChanged();
  return true;
}

bool NavWorld::SetGateShut(GateId id, bool shut) {
  Impl& m = *impl_;
  Gate* g = m.FindGate(id);
  if (!g) return false;
  // Repeating the current state must not send every agent off to plan again.
  if (g->shut == shut) return true;
  g->shut = shut;
  m.GatesChanged();
  return true;
}

bool NavWorld::IsGateShut(GateId id) const {
  const Gate* g = impl_->FindGate(id);
  return g && g->shut;
}
bool NavWorld::IsValid(GateId id) const { return impl_->FindGate(id) != nullptr; }

// ---------------------------------------------------------------------------------------------
// NavWorld

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

bool NavWorld::Build(const BuildInput& input) {
  Impl& m = *impl_;
  // Everything tied to the old mesh goes first, the query before the mesh it reads. Obstacles keep
  // their shape and enabled state but lose their references, which belonged to the old tile cache.
  // If the build fails there is no mesh at all, not the old one.
  m.built = false;
  m.tileCache.reset();
  m.query.reset();
  m.navMesh.reset();
  m.queuedRequests = 0;
  for (Obstacle& ob : m.obstacles) ob.ref = 0;
  // The order matters: BuildMesh indexes vertices without checks and relies on the validation
  // having passed.
  bool ok = ValidateInput(input) && m.BuildMesh(input);
  if (!ok) {
    m.tileCache.reset();
    m.query.reset();
    m.navMesh.reset();
    Log::Error("Navigation build failed");
  } else {
    // Input and flag are set before the loop, because CarveObstacle reads the agent's radius and
    // climb from the input and does nothing while built is false.
    m.input = input;
    m.built = true;
    for (Obstacle& ob : m.obstacles)
      if (ob.alive && ob.enabled) m.CarveObstacle(ob);
    // Needed even without obstacles, since this also puts the flags of shut gates on the fresh
    // mesh.
    m.FlushTileCache();
  }
  // Also runs after a failed build, because the old mesh is gone in that case too.
  m.AfterMeshChange();
  return ok;
}

bool NavWorld::IsBuilt() const { return impl_->built; }
const BuildInput& NavWorld::Input() const { return impl_->input; }

ObstacleId NavWorld::Impl::AddObstacle(const Obstacle& shape) {
  size_t slot = 0;
  while (slot < obstacles.size() && obstacles[slot].alive) ++slot;
  if (slot >= 0xffff) {
    Log::Error("Navigation: too many obstacles");
    return {};
  }
  if (slot == obstacles.size()) obstacles.push_back({});
  Obstacle& ob = obstacles[slot];
  // The slot's generation is saved across the copy; overwriting it with the shape's could make an
  // old id valid again.
  uint32_t gen = ob.gen;
  ob = shape;
  ob.gen = gen;
  ob.alive = true;
  ob.enabled = true;
  ob.ref = 0;
  CarveObstacle(ob);
  // The id is good even if nothing could be cut yet, as before the first build; Build carves the
  // obstacle later.
  return ObstacleId{(gen << 16) | uint32_t(slot + 1)};
}

ObstacleId NavWorld::AddBoxObstacle(Vec3 center, Vec3 halfExtents, float yawDeg) {
  if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(yawDeg)) {
    Log::Error("Navigation: box obstacle is not finite");
    return {};
  }
  Obstacle ob;
  ob.center = center;
  ob.halfExtents = glm::abs(halfExtents);
  // A full turn becomes 0, so 360 takes the axis-aligned branch in CarveObstacle.
  ob.yawDeg = std::fmod(yawDeg, 360.f);
  return impl_->AddObstacle(ob);
}

ObstacleId NavWorld::AddCylinderObstacle(Vec3 base, float radius, float height) {
  if (!Finite(base) || !std::isfinite(radius) || !std::isfinite(height) || radius <= 0 || height <= 0) {
    Log::Error("Navigation: cylinder obstacle needs a finite position and a positive radius and height");
    return {};
  }
  Obstacle ob;
  ob.cylinder = true;
  // For a cylinder, center holds the middle of the foot; for a box it is the middle of the whole
  // shape.
  ob.center = base;
  ob.radius = radius;
  ob.height = height;
  return impl_->AddObstacle(ob);
}

bool NavWorld::RemoveObstacle(ObstacleId id) {
  Obstacle* ob = impl_->FindObstacle(id);
  if (!ob) return false;
  // Has to come before the slot is freed: the next obstacle in the slot overwrites the reference,
  // and the old cut could then no longer be removed.
  impl_->UncarveObstacle(*ob);
  ob->alive = false;
  ob->gen = (ob->gen + 1) & 0xffffu;
  if (ob->gen == 0) ob->gen = 1;
  return true;
}

bool NavWorld::SetObstacleEnabled(ObstacleId id, bool enabled) {
  Obstacle* ob = impl_->FindObstacle(id);
  if (!ob) return false;
  if (ob->enabled == enabled) return true;
  // Stored even when there is no mesh to change, since Build looks at it when it carves the
  // obstacles again.
  ob->enabled = enabled;
  if (enabled)
    impl_->CarveObstacle(*ob);
  else
    impl_->UncarveObstacle(*ob);
  return true;
}

bool NavWorld::IsObstacleEnabled(ObstacleId id) const {
  const Obstacle* ob = impl_->FindObstacle(id);
  return ob && ob->enabled;
}
bool NavWorld::IsValid(ObstacleId id) const { return impl_->FindObstacle(id) != nullptr; }
bool NavWorld::ObstaclesPending() const { return impl_->queuedRequests > 0; }

bool NavWorld::SamplePosition(Vec3 p, float maxDistance, Vec3& out) const {
  if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
  dtPolyRef ref;
  Vec3 nearest;
  // A distance of 0 still needs a box with some extent to search in; the exact limit is tested
  // below.
  float e = std::max(maxDistance, 0.001f);
  if (!impl_->NearestPoly(p, Vec3(e), ref, nearest)) return false;
  // The corners of the box reach beyond the distance: with a limit of 1, a point 0.8 off in both x
  // and z is 1.13 away and is refused.
  if (glm::distance(nearest, p) > maxDistance) return false;
  out = nearest;
  return true;
}

bool NavWorld::IsOnNavMesh(Vec3 p, float tolerance) const {
  Vec3 out;
  return SamplePosition(p, tolerance, out);
}

bool NavWorld::Raycast(Vec3 from, Vec3 to, NavHit& hit) const {
  hit = NavHit{};
  const Impl& m = *impl_;
  dtPolyRef start;
  Vec3 s;
  // A start that is not near the mesh, or an end that is not finite, counts as blocked on the
  // spot.
  if (!Finite(to) || !m.NearestPoly(from, Vec3(0.5f, 1.0f, 0.5f), start, s)) {
    hit.position = from;
    hit.hit = true;
    return true;
  }
  dtRaycastHit rh{};
  dtPolyRef path[kMaxPathPolys];
  rh.path = path;
  rh.maxPath = kMaxPathPolys;
  if (dtStatusFailed(m.query->raycast(start, &s.x, &to.x, &m.moveFilter, 0, &rh))) {
    hit.position = s;
    hit.hit = true;
    return true;
  }
  Vec3 delta = to - s;
  // t is the fraction of the way covered, and Detour gives a huge value when nothing was hit.
  // Distances are reported in the horizontal plane.
  if (rh.t >= 1.f) {
    hit.position = to;
    hit.distance = glm::length(Vec3(delta.x, 0, delta.z));
    // Put the end on the surface.
    float h = to.y;
    if (rh.pathCount > 0 && dtStatusSucceed(m.query->getPolyHeight(path[rh.pathCount - 1], &to.x, &h)))
      hit.position.y = h;
    return false;
  }
  hit.hit = true;
  // With t 0.25, a ray of 8 m stops 2 m along. The straight line need not follow the floor, so the
  // height is taken from the last polygon crossed.
  hit.position = s + delta * rh.t;
  if (rh.pathCount > 0) {
    float h;
    if (dtStatusSucceed(m.query->getPolyHeight(path[rh.pathCount - 1], &hit.position.x, &h))) hit.position.y = h;
  }
  hit.normal = {rh.hitNormal[0], rh.hitNormal[1], rh.hitNormal[2]};
  hit.distance = glm::length(Vec3(delta.x, 0, delta.z)) * rh.t;
  return true;
}

// Plans with filter, so the path may run through a shut gate, while both ends are snapped with
// moveFilter and lie outside one. On failure corners is empty and the status is Invalid.
bool NavWorld::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, PathStatus* status) const {
  corners.clear();
  if (status) *status = PathStatus::Invalid;
  Impl& m = *impl_;
  dtPolyRef startRef, endRef;
  Vec3 s, e;
  if (!m.NearestPoly(from, kPathSnapExtents, startRef, s) || !m.NearestPoly(to, kPathSnapExtents, endRef, e)) return false;
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  if (dtStatusFailed(m.query->findPath(startRef, endRef, &s.x, &e.x, &m.filter, path, &npath, kMaxPathPolys)) ||
      npath == 0)
    return false;
  // When the goal cannot be reached, Detour returns the way to the polygon nearest to it, so the
  // last polygon is not the one asked for.
  bool partial = path[npath - 1] != endRef;
  if (partial) {
    // The end is pulled onto that last polygon, because the corners must end inside the row of
    // polygons found.
    float c[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(path[npath - 1], &e.x, c, nullptr))) e = {c[0], c[1], c[2]};
  }
  std::vector<float> pts(size_t(kMaxPathPolys) * 3);
  int n = 0;
  // Pulls a string tight through the row of polygons, which leaves only the points where the way
  // bends, plus both ends.
  if (dtStatusFailed(
          m.query->findStraightPath(&s.x, &e.x, path, npath, pts.data(), nullptr, nullptr, &n, kMaxPathPolys, 0)) ||
      n == 0)
    return false;
  for (int i = 0; i < n; ++i) corners.push_back({pts[size_t(i * 3)], pts[size_t(i * 3 + 1)], pts[size_t(i * 3 + 2)]});
  if (status) *status = partial ? PathStatus::Partial : PathStatus::Complete;
  return true;
}

bool NavWorld::RandomPointAround(Vec3 center, float radius, Vec3& out) const {
  const Impl& m = *impl_;
  if (!m.built || !Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return false;
  // Uniform in the disc, kept where the mesh is (within a step's height of the center).
  const float vert = std::max(m.input.agentHeight, 1.f);
  for (int i = 0; i < 32; ++i) {
    Vec2 d = Random::InsideUnitCircle() * radius;
    Vec3 p{center.x + d.x, center.y, center.z + d.y};
    dtPolyRef ref;
    Vec3 n;
    if (!m.NearestPoly(p, Vec3(0.05f, vert, 0.05f), ref, n)) continue;
    // A throw counts only if the mesh lies within 2 cm of it sideways. Accepting snapped points
    // from further off would crowd the results along the edges of the mesh.
    if (glm::length(Vec2(n.x - p.x, n.z - p.z)) > 0.02f) continue;
    out = n;
    return true;
  }
  // Mostly off the mesh: pick among the polygons reachable from near the center.
  dtPolyRef startRef;
  Vec3 s;
  if (!m.NearestPoly(center, Vec3(std::max(radius, 0.5f), vert, std::max(radius, 0.5f)), startRef, s)) return false;
  for (int i = 0; i < 16; ++i) {
    dtPolyRef ref;
    float pt[3];
    if (dtStatusFailed(
            m.query->findRandomPointAroundCircle(startRef, &s.x, radius, &m.moveFilter, FrandFromGame, &ref, pt)))
      break;
    // Detour picks among polygons that touch the circle, so its point can lie outside the circle;
    // such a point is thrown again.
    if (std::hypot(pt[0] - center.x, pt[2] - center.z) <= radius) {
      out = {pt[0], pt[1], pt[2]};
      return true;
    }
  }
  // As a last resort the snapped center itself is given, if it lies within the radius.
  if (std::hypot(s.x - center.x, s.z - center.z) <= radius) {
    out = s;
    return true;
  }
  return false;
}

void NavWorld::GetTriangles(std::vector<Vec3>& out) const {
  out.clear();
  const Impl& m = *impl_;
  if (!m.built) return;
  const dtNavMesh* nm = m.navMesh.get();
  for (int i = 0; i < nm->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nm->getTile(i);
    // Unused tile slots have no header.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Links between separate places are polygons too in Detour, but they have no surface to
      // show.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      auto v = [&](int k) {
        const float* f = &tile->verts[poly.verts[k] * 3];
        return Vec3(f[0], f[1], f[2]);
      };
      // Polygons are convex, so a fan from corner 0 covers them: a quad gives (0, 1, 2) and (0, 2,
      // 3).
      for (int k = 2; k < poly.vertCount; ++k) {
        out.push_back(v(0));
        out.push_back(v(k - 1));
        out.push_back(v(k));
      }
    }
  }
}

}  // namespace eng::nav
