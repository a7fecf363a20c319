// Triangle selection of the terrain's height field.
#include "engine/physics/bullet/vPhysXHeightField.h"

#include <algorithm>
#include <cmath>

int vPhysXHeightField::s_iTightScopes = 0;

namespace {
// Bullet's rounding of grid coordinates.
int Quantized(btScalar x) { return x < 0.0f ? (int)(x - 0.5f) : (int)(x + 0.5f); }

// A rectangle of the grid in grid units.
struct Footprint {
  double u0, u1, v0, v1;
  bool IsEmpty() const { return !(u0 <= u1 && v0 <= v1); }
  // Whether it touches the first triangle of cell (x, y), where the cell's own
  // coordinates add up to 1 or less, or the second, where they add up to 1 or more.
  bool Touches(int x, int y, bool second) const {
    if (second) return std::min(u1 - x, 1.0) + std::min(v1 - y, 1.0) >= 1.0 - 1e-6;
    return std::max(u0 - x, 0.0) + std::max(v0 - y, 0.0) <= 1.0 + 1e-6;
  }
};
}  // namespace

vPhysXHeightField::vPhysXHeightField(int samplesX, int samplesY, const float* heights, float minHeight,
                                     float maxHeight)
    : btHeightfieldTerrainShape(samplesX, samplesY, heights, minHeight, maxHeight, 2, false) {
  // The lowest and highest sample of each block of kBlock x kBlock cells (its edge
  // samples included).
  m_iBlocksX = std::max(1, (samplesX - 2) / kBlock + 1);
  m_iBlocksY = std::max(1, (samplesY - 2) / kBlock + 1);
  m_blockRanges.assign((size_t)m_iBlocksX * m_iBlocksY, {heights[0], heights[0]});
  for (int y = 0; y < samplesY; ++y)
    for (int x = 0; x < samplesX; ++x) {
      const float h = heights[(size_t)y * samplesX + x];
      // A sample on a block's edge belongs to the blocks on both sides.
      for (int by = std::max(0, (y - 1) / kBlock); by <= std::min(m_iBlocksY - 1, y / kBlock); ++by)
        for (int bx = std::max(0, (x - 1) / kBlock); bx <= std::min(m_iBlocksX - 1, x / kBlock); ++bx) {
          std::pair<float, float>& r = m_blockRanges[(size_t)by * m_iBlocksX + bx];
          r.first = std::min(r.first, h);
          r.second = std::max(r.second, h);
        }
    }
}

bool vPhysXHeightField::HeightsMiss(int startX, int endX, int startY, int endY, const btVector3& aabbMin,
                                    const btVector3& aabbMax) const {
  float low = 0.0f, high = 0.0f;
  bool any = false;
  for (int by = startY / kBlock; by <= std::min(m_iBlocksY - 1, (endY - 1) / kBlock); ++by)
    for (int bx = startX / kBlock; bx <= std::min(m_iBlocksX - 1, (endX - 1) / kBlock); ++bx) {
      const std::pair<float, float>& r = m_blockRanges[(size_t)by * m_iBlocksX + bx];
      low = any ? std::min(low, r.first) : r.first;
      high = any ? std::max(high, r.second) : r.second;
      any = true;
    }
  if (!any) return false;
  // The heights as the vertices carry them (getVertex).
  const btScalar lowest = (low - m_localOrigin.z()) * m_localScaling.z();
  const btScalar highest = (high - m_localOrigin.z()) * m_localScaling.z();
  return highest < aabbMin.z() || lowest > aabbMax.z();
}

// Bullet's selection for a box (in the shape's space): the cells around it, rounded and
// widened by one, and the box's footprint on them.
struct vPhysXHeightField::Selection {
  const vPhysXHeightField* field;
  btVector3 aabbMin, aabbMax;
  int startX, endX, startY, endY;

