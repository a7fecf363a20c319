// A scene entity whose model is simulated as cloth: a ship's sails and flags, and
// ropes. Its cloth values come from an XML configuration (fallback values when it
// does not load); CommonInit makes the cloth (ClothMesh) from its model, pins it to
// the shapes of its linked collision entities and hands the simulated vertices back
// to the model through a vertex deformer every frame. It is parented to its ship and
// scaled with it, pushed by hits, and a rope hangs between the bodies it is
// attached to.
#pragma once

#include "engine/base/VCallback.h"
#include "engine/base/VString.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/physics/NxCloth.h"

#include <vector>

class ClothMesh;
class NxActor;
class vPhysXRigidBody;

class ClothEntity : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  V_DECLARE_DYNCREATE(ClothEntity)
 public:
  // Raised by every cloth entity as it goes, with the entity (a BaseEntityDataObject):
  // holders of sails listen here rather than to every entity that goes.
  static VCallback OnClothDestroyed;

  // A local push of the cloth: a velocity change within a radius around a point.
  struct Push {
    VisVector_cl position{0, 0, 0};
    VisVector_cl velocityChange{0, 0, 0};
    float radius = 0.0f;
  };
  // The entity's own cloth values. The configuration overrides the stiffness,
  // damping and response values, which stay on the entity: the cloth is made from
  // the description alone. When the configuration does not load, the grid spacing,
  // iterations, thickness, friction, density and the flags of the switches stand in
  // for the description's.
  struct Parameters {
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float friction = 0.5f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float dampingCoefficient = 0.5f;
    float attachmentResponseCoefficient = 0.2f;
    float collisionResponseCoefficient = 0.2f;
    float relativeGridSpacing = 0.025f;
    int solverIterations = 3;
    bool gravity = true, bending = false, bendingOrtho = false, damping = false, comDamping = false,
         disableCollision = false, twoWayCollision = false, selfCollision = false, hardware = false,
         visualisation = false;
  };

  ClothEntity();
  ~ClothEntity() override;

  void SetConfigFile(const char* file) { m_sConfigFile = file; }
  const char* GetConfigFile() const { return m_sConfigFile.AsChar(); }
  // Makes the cloth (see the class comment); nothing while the engine runs its editor.
  void CommonInit();
  const NxClothDesc& GetDescription() const { return m_description; }
  const Parameters& GetParameters() const { return m_parameters; }
  // Presets the entity's values before CommonInit reads the configuration.
  void SetParameters(const Parameters& parameters) { m_parameters = parameters; }
  // Also the cloth's, once it exists.
  void SetStretchingStiffness(float stiffness);
  bool UsesConstraintCoefficient() const { return m_bUseConstraintCoefficient; }
  float GetConstraintDistance() const { return m_fConstraintDistance; }
  ClothMesh* GetClothMesh() const;
  // The simulated cloth, or null (no model with triangles, no physics).
  NxCloth* GetCloth() const;

  // Hangs the cloth on the first shape of the entity's rigid body, both ways: true
  // when the cloth exists and the entity has a vPhysXRigidBody, else false and the
  // cloth stays free.
  bool AttachToEntity(VisBaseEntity_cl* entity);
  // The entities the cloth was hung on, in order; one that leaves the world drops out.
  const std::vector<VisBaseEntity_cl*>& GetAnchors() const { return m_anchors; }
  // Where the cloth is held: for each anchor, the middle of its attached vertices.
  std::vector<VisVector_cl> GetEndPoints() const;
  // Parents the linked collision entities (their world pose becoming their pose
  // under the parent) and then the cloth to the parent.
  void AttachToParent(VisObject3D_cl* parent) override;
  // Scales the linked collision entities (and their offsets) and the cloth.
  int SetScaling(const VisVector_cl& scaling);
  using VisBaseEntity_cl::SetScaling;
  bool GetLocalSpaceWind() const { return m_bLocalSpaceWind != 0; }
  void SetLocalSpaceWind(int on) { m_bLocalSpaceWind = on; }
  // Added to the engine's time for the gusts of local-space wind.
  int GetWindPhase() const { return m_iWindPhase; }
  void SetWindPhase(int phase) { m_iWindPhase = phase; }
  const std::vector<VisTypedEngineObject_cl*>& GetLinks() const { return m_links; }
  // With the constraint coefficient: each vertex's start position in the entity's
  // space, and where that is in the world this frame (three floats each).
  const std::vector<float>& GetLocalConstraintPositions() const { return m_localConstraintPositions; }
  const std::vector<float>& GetWorldConstraintPositions() const { return m_worldConstraintPositions; }

  // 12 (sails hit; p1 the hit record) pushes the cloth at the hit with 50 times the
  // projectile's velocity within 5.0; 24 with 100 times within 10.0. Links: 11003
  // offers "Cloth" ("cloth"); 11004 allows PhysXCollisionEntity objects only; 11005
  // appends the object to the links, 11006 removes its first entry. Then the engine's
  // own handling.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override;
  void OnDeserializationCallback(void* context) override { CommonInit(); }
  // With the constraint coefficient: the constraint positions follow the entity.
  void PreThinkFunction() override;
  // The visibility box follows the cloth.
  void ThinkFunction() override;
  // Entity data, then "ARCH", version 4, link count, links, configuration file, "EOA".
  void Serialize(VArchive& ar) override;
  // A destroyed linked entity leaves the links, a destroyed anchor the anchors.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The last push the cloth was given.
  bool WasPushed() const { return m_bPushed; }
  const Push& GetLastPush() const { return m_push; }

 protected:
  static void BuildVarList(VARTABLE& t);
  void PushAt(const VisVector_cl& position, const VisVector_cl& velocityChange, float radius);
  bool ReadConfig();
  void UseFallbackValues();
  void SetUpConstraints(NxCloth* cloth);
  void PinToLinks(NxCloth* cloth);
  void ReleaseShapeCopies();
  // The cloth's world bounds as the entity's visibility box.
  void FitVisibilityBox();
  // Listens to entity destruction only while it holds links or anchors: most sails
  // hold neither once set up, and every wreck that goes would call each of them.
  void WatchReferences();

  // The mesh's cloth, which lives as long as the mesh: read by every frame's think, so
  // kept here, first, where the think pass fetches the entity's memory.
  NxCloth* m_pCloth = nullptr;
  std::vector<VisTypedEngineObject_cl*> m_links;
  NxClothDesc m_description;
  VSmartPtr<ClothMesh> m_spClothMesh;
  Parameters m_parameters;
  int m_bLocalSpaceWind = 0;
  VString m_sConfigFile;
  bool m_bUseConstraintCoefficient = false;
  float m_fConstraintDistance = 0.0f;
  std::vector<NxClothConstrainCoefficients> m_coefficients;
  std::vector<float> m_localConstraintPositions;
  std::vector<float> m_worldConstraintPositions;
  int m_iWindPhase = 0;
  Push m_push;
  bool m_bPushed = false;
  std::vector<VisBaseEntity_cl*> m_anchors;
  // With the constraint coefficient the cloth is pinned to copies of the linked
  // shapes: one kinematic actor per link, keeping its place to the entity.
  struct ShapeCopies {
    NxActor* actor = nullptr;
    VisVector_cl offset{0, 0, 0};  // in the entity's frame
    VisMatrix3x3_cl rotation;      // relative to the entity's
  };
  std::vector<ShapeCopies> m_shapeCopies;
  class vPhysXModule* m_pCopiesModule = nullptr;
};
