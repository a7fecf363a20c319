// Inside of a cloth (NxCloth.h): its Bullet soft body, stepped by hand in the
// scene's ticks (the rigid world itself stays a plain discrete world), its
// attachments, constraints and receive buffers. Only the physics module's own
// sources include this header (it brings in Bullet).
#pragma once

#include "engine/physics/NxCloth.h"
#include "engine/physics/NxClothMesh.h"

#include <BulletSoftBody/btSoftBody.h>

#include <memory>
#include <vector>

class vPhysXScene;

struct NxClothImpl {
  struct Attachment {
    int node = 0;
    NxActor* actor = nullptr;
    const NxShape* shape = nullptr;
    // The particle follows the actor from this place in the actor's frame; two way
    // (on a dynamic actor) the actor carries its share of the cloth's load too.
    bool twoWay = false;
    btVector3 local{0, 0, 0};
  };

  // A link to solve: its particles and Bullet's constants for it.
  struct Link {
    int a = 0, b = 0;
    btScalar c0 = 0, c1 = 0;
  };

  vPhysXScene* scene = nullptr;  // null once the cloth left its scene
  VSmartPtr<NxClothMesh> mesh;
  NxClothDesc desc;  // the settings in effect (desc.name unused: see name)
  VString name;
  btSoftBodyWorldInfo worldInfo;
  std::unique_ptr<btSoftBody> body;
  btSoftBody::Material* bending = nullptr;  // of the links across two edges
  std::vector<btScalar> nodeMass;           // as made (attached particles may weigh 0)
  std::vector<Attachment> attachments;
  std::vector<NxClothConstrainCoefficients> coefficients;  // per particle
  std::vector<btVector3> constrainPositions;               // per particle
  std::vector<char> constrained;                           // per particle
  std::vector<btVector3> pendingForces;                    // per particle, NX_FORCE
  // The particles, kept here rather than in the soft body's nodes (a few hundred bytes
  // each) so that a step walks only what it uses. The nodes get them only where Bullet
  // itself reads them (SyncNodes); the masses are kept in both.
  std::vector<btVector3> pos, prev, vel, nrm;  // prev: the position before the step
  std::vector<btScalar> invMass;               // 0 for a held particle
  std::vector<Link> links;                     // those Bullet would solve (m_c0 > 0), in its order
  std::vector<int> faces;                      // three particles a face
  // Collision with rigid bodies: the bodies met this step (scratch), whether the soft
  // body's distance fields are set up and for which shapes of the scene (its count of
  // shapes gone), the contacts of the last step, and the bodies they touched with
  // their velocities before the contacts were solved.
  std::vector<btCollisionObject*> candidates;
  bool fieldsReady = false;
  uint64_t fieldsRevision = 0;
  unsigned lastContacts = 0;
  struct Touched {
    btRigidBody* body = nullptr;
    btVector3 linear{0, 0, 0}, angular{0, 0, 0};
  };
  std::vector<Touched> touched;
  VisVector_cl pushPosition{0, 0, 0}, pushForce{0, 0, 0};
  float pushRadius = 0.0f;
  bool indicesWritten = false;
  // The last step wrote the receive buffers, and nothing has changed since.
  bool meshWrittenByStep = false;
  // Around the particles as the last step (or the build) left them. Kept in the handle,
  // which the cloth's owner reads every frame: one place to fetch rather than two.
  VisBoundingBox_cl* bounds = nullptr;

  // Makes the soft body from the description's mesh at its pose.
  void Build(const NxClothDesc& d);
  // Up to kStepGroup cloths stepped together, with the same results as one after the other.
  static constexpr size_t kStepGroup = 4;
  static void StepGroup(NxClothImpl* const* cloths, size_t count, float dt, const btVector3& gravity);
  // Ask for the memory a step reads, each once what the one before asked for has
  // arrived: this cloth's own fields; its soft body's settings, particles and links;
  // the poses of the actors holding it.
  void PrefetchFields() const;
  void PrefetchState() const;
  void PrefetchHolders() const;
  void WriteMeshData();
  void UpdateBounds();
  // Attachments to the actor go (it is being released).
  void DetachActor(const NxActor* actor);
  void ApplySettings();
  // Rigid-body collision on the soft body unless the flags disable it.
  void ApplyCollisionFlag();
  int NodeOf(unsigned vertex) const;
  void SetMass(int node, btScalar mass);
  // Bullet's constants (the links' rest lengths from where the particles are), then ours.
  void UpdateConstants();
  // A step in three parts: forces and the prediction, the constraints, then normals,
  // damping, the distance limits and the bounds. The first leaves the rest what it found.
  struct StepState {
    bool active = false;  // false: the cloth does not move this step
    bool linksOnly = false, comDamping = false, moved = false;
    btScalar vc = 0, loss = 0;
  };
  StepState StepBegin(float dt, const btVector3& gravity);
  void StepSolve(const StepState& state);
  // Bullet's soft versus rigid contacts of the predicted particles with the bodies
  // their box overlaps; true when there are any.
  bool FindContacts();
  // Bodies met two way keep the collision response coefficient's share of what the
  // contacts gave them, the others nothing.
  void ShareContactImpulses();
  void StepEnd(const StepState& state);
  // The particles into the soft body's nodes, or back from them.
  void SyncNodes();
  void SyncFromNodes();
};