  // The box's footprint grown by 'grow', in grid units, within the selection.
  Footprint Around(double grow) const {
    const btVector3& scale = field->m_localScaling;
    const double halfW = field->m_width * 0.5, halfL = field->m_length * 0.5;
    return Footprint{std::max((double)startX, (aabbMin.x() - grow) / scale.x() + halfW),
                     std::min((double)endX, (aabbMax.x() + grow) / scale.x() + halfW),
                     std::max((double)startY, (aabbMin.y() - grow) / scale.y() + halfL),
                     std::min((double)endY, (aabbMax.y() + grow) / scale.y() + halfL)};
  }
  void Cells(const Footprint& f, int& x0, int& x1, int& y0, int& y1) const {
    x0 = std::max(startX, (int)std::floor(f.u0));
    x1 = std::min(endX - 1, (int)std::floor(f.u1));
    y0 = std::max(startY, (int)std::floor(f.v0));
    y1 = std::min(endY - 1, (int)std::floor(f.v1));
  }
  float Height(int x, int y) const { return field->m_heightfieldDataFloat[(size_t)y * field->m_heightStickWidth + x]; }
  // Whether every cell the footprint touches lies in one level plane; its first cell.
  bool IsLevel(const Footprint& f, int& x0, int& y0) const {
    int x1, y1;
    Cells(f, x0, x1, y0, y1);
    const float h = Height(x0, y0);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((f.Touches(x, y, false) || f.Touches(x, y, true)) &&
            !(Height(x, y) == h && Height(x + 1, y) == h && Height(x, y + 1) == h && Height(x + 1, y + 1) == h))
          return false;
    return true;
  }
};

bool vPhysXHeightField::Select(const btVector3& aabbMin, const btVector3& aabbMax, Selection& out) const {
  const btVector3& scale = m_localScaling;
  bool usable = scale.x() > 0.0f && scale.y() > 0.0f && scale.z() > 0.0f;
  for (int i = 0; i < 3 && usable; ++i) usable = std::isfinite(aabbMin[i]) && std::isfinite(aabbMax[i]);
  if (!usable) return false;
  const btVector3 inverse(1.0f / scale.x(), 1.0f / scale.y(), 1.0f / scale.z());
  btVector3 localMin = aabbMin * inverse + m_localOrigin, localMax = aabbMax * inverse + m_localOrigin;
  localMin.setMax(m_localAabbMin);
  localMin.setMin(m_localAabbMax);
  localMax.setMax(m_localAabbMin);
  localMax.setMin(m_localAabbMax);
  out.field = this;
  out.aabbMin = aabbMin;
  out.aabbMax = aabbMax;
  out.startX = std::max(0, Quantized(localMin.x()) - 1);
  out.endX = std::min(m_heightStickWidth - 1, Quantized(localMax.x()) + 1);
  out.startY = std::max(0, Quantized(localMin.y()) - 1);
  out.endY = std::min(m_heightStickLength - 1, Quantized(localMax.y()) + 1);
  return true;
}

bool vPhysXHeightField::RayMisses(const btVector3& from, const btVector3& to) const {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const btVector3 slack(kSlack, kSlack, kSlack);
  lo -= slack;
  hi += slack;
  // The selection holds every cell Bullet's walk along the ray visits.
  Selection sel;
  if (!Select(lo, hi, sel) || sel.startX >= sel.endX || sel.startY >= sel.endY) return false;
  return HeightsMiss(sel.startX, sel.endX, sel.startY, sel.endY, lo, hi);
}

bool vPhysXHeightField::LevelUnder(const btVector3& aabbMin, const btVector3& aabbMax, btScalar& height) const {
  Selection sel;
  if (!Select(aabbMin, aabbMax, sel) || sel.startX >= sel.endX || sel.startY >= sel.endY) return false;
  const Footprint f = sel.Around(kSlack);
  // The footprint must lie wholly on the field (Around clips it to the field).
  const double halfW = m_width * 0.5, halfL = m_length * 0.5, slack = kSlack;
  const btVector3& scale = m_localScaling;
  if (f.IsEmpty() || f.u0 > (aabbMin.x() - slack) / scale.x() + halfW || f.u1 < (aabbMax.x() + slack) / scale.x() + halfW ||
      f.v0 > (aabbMin.y() - slack) / scale.y() + halfL || f.v1 < (aabbMax.y() + slack) / scale.y() + halfL)
    return false;
  int x0, y0;
  if (!sel.IsLevel(f, x0, y0)) return false;
  btVector3 corner;
  getVertex(x0, y0, corner);  // the height as Bullet places it
  height = corner.z();
  return true;
}

