// A cloth of the physics scene: a cooked cloth mesh (NxClothMesh.h) simulated as a
// Bullet soft body whose particles are the mesh's welded vertices. Made by the
// physics module (vPhysXModule::CreateCloth) from a valid description, stepped in
// the module's ticks after the rigid bodies, and released with the module's
// ReleaseCloth (or with the module; the handle then reports !isAlive()).
//
// What acts in the stand-in:
// - links along the triangle edges at the stretching stiffness; with NX_CLF_BENDING
//   (or _ORTHO) links across two edges at the bending stiffness; solver iterations;
// - gravity (module gravity with NX_CLF_GRAVITY), the wind acceleration (acting along
//   each particle's normal) and the external acceleration; NX_CLF_STATIC holds it;
// - damping with NX_CLF_DAMPING: the damping coefficient is the share of velocity
//   lost per second; with NX_CLF_COMDAMPING only the velocity relative to the
//   cloth's mean velocity is damped so;
// - mass: density per unit of area;
// - attachments to shapes (attachToShape): every particle inside the shape (grown
//   by the thickness), or, when none is, the free particle nearest to it, where it
//   is. An attached particle follows the actor. Two-way on a dynamic actor, the actor
//   also carries the cloth's load (the weight and the forces on its free particles),
//   shared by all particles attached two way, times the attachment response
//   coefficient. An actor that goes takes its attachments along;
// - pushes at a point (addDirectedForceAtPos) within a radius, falling off with the
//   square of the distance;
// - constrain coefficients and positions: a particle with a coefficient stays within
//   its maximum distance of its constrain position;
// - the receive buffers (NxMeshData) are written once a frame with the physics
//   results: every source vertex of the mesh with its particle's position and normal,
//   and the mesh's triangles.
// - collision with rigid bodies (unless NX_CLF_DISABLE_COLLISION): each free particle
//   against the convex shapes of the actors its box overlaps, by Bullet's own soft
//   versus rigid contacts (the shapes' distance fields, friction, the thickness as the
//   margin). Not met: terrain and static geometry, bodies whose collision bitmask is
//   0, actors the cloth is attached to, groups the scene keeps apart, and, for a
//   cloth of a group above 0, bodies whose bitmask is that group (a ship hands its
//   bitmask to its sails as their group). The bodies feel the contacts only with
//   NX_CLF_COLLISION_TWOWAY, scaled by the collision response coefficient.
// Self collision (and its thickness), the groups mask and the remaining flags are
// kept for the caller.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/NxShape.h"

#include <memory>

class NxClothMesh;
struct NxClothImpl;

// Cloth flags, with the SDK's values.
enum NxClothFlag : unsigned {
  NX_CLF_PRESSURE = 1,
  NX_CLF_STATIC = 2,
  NX_CLF_DISABLE_COLLISION = 4,
  NX_CLF_SELFCOLLISION = 8,
  NX_CLF_VISUALIZATION = 16,
  NX_CLF_GRAVITY = 32,
  NX_CLF_BENDING = 64,
  NX_CLF_BENDING_ORTHO = 128,
  NX_CLF_DAMPING = 256,
  NX_CLF_COLLISION_TWOWAY = 512,
  NX_CLF_TRIANGLE_COLLISION = 2048,
  NX_CLF_TEARABLE = 4096,
  NX_CLF_HARDWARE = 8192,
  NX_CLF_COMDAMPING = 16384,
  NX_CLF_VALIDBOUNDS = 32768,
  NX_CLF_FLUID_COLLISION = 65536,
  NX_CLF_DISABLE_DYNAMIC_CCD = 131072,
  NX_CLF_ADHERE = 262144,
  NX_CLF_HARD_STRETCH_LIMITATION = 524288,
  NX_CLF_UNTANGLING = 1048576,
  NX_CLF_INTER_COLLISION = 2097152,
};

enum NxClothAttachmentFlag : unsigned {
  NX_CLOTH_ATTACHMENT_TWOWAY = 1,
  NX_CLOTH_ATTACHMENT_TEARABLE = 2,
};

