// The terrain's height field for Bullet. While a character controller steps, and while
// the world finds its bodies' contacts, it hands a query only the triangles that can
// touch the query's box, and over a level patch one triangle in the patch's plane
// instead of the patch's own triangles, so that sweeps and contacts test as little as
// they need (and a limb meets a triangle of its own size); every other query gets
// Bullet's own selection.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <utility>
#include <vector>

// Heights in rows of 'samplesX' (x fastest), z up, cells split by the diagonal from
// (x + 1, y) to (x, y + 1), as Bullet's own height field splits them.
class vPhysXHeightField : public btHeightfieldTerrainShape {
 public:
  vPhysXHeightField(int samplesX, int samplesY, const float* heights, float minHeight, float maxHeight);

  // Within Bullet's selection, the triangles that come within a small slack of the box,
  // in Bullet's order; or, when all of them lie in one level plane, one triangle (two at
  // the field's edge) in that plane reaching beyond the box by at least its height.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;

  // Whether a ray from 'from' to 'to' (in the shape's space) passes kSlack or more above
  // or below every sample of the cells under it, so that it can meet no triangle.
  bool RayMisses(const btVector3& from, const btVector3& to) const;

  // Whether the ground under a box (in the shape's space, grown by kSlack) is one level
  // plane, and its height as Bullet places it.
  bool LevelUnder(const btVector3& aabbMin, const btVector3& aabbMax, btScalar& height) const;

  // Controllers step, and the world finds contacts, inside one; scopes nest.
  class TightScope {
   public:
    TightScope() { ++s_iTightScopes; }
    ~TightScope() { --s_iTightScopes; }
    TightScope(const TightScope&) = delete;
    TightScope& operator=(const TightScope&) = delete;
  };

  // Room around the query box, in world units: more than Bullet's contact distance.
  static constexpr float kSlack = 0.1f;

 private:
  struct Selection;
  // Bullet's selection of cells for a box; false for a box it cannot place.
  bool Select(const btVector3& aabbMin, const btVector3& aabbMax, Selection& out) const;
  // Whether every sample of the cells from (startX, startY) to before (endX, endY)
  // lies below or above the box in height.
  bool HeightsMiss(int startX, int endX, int startY, int endY, const btVector3& aabbMin,
                   const btVector3& aabbMax) const;

  // Cells a side of the blocks whose lowest and highest samples are kept.
  static constexpr int kBlock = 4;
  int m_iBlocksX = 0, m_iBlocksY = 0;
  std::vector<std::pair<float, float>> m_blockRanges;

  static int s_iTightScopes;
};
