// Trace lines against entity boxes, static geometry boxes and the terrain.
#include "engine/core/VisCollisionToolkit.h"

#include "engine/core/VDynamicMesh.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisStaticGeometryInstance.h"
#include "engine/core/VisWorld.h"
#include "engine/physics/vPhysXObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vision {
VisCollisionToolkit_cl CollisionToolkit;
}  // namespace Vision

namespace {

// 'fraction' is the place along the segment, from 0 at start to 1 at end. 'surface' stays -1 and
// u, v stay 0 unless a triangle was hit.
struct TraceHit {
  float fraction;
  int type;
  VisBaseEntity_cl* entity;
  int surface = -1;
  float u = 0.0f, v = 0.0f;
};

// Room left around the cached boxes for the rounding of the exact tests.
constexpr float kBoundsSlack = 1e-4f;

// Segment start + t (end - start), t in [0, 1], against an axis-aligned box.
bool SegmentBox(const VisVector_cl& s, const VisVector_cl& d, const VisVector_cl& mn, const VisVector_cl& mx,
                float& t) {
  // This is the slab test: each axis narrows [t0, t1], starting from [0, 1]. For example, s =
  // (0,0,0), d = (10,0,0) and a box with x in [2, 4] give a = 0.2 and b = 0.4, so t = 0.2. A start
  // inside the box gives t = 0.
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      // A segment parallel to this axis misses if its start lies outside the slab.
      if (s[i] < mn[i] || s[i] > mx[i]) return false;
      continue;
    }
    float a = (mn[i] - s[i]) / d[i], b = (mx[i] - s[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  t = t0;
  return true;
}

bool SegmentSphere(const VisVector_cl& s, const VisVector_cl& d, const VisVector_cl& c, float r, float& t) {
  const VisVector_cl m = s - c;
  const float cc = m.Dot(m) - r * r;
  // A start inside or on the sphere counts as a hit at t = 0.
  if (cc <= 0.0f) {
    t = 0.0f;
    return true;
  }
  const float a = d.Dot(d), b = m.Dot(d);
  // A zero-length segment, or one whose start moves away from the centre (b >= 0), cannot enter
  // the sphere.
  if (a <= 0.0f || b >= 0.0f) return false;
  const float disc = b * b - a * cc;
  if (disc < 0.0f) return false;
  // This takes the nearer root. For example, s = (-5,0,0), d = (10,0,0), c = 0 and r = 1 give cc =
  // 24, a = 100, b = -50 and disc = 100, so t = (50 - 10) / 100 = 0.4, which is the point
  // (-1,0,0).
  t = (-b - std::sqrt(disc)) / a;
  return t <= 1.0f;
}

// The model whose triangles a polygon trace meets, or null (then the oriented box stands in).
const VDynamicMesh* TracedTriangles(const VisBaseEntity_cl* e) {
  if (e->GetTraceAccuracy() != VIS_TRACEACC_POLYGONS) return nullptr;
  const VDynamicMesh* mesh = e->GetMesh();
  return mesh && mesh->HasTriangles() ? mesh : nullptr;
}

// The model box scaled by the entity's scaling (invalid without a model box); a
// polygon trace reaches the triangles too, where its deformers put them.
VisBoundingBox_cl ScaledLocalBox(const VisBaseEntity_cl* e) {
  VisBoundingBox_cl local;
  e->GetBoundingBox(local);
  // The box is grown in model space, before scaling, to include the deformed vertices or the
  // model's triangle box. This keeps triangles outside the plain model box reachable.
  if (const VDynamicMesh* mesh = TracedTriangles(e)) {
    if (const float* deformed = e->GetDeformedVertexPositions()) {
      for (int i = 0; i < mesh->GetVertexCount(); ++i, deformed += 3)
        local.ExpandToInclude(VisVector_cl(deformed[0], deformed[1], deformed[2]));
    } else {
      local.ExpandToInclude(mesh->GetTriangleBoundingBox());
    }
  }
  return local.GetScaled(e->GetScaling());
}

// Segment s + t d against a triangle (either side); t in [0, 1] and the weights of
// corners b and c at the point met.
bool SegmentTriangle(const VisVector_cl& s, const VisVector_cl& d, const VisVector_cl& a, const VisVector_cl& b,
                     const VisVector_cl& c, float& t, float& wb, float& wc) {
  const VisVector_cl e1 = b - a, e2 = c - a;
  const VisVector_cl p = d.Cross(e2);
  const float det = e1.Dot(p);
  // A determinant near zero means the segment runs parallel to the triangle's plane, which counts
  // as a miss.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const VisVector_cl q = s - a;
  wb = q.Dot(p) * inv;
  if (wb < 0.0f || wb > 1.0f) return false;
  const VisVector_cl r = q.Cross(e1);
  wc = d.Dot(r) * inv;
  // The hit point must lie inside the triangle: both weights are non-negative and their sum is at
  // most 1.
  if (wc < 0.0f || wb + wc > 1.0f) return false;
  t = e2.Dot(r) * inv;
  return t >= 0.0f && t <= 1.0f;
}

// Every triangle of the entity's model the segment crosses, surface by surface, at
// the vertices' current places. The segment is taken into model space (scaling,
// turn and position undone), where the fraction along it stays the same.
void TraceTriangles(VisBaseEntity_cl* e, const VDynamicMesh& mesh, const VisVector_cl& start,
                    const VisVector_cl& end, std::vector<TraceHit>& hits) {
  // The transpose serves as the inverse of the entity's rotation.
  const VisMatrix3x3_cl inv = e->GetRotationMatrix().GetTransposed();
  const VisVector_cl& scale = e->GetScaling();
  auto toModel = [&](const VisVector_cl& p) {
    VisVector_cl local = inv * (p - e->GetPosition());
    // A zero scale component maps that coordinate to 0 instead of dividing by zero. The mapping is
    // affine, so the fraction along the segment is the same in both spaces.
    for (int i = 0; i < 3; ++i) local[i] = scale[i] != 0.0f ? local[i] / scale[i] : 0.0f;
    return local;
  };
  const VisVector_cl s = toModel(start), d = toModel(end) - s;
  const std::vector<VDynamicMesh::Vertex>& vertices = mesh.GetVertices();
  const std::vector<uint32_t>& indices = mesh.GetIndices();
  const float* deformed = e->GetDeformedVertexPositions();
  auto at = [&](uint32_t v) {
    // Deformed positions replace the stored ones when present. Texture coordinates always come
    // from the stored vertices.
    return deformed ? VisVector_cl(deformed[v * 3], deformed[v * 3 + 1], deformed[v * 3 + 2]) : vertices[v].position;
  };
  for (int i = 0; i < mesh.GetSurfaceCount(); ++i) {
    const VDynamicMesh::Surface& surface = mesh.GetSurface(i);
    // The bound k + 2 < end tests only complete triangles, so trailing indices that do not make a
    // full triple are ignored.
    for (int k = surface.firstIndex; k + 2 < surface.firstIndex + surface.indexCount; k += 3) {
      const uint32_t ia = indices[k], ib = indices[k + 1], ic = indices[k + 2];
      float t = 0.0f, wb = 0.0f, wc = 0.0f;
      if (!SegmentTriangle(s, d, at(ia), at(ib), at(ic), t, wb, wc)) continue;
      const VDynamicMesh::Vertex &a = vertices[ia], &b = vertices[ib], &c = vertices[ic];
      // The corner weights sum to 1 and interpolate the texture coordinates at the hit point.
      const float wa = 1.0f - wb - wc;
      hits.push_back({t, VisTraceLineInfo_t::HIT_ENTITY, e, i, wa * a.u + wb * b.u + wc * c.u,
                      wa * a.v + wb * b.v + wc * c.v});
    }
  }
}

// A world box around everything TraceEntity can hit of the entity (invalid when it
// can hit nothing); a little larger, so that it only ever rejects true misses.
VisBoundingBox_cl TraceBounds(const VisBaseEntity_cl* e) {
  VisBoundingBox_cl world;
  const VisTraceAccuracy_e accuracy = e->GetTraceAccuracy();
  if (accuracy == VIS_TRACEACC_NOCOLLISION) return world;
  const VisBoundingBox_cl box = ScaledLocalBox(e);
  // Without a valid box the result is the invalid default box.
  if (!box.IsValid()) return world;
  const VisMatrix3x3_cl& r = e->GetRotationMatrix();
  const VisVector_cl centre = e->GetPosition() + r * box.GetCenter();
  const VisVector_cl half = box.GetExtent() * 0.5f;
  VisVector_cl reach;
  if (accuracy == VIS_TRACEACC_SPHERE) {
    const float radius = half.GetLength();
    reach = VisVector_cl(radius, radius, radius);
  } else {
    // The turned box reaches |r| times its half size from its centre along each axis.
    for (int i = 0; i < 3; ++i)
      reach[i] = std::fabs(r(i, 0)) * half.x + std::fabs(r(i, 1)) * half.y + std::fabs(r(i, 2)) * half.z;
  }
  world = VisBoundingBox_cl(centre - reach, centre + reach);
  const float size = std::max({std::fabs(world.m_vMin.x), std::fabs(world.m_vMin.y), std::fabs(world.m_vMin.z),
                               std::fabs(world.m_vMax.x), std::fabs(world.m_vMax.y), std::fabs(world.m_vMax.z)});
  // The slack grows with the coordinates' size, so rounding far from the origin is still covered.
  // For example, a size of 1000 gives a slack of 1e-4 × 1001 = 0.1001.
  const float slack = kBoundsSlack * (1.0f + size);
  world.m_vMin -= VisVector_cl(slack, slack, slack);
  world.m_vMax += VisVector_cl(slack, slack, slack);
  // A box that is not finite rejects nothing.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(world.m_vMin[i]) || !std::isfinite(world.m_vMax[i])) {
      // An infinite box lets the exact test decide.
      world.m_vMin = VisVector_cl(-INFINITY, -INFINITY, -INFINITY);
      world.m_vMax = VisVector_cl(INFINITY, INFINITY, INFINITY);
      break;
    }
  return world;
}

bool TraceEntityShape(const VisBaseEntity_cl* e, const VisVector_cl& start, const VisVector_cl& end, float& t) {
  const VisTraceAccuracy_e accuracy = e->GetTraceAccuracy();
  if (accuracy == VIS_TRACEACC_NOCOLLISION) return false;
  const VisBoundingBox_cl box = ScaledLocalBox(e);
  if (!box.IsValid()) return false;
  const VisMatrix3x3_cl& r = e->GetRotationMatrix();
  const VisVector_cl centre = e->GetPosition() + r * box.GetCenter();
  const VisVector_cl half = box.GetExtent() * 0.5f;
  switch (accuracy) {
    // The axis-aligned case uses a world box around the turned local box, so it grows as the
    // entity turns.
    case VIS_TRACEACC_AABOX: {
      VisBoundingBox_cl world;
      for (int i = 0; i < 8; ++i)
        world.ExpandToInclude(centre + r * VisVector_cl((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                        (i & 4) ? half.z : -half.z));
      return SegmentBox(start, end - start, world.m_vMin, world.m_vMax, t);
    }
    case VIS_TRACEACC_SPHERE:
      // The radius is half the box diagonal, so the sphere encloses the whole scaled box.
      return SegmentSphere(start, end - start, centre, half.GetLength(), t);
    default: {
      // Oriented box (also for polygons of a model without triangles).
      const VisMatrix3x3_cl inv = r.GetTransposed();
      // The segment is moved into the box's own frame: the start is moved and turned, the
      // direction only turned.
      return SegmentBox(inv * (start - centre), inv * (end - start), -half, half, t);
    }
  }
}

// The nearest place where the segment meets the entity into 'hit'.
bool TraceEntity(VisBaseEntity_cl* e, const VisVector_cl& start, const VisVector_cl& end, TraceHit& hit) {
  // A polygon trace reports the nearest triangle hit and does not fall back to the box when no
  // triangle is met.
  if (const VDynamicMesh* mesh = TracedTriangles(e)) {
    std::vector<TraceHit> all;
    TraceTriangles(e, *mesh, start, end, all);
    if (all.empty()) return false;
    hit = *std::min_element(all.begin(), all.end(),
                            [](const TraceHit& a, const TraceHit& b) { return a.fraction < b.fraction; });
    return true;
  }
  float t = 0.0f;
  if (!TraceEntityShape(e, start, end, t)) return false;
  // The box and sphere cases have no surface or texture coordinates, so those keep their defaults.
  hit = {t, VisTraceLineInfo_t::HIT_ENTITY, e};
  return true;
}

// First point where the segment meets the terrain surface (from either side).
bool TraceTerrain(const VisVector_cl& start, const VisVector_cl& end, float& t) {
  const VisWorld_cl& w = Vision::World;
  if (!w.HasTerrain()) return false;
  const VisVector_cl d = end - start;
  if (!w.IsHeightFieldTerrain()) {
    const float h = w.GetFlatTerrainHeight();
    const float f0 = start.z - h, f1 = end.z - h;
    // f0 and f1 are the signed heights above the plane. A start on the plane hits at 0, ends on
    // the same side miss, and f0 = 2, f1 = -2 give t = 0.5.
    if (f0 == 0.0f) {
      t = 0.0f;
      return true;
    }
    if ((f0 > 0.0f) == (f1 > 0.0f) && f1 != 0.0f) return false;
    t = f0 / (f0 - f1);
    return true;
  }
  // The surface is linear along the segment between the places where it crosses a
  // grid line or a cell diagonal: test the pieces between those breakpoints.
  const VisVector_cl& o = w.GetTerrainOrigin();
  // Sample counts become cell sizes: n samples span n - 1 cells. The segment is then expressed in
  // cell units (u, v).
  const float cx = w.GetTerrainSizeX() / (w.GetTerrainSamplesX() - 1);
  const float cy = w.GetTerrainSizeY() / (w.GetTerrainSamplesY() - 1);
  const float u0 = (start.x - o.x) / cx, du = d.x / cx;
  const float v0 = (start.y - o.y) / cy, dv = d.y / cy;
  const float umax = (float)(w.GetTerrainSamplesX() - 1), vmax = (float)(w.GetTerrainSamplesY() - 1);
  float ta = 0.0f, tb = 1.0f;
  // The z slab of -1 to 1 makes only u and v matter. A segment that never enters the grid
  // rectangle cannot hit the terrain.
  if (!SegmentBox(VisVector_cl(u0, v0, 0), VisVector_cl(du, dv, 0), VisVector_cl(0, 0, -1), VisVector_cl(umax, vmax, 1), ta))
    return false;
  {
    // Exit parameter: the same test backwards.
    float back = 0.0f;
    SegmentBox(VisVector_cl(u0 + du, v0 + dv, 0), VisVector_cl(-du, -dv, 0), VisVector_cl(0, 0, -1),
               VisVector_cl(umax, vmax, 1), back);
    // The backward entry point, measured from the end, gives the forward exit parameter.
    tb = 1.0f - back;
  }
  std::vector<float> ts{ta, tb};
  auto addCrossings = [&](float a0, float da) {
    if (std::fabs(da) < 1e-12f) return;
    const float a = a0 + da * ta, b = a0 + da * tb;
    // Every integer value the coordinate passes between ta and tb adds a breakpoint. The third
    // call does the same for the lines where u + v is an integer.
    for (float k = std::ceil(std::min(a, b)); k <= std::floor(std::max(a, b)); k += 1.0f) {
      const float tk = (k - a0) / da;
      if (tk > ta && tk < tb) ts.push_back(tk);
    }
  };
  addCrossings(u0, du);
  addCrossings(v0, dv);
  addCrossings(u0 + v0, du + dv);
  std::sort(ts.begin(), ts.end());
  auto f = [&](float tt) {
    const VisVector_cl p = start + d * tt;
    return p.z - w.GetHeightAtWorldPos(p.x, p.y);
  };
  // f is the segment's height above the terrain, and a change of sign between two breakpoints
  // marks a crossing.
  float fPrev = f(ts[0]);
  if (fPrev == 0.0f) {
    t = ts[0];
    return true;
  }
  for (size_t i = 1; i < ts.size(); ++i) {
    const float fi = f(ts[i]);
    if (fi == 0.0f || (fi > 0.0f) != (fPrev > 0.0f)) {
      // The crossing is interpolated linearly inside the piece. For example, fPrev = 1 and fi = -3
      // put it a quarter of the way from ts[i-1] to ts[i].
      t = ts[i - 1] + (ts[i] - ts[i - 1]) * (fPrev / (fPrev - fi));
      return true;
    }
    fPrev = fi;
  }
  return false;
}

bool MaskMatches(const VisBaseEntity_cl* e, unsigned mask) {
  IVisPhysicsObject_cl* physics = e->GetPhysicsObject();
  // An entity without a PhysX object passes every mask.
  if (!physics || !physics->IsOfType(vPhysXObject::GetClassTypeId())) return true;
  return (static_cast<vPhysXObject*>(physics)->GetCollisionBitmask() & mask) != 0;
}

void Fill(const VisVector_cl& start, const VisVector_cl& end, std::vector<TraceHit>& hits, VisTraceLineInfo_t* out,
          int count) {
  // The stable sort keeps the earlier table order for hits that are equally near.
  std::stable_sort(hits.begin(), hits.end(), [](const TraceHit& a, const TraceHit& b) { return a.fraction < b.fraction; });
  if (!out) return;
  const float length = (end - start).GetLength();
  // Exactly 'count' entries are written, so 'out' must hold at least that many. Entries past the
  // last hit are reset to defaults.
  for (int i = 0; i < count; ++i) {
    VisTraceLineInfo_t& info = out[i];
    info = VisTraceLineInfo_t();
    if (i >= (int)hits.size()) continue;
    info.detected = true;
    // The distance is the fraction times the segment length.
    info.distance = hits[i].fraction * length;
    info.touchPoint = start + (end - start) * hits[i].fraction;
    info.colliderEntity = hits[i].entity;
    info.hitType = hits[i].type;
    info.surfaceIndex = hits[i].surface;
    info.texCoordU = hits[i].u;
    info.texCoordV = hits[i].v;
  }
}

}  // namespace

bool VisCollisionToolkit_cl::TraceLine(const VisVector_cl& start, const VisVector_cl& end, unsigned mask,
                                       unsigned flags, const VisObject3D_cl* ignoreA, const VisObject3D_cl* ignoreB,
                                       VisTraceLineInfo_t* out, int maxResults) {
  std::vector<TraceHit> hits;
  float t = 0.0f;
  if (flags & VIS_TRACE_ENTITIES) {
    // Only the listed entities can be hit; their cached boxes reject the far ones.
    VisTraceCandidates_cl& candidates = Vision::Game.GetTraceCandidates();
    if (candidates.HasStale()) candidates.Refresh(&TraceBounds);
    VisVector_cl lo(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z));
    VisVector_cl hi(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z));
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(start[i]) || !std::isfinite(end[i])) lo[i] = hi[i] = NAN;  // test them all
    // The member vector is reused, so repeated traces do not reallocate.
    std::vector<VisBaseEntity_cl*>& near = m_near;
    near.clear();
    candidates.Collect(lo, hi, near);
    for (VisBaseEntity_cl* e : near) {
      // Removed and ignored entities are skipped, and so are those whose collision bitmask shares
      // no bit with 'mask'.
      if (e->IsMarkedRemoved() || e == ignoreA || e == ignoreB || !MaskMatches(e, mask)) continue;
      TraceHit hit{};
      if (TraceEntity(e, start, end, hit)) hits.push_back(hit);
    }
    // Table order, which the nearest-first sort keeps for equally near hits.
    std::sort(hits.begin(), hits.end(),
              [](const TraceHit& a, const TraceHit& b) { return a.entity->GetNumber() < b.entity->GetNumber(); });
  }
  if (flags & VIS_TRACE_STATICGEOMETRY) {
    VisVector_cl normal;
    // Only the fraction is kept from a static geometry hit; the normal is thrown away.
    for (int i = 0; i < Vision::World.GetStaticGeometryInstanceCount(); ++i)
      if (Vision::World.GetStaticGeometryInstance(i)->IntersectSegment(start, end, t, normal))
        hits.push_back({t, VisTraceLineInfo_t::HIT_STATIC_GEOMETRY, nullptr});
  }
  if ((flags & VIS_TRACE_TERRAIN) && TraceTerrain(start, end, t))
    hits.push_back({t, VisTraceLineInfo_t::HIT_TERRAIN, nullptr});
  // maxResults is clamped to between 1 and MAX_TRACE_RESULTS entries.
  Fill(start, end, hits, out, std::clamp(maxResults, 1, (int)MAX_TRACE_RESULTS));
  return !hits.empty();
}