enum NxMeshDataFlags : unsigned {
  NX_MDF_16_BIT_INDICES = 1,
};

// What the last write changed (NxMeshData::dirtyBufferFlagsPtr).
enum NxMeshDataDirtyBufferFlags : unsigned {
  NX_MDF_VERTICES_POS_DIRTY = 1,
  NX_MDF_VERTICES_NORMAL_DIRTY = 2,
  NX_MDF_INDICES_DIRTY = 4,
  NX_MDF_PARENT_INDICES_DIRTY = 8,
};

// Receive buffers the cloth writes its vertices into (owned by the caller). Counts
// are written through the pointers; a null buffer is not written.
struct VBASE_IMPEXP NxMeshData {
  void* verticesPosBegin = nullptr;
  void* verticesNormalBegin = nullptr;
  unsigned verticesPosByteStride = 0;
  unsigned verticesNormalByteStride = 0;
  unsigned maxVertices = 0;
  unsigned* numVerticesPtr = nullptr;
  void* indicesBegin = nullptr;
  unsigned indicesByteStride = 0;
  unsigned maxIndices = 0;
  unsigned* numIndicesPtr = nullptr;
  void* parentIndicesBegin = nullptr;
  unsigned parentIndicesByteStride = 0;
  unsigned maxParentIndices = 0;
  unsigned* numParentIndicesPtr = nullptr;
  unsigned* dirtyBufferFlagsPtr = nullptr;
  unsigned flags = 0;  // NxMeshDataFlags
  // Every given buffer has its count pointer and a stride that holds its values.
  bool isValid() const;
};

struct VBASE_IMPEXP NxClothDesc {
  NxClothMesh* clothMesh = nullptr;
  VisVector_cl globalPosition{0, 0, 0};
  VisMatrix3x3_cl globalOrientation;
  float thickness = 0.01f;
  float selfCollisionThickness = 0.0f;
  float density = 1.0f;
  float bendingStiffness = 1.0f;
  float stretchingStiffness = 1.0f;
  float dampingCoefficient = 0.5f;
  float friction = 0.5f;
  float collisionResponseCoefficient = 0.2f;
  float attachmentResponseCoefficient = 0.2f;
  float relativeGridSpacing = 0.25f;
  unsigned solverIterations = 5;
  VisVector_cl externalAcceleration{0, 0, 0};
  VisVector_cl windAcceleration{0, 0, 0};
  int collisionGroup = 0;
  NxGroupsMask groupsMask;
  unsigned flags = NX_CLF_GRAVITY;  // NxClothFlag
  NxMeshData meshData;
  void* userData = nullptr;
  const char* name = nullptr;
  void* compartment = nullptr;
  // The SDK's test: a mesh, finite pose, thickness >= 0, density > 0, stiffnesses,
  // damping and friction in 0..1, response coefficients >= 0, at least one solver
  // iteration, grid spacing at least 0.01, and valid receive buffers.
  bool isValid() const;
};

// Per-vertex constraint of a cloth: the vertex keeps within maxDistance of its
// constrain position (bias, and the collision sphere's radius and distance, are
// kept only).
struct NxClothConstrainCoefficients {
  float maxDistance = 0.0f;
  float maxDistanceBias = 0.0f;
  float collisionSphereRadius = 0.0f;
  float collisionSphereDistance = 0.0f;
};

// What the soft body behind a cloth runs with, read back from it: the stiffness of
// its edge links and of its bending links (0 without bending links), its friction,
// its solver passes, its margin against shapes, the share of velocity its last step
// damped away, the shares of its load and of its contact impulses that bodies take,
// whether it meets rigid bodies and how many particles touched one in its last step.
struct NxClothSoftBodyState {
  float stretchingStiffness = 0.0f;
  float bendingStiffness = 0.0f;
  float friction = 0.0f;
  unsigned solverIterations = 0;
  float margin = 0.0f;
  float damping = 0.0f;
  float attachmentResponse = 0.0f;
  float collisionResponse = 0.0f;
  bool meetsRigidBodies = false;
  unsigned rigidContacts = 0;
};