void vPhysXHeightField::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const {
  Selection sel;
  if (!Select(aabbMin, aabbMax, sel)) {
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    return;
  }
  if (sel.startX >= sel.endX || sel.startY >= sel.endY) return;
  // Ground wholly below or above the box under all of Bullet's cells: no triangle of
  // them can meet it (Bullet itself skips every one, one by one).
  if (HeightsMiss(sel.startX, sel.endX, sel.startY, sel.endY, aabbMin, aabbMax))
    return;
  if (s_iTightScopes <= 0) {
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    return;
  }
  const btVector3& scale = m_localScaling;
  const double halfW = m_width * 0.5, halfL = m_length * 0.5;

  // A level patch under a box reaching beyond it by the box's height at least, so that a
  // shape sunk into it leaves through the plane and not over the patch's edge.
  const Footprint wide = sel.Around(std::max((double)kSlack, (double)(aabbMax.z() - aabbMin.z())));
  int x0, y0;
  if (!wide.IsEmpty() && sel.IsLevel(wide, x0, y0)) {
    const double w = (wide.u1 - wide.u0) * scale.x(), l = (wide.v1 - wide.v0) * scale.y();
    if (w > 1e-3 && l > 1e-3) {
      btVector3 corner;
      getVertex(x0, y0, corner);  // the patch's height as Bullet places it
      const btScalar z = corner.z();
      if (z < aabbMin.z() - kSlack || z > aabbMax.z() + kSlack) return;
      const btScalar left = (btScalar)((wide.u0 - halfW) * scale.x()), near = (btScalar)((wide.v0 - halfL) * scale.y());
      const btScalar right = (btScalar)((wide.u1 - halfW) * scale.x()), far = (btScalar)((wide.v1 - halfL) * scale.y());
      if (right < aabbMax.x() + kSlack || far < aabbMax.y() + kSlack) {
        // The patch ends near the box (at the field's edge): exactly its rectangle.
        btVector3 first[3] = {btVector3(left, near, z), btVector3(left, far, z), btVector3(right, near, z)};
        callback->processTriangle(first, 2 * x0, y0);
        btVector3 second[3] = {btVector3(right, near, z), btVector3(left, far, z), btVector3(right, far, z)};
        callback->processTriangle(second, 2 * x0 + 1, y0);
        return;
      }
      // One triangle, turned as Bullet's first triangles are, whose long side passes
      // beyond the rectangle's far corner, away from the box.
      btVector3 triangle[3] = {btVector3(left, near, z), btVector3(left, near + (btScalar)(2.5 * l), z),
                               btVector3(left + (btScalar)(2.5 * w), near, z)};
      callback->processTriangle(triangle, 2 * x0, y0);
      return;
    }
  }

  // Bullet's cells and order, without the triangles beyond the slack around the box.
  const Footprint near = sel.Around(kSlack);
  if (near.IsEmpty()) return;
  int x1, y1;
  sel.Cells(near, x0, x1, y0, y1);
  const Range up(aabbMin.z() - kSlack, aabbMax.z() + kSlack);
  auto emit = [&](const btVector3& a, const btVector3& b, const btVector3& c, int part, int index) {
    if (!up.overlaps(Range(std::min({a.z(), b.z(), c.z()}), std::max({a.z(), b.z(), c.z()})))) return;
    btVector3 triangle[3] = {a, b, c};
    callback->processTriangle(triangle, part, index);
  };
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      btVector3 c00, c01, c10, c11;
      getVertex(x, y, c00);
      getVertex(x, y + 1, c01);
      getVertex(x + 1, y, c10);
      getVertex(x + 1, y + 1, c11);
      if (near.Touches(x, y, false)) emit(c00, c01, c10, 2 * x, y);
      if (near.Touches(x, y, true)) emit(c10, c01, c11, 2 * x + 1, y);
    }
  }
}