bool VisCollisionToolkit_cl::TraceLineEntities(const VisVector_cl& start, const VisVector_cl& end,
                                               const VisEntityCollection_cl& entities, VisTraceLineInfo_t* out) {
  std::vector<TraceHit> hits;
  TraceHit hit{};
  for (VisBaseEntity_cl* e : entities)
    if (e && !e->IsMarkedRemoved() && TraceEntity(e, start, end, hit)) hits.push_back(hit);
  // Only the nearest hit is written.
  Fill(start, end, hits, out, 1);
  return !hits.empty();
}

int VisCollisionToolkit_cl::TraceLineEntity(const VisVector_cl& start, const VisVector_cl& end,
                                            const VisBaseEntity_cl* entity, VisTraceLineInfo_t* out, int maxResults) {
  std::vector<TraceHit> hits;
  auto* e = const_cast<VisBaseEntity_cl*>(entity);
  if (e && !e->IsMarkedRemoved()) {
    if (const VDynamicMesh* mesh = TracedTriangles(e)) {
      // A single-entity trace keeps every triangle hit, not only the nearest, so several places
      // along the segment can be reported.
      TraceTriangles(e, *mesh, start, end, hits);
    } else {
      TraceHit hit{};
      if (TraceEntity(e, start, end, hit)) hits.push_back(hit);
    }
  }
  const int count = std::clamp(maxResults, 1, (int)MAX_TRACE_RESULTS);
  Fill(start, end, hits, out, count);
  // The return value is the number of hits written, at most 'count', not the total found.
  return std::min((int)hits.size(), count);
}

bool VisCollisionToolkit_cl::IntersectTerrain(const VisVector_cl& start, const VisVector_cl& end, float& fraction) {
  // 'fraction' is only set when this returns true.
  return TraceTerrain(start, end, fraction);
}

bool VisCollisionToolkit_cl::TraceLineStaticGeometry(const VisVector_cl& start, const VisVector_cl& end,
                                                     const std::vector<VisStaticGeometryInstance_cl*>& geometry,
                                                     VisTraceLineInfo_t* out) {
  std::vector<TraceHit> hits;
  float t = 0.0f;
  VisVector_cl normal;
  // Null entries are skipped, and each instance's hit fraction is kept.
  for (VisStaticGeometryInstance_cl* g : geometry)
    if (g && g->IntersectSegment(start, end, t, normal)) hits.push_back({t, VisTraceLineInfo_t::HIT_STATIC_GEOMETRY, nullptr});
  Fill(start, end, hits, out, 1);
  return !hits.empty();
}