class VBASE_IMPEXP NxCloth : public VRefCounter {
 public:
  ~NxCloth() override;
  NxCloth(const NxCloth&) = delete;
  NxCloth& operator=(const NxCloth&) = delete;

  // False once the cloth has left its scene (released, or the module went).
  bool isAlive() const;
  NxClothMesh* getClothMesh() const;
  // Vertices as the receive buffers number them: the mesh's source vertices.
  unsigned getNumberOfParticles() const;
  // Current positions (or velocities) of the vertices, stride bytes apart.
  void getPositions(void* buffer, unsigned byteStride = 12) const;
  void getVelocities(void* buffer, unsigned byteStride = 12) const;
  VisVector_cl getPosition(unsigned vertex) const;
  // The box around all particles (invalid for a dead cloth).
  void getWorldBounds(VisBoundingBox_cl& bounds) const;

  // Attaches the particles inside the shape (see the header comment). Flags:
  // NxClothAttachmentFlag.
  void attachToShape(const NxShape* shape, unsigned attachmentFlags);
  void detachFromShape(const NxShape* shape);
  // The shape a vertex is attached to, or null.
  const NxShape* getVertexAttachmentShape(unsigned vertex) const;
  unsigned getAttachedParticleCount() const;

  // One coefficient per vertex (getNumberOfParticles); null drops them.
  void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients);
  // One position per vertex, byteStride apart (three floats each).
  void setConstrainPositions(const void* positions, unsigned byteStride = 12);
  bool hasConstraints() const;

  // Within radius of the position every free particle gets the force, falling off
  // with the square of the distance: NX_VELOCITY_CHANGE adds it to the velocity,
  // NX_IMPULSE divides it by the particle's mass, NX_FORCE acts over the next tick.
  void addDirectedForceAtPos(const VisVector_cl& position, const VisVector_cl& force, float radius,
                             NxForceMode mode = NX_FORCE);
  // The last push given, for its callers (zero radius before any).
  void getLastPush(VisVector_cl& position, VisVector_cl& force, float& radius) const;

  void setWindAcceleration(const VisVector_cl& acceleration);
  VisVector_cl getWindAcceleration() const;
  void setExternalAcceleration(const VisVector_cl& acceleration);
  VisVector_cl getExternalAcceleration() const;

  void setStretchingStiffness(float stiffness);  // 0..1
  float getStretchingStiffness() const;
  void setBendingStiffness(float stiffness);  // 0..1
  float getBendingStiffness() const;
  void setDampingCoefficient(float damping);  // 0..1
  float getDampingCoefficient() const;
  void setAttachmentResponseCoefficient(float coefficient);  // 0..1
  float getAttachmentResponseCoefficient() const;
  void setCollisionResponseCoefficient(float coefficient);  // at least 0
  float getCollisionResponseCoefficient() const;
  void setSelfCollisionThickness(float thickness);  // at least 0
  float getSelfCollisionThickness() const;
  void setSolverIterations(unsigned iterations);  // at least 1
  unsigned getSolverIterations() const;
  void setFlags(unsigned flags);
  unsigned getFlags() const;
  void setGroup(int group);
  int getGroup() const;
  void setGroupsMask(const NxGroupsMask& mask);
  NxGroupsMask getGroupsMask() const;
  void setFriction(float friction);
  float getFriction() const;
  void setThickness(float thickness);
  float getThickness() const;
  float getDensity() const;
  NxClothSoftBodyState getSoftBodyState() const;
  void setName(const char* name);
  const char* getName() const;

  // The receive buffers (as the description gave them, or replaced here).
  void setMeshData(const NxMeshData& data);
  NxMeshData getMeshData() const;

  void* userData = nullptr;

 private:
  friend class vPhysXScene;
  NxCloth();
  VisBoundingBox_cl m_bounds;
  std::unique_ptr<NxClothImpl> m_pImpl;
};
