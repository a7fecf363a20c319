// The physics module the physics plug-in installs on the application: a rigid-body
// simulation over Bullet. VisionApp_cl::Run calls OnRunPhysics(frame time), which
// steps the world in fixed ticks, then FetchPhysicsResults, which writes every
// object's pose to its owner entity and delivers the frame's contacts; then
// OnPhysicsSimulationFinished fires. The world's terrain and static geometry
// (Vision::World) collide with the bodies. Same inputs give the same frames.
#pragma once

#include "engine/base/VisMath.h"

#include "engine/base/VRefCounter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NxActor;
class NxCloth;
struct NxClothDesc;
class NxClothMesh;
class NxStream;
class VPhysXShapeProxy;
class NxD6Joint;
struct NxD6JointDesc;
struct NxShapeDesc;
class vPhysXObject;
class vPhysXScene;
class VisPhysicsRaycastBase_cl;

class VBASE_IMPEXP IVisPhysicsModule_cl {
 public:
  virtual ~IVisPhysicsModule_cl() = default;
  // Module type; 1 is the engine's built-in minimal module.
  virtual int GetType() const { return 2; }
  virtual void OnRunPhysics(float dt) {}
  virtual void FetchPhysicsResults() {}
};

class VBASE_IMPEXP vPhysXModule : public IVisPhysicsModule_cl {
 public:
  vPhysXModule();
  ~vPhysXModule() override;
  vPhysXModule(const vPhysXModule&) = delete;
  vPhysXModule& operator=(const vPhysXModule&) = delete;

  static vPhysXModule* GetInstance();  // null until the physics plug-in started
  // Objects attached while a module is installed are simulated by it.
  static void SetInstance(vPhysXModule* m);

  // Debug drawing of the bodies (drawing only).
  void SetDebugRendering(bool on) { m_debug = on; }
  bool GetDebugRendering() const { return m_debug; }
  // Fixed ticks: each frame runs as many ticks of 1/ticksPerSecond as the frame time
  // holds (the rest carries over), at most maxTicks (the time beyond is dropped).
  // ticksPerSecond 0 runs one tick of the frame time per frame.
  void SetPhysicsTickCount(int ticksPerSecond, int maxTicks);
  int GetPhysicsTickCount() const { return m_ticks; }
  int GetMaxTickCount() const { return m_maxTicks; }
  // Kept for the caller; the stepping is always the one above.
  void SetTimeStepMethod(int m) { m_stepMethod = m; }
  int GetTimeStepMethod() const { return m_stepMethod; }
  // Unnamed switches of the launcher's start-up, kept for the caller: the stand-in
  // always simulates synchronously inside the frame.
  void SetUseAsynchronousPhysics(bool on) { m_async = on; }
  bool GetUseAsynchronousPhysics() const { return m_async; }
  virtual void SetAlwaysSimulate(bool on) { m_alwaysSimulate = on; }
  bool GetAlwaysSimulate() const { return m_alwaysSimulate; }
  // (0, 0, -9.8) by default.
  void SetGlobalGravity(const VisVector_cl& g);
  const VisVector_cl& GetGlobalGravity() const { return m_gravity; }
  // Whether objects of the two groups (0..31) collide; all pairs do at first.
  void SetGroupCollisionFlag(int a, int b, bool on);
  bool GetGroupCollisionFlag(int a, int b) const;
  // As GetGroupCollisionFlag for groups known to be in 0..31 (the broadphase's filter).
  bool GroupsCollide(int a, int b) const { return !m_groupFlags[a & 31][b & 31]; }
  // Skin width: how deep touching shapes may sink into each other before the solver
  // pushes them apart (Bullet's allowed penetration, the solver's linear slop).
  // 0 by default; negative or non-finite values are refused (false).
  bool SetSkinWidth(float width);
  float GetSkinWidth() const { return m_fSkinWidth; }
  // Sleep energy: a dynamic body made afterwards falls asleep once its kinetic energy
  // per unit mass stays below it. Bullet compares speeds, so the energy E becomes a
  // linear threshold of sqrt(2E) and an angular one 1.25 times that (Bullet's own
  // proportion); the default 0.32 gives Bullet's defaults (0.8 and 1.0). Negative or
  // non-finite values are refused (false).
  bool SetSleepEnergy(float energy);
  float GetSleepEnergy() const { return m_fSleepEnergy; }
  // The scale of the joint limits in the debug drawing: drawing only, kept for
  // reading back. Non-finite values are refused (false).
  bool SetJointLimitDrawing(float scale);
  float GetJointLimitDrawing() const { return m_fJointLimitDrawing; }

  void OnRunPhysics(float dt) override;
  void FetchPhysicsResults() override;
  // Ticks run by the last OnRunPhysics, and since the module was made.
  int GetLastTickCount() const { return m_lastTicks; }
  uint64_t GetTotalTickCount() const { return m_totalTicks; }

  // Casts the query's ray from vRayStart to vRayEnd against the bodies, controllers,
  // static geometry and terrain whose group the query's filter lets through, and
  // calls its OnHit once per thing met, nearest first, until OnHit returns false.
  // False when the ray met nothing it wants (VisPhysicsRaycastBase_cl::WantsHitOn) or
  // the query is null.
  bool PerformRaycast(VisPhysicsRaycastBase_cl* query);
  // PerformRaycast for each of several queries at the cost of little more than one;
  // each result as PerformRaycast would give it (results may be null).
  void PerformRaycasts(VisPhysicsRaycastBase_cl* const* queries, int count, bool* results = nullptr);

  // Simulated objects, oldest first.
  int GetObjectCount() const;

  // Free actors and joints (ragdolls). A dynamic actor of one shape at the pose, its
  // mass the shape's volume times the density (1 when that gives none) and centred
  // on the shape; it belongs to the owner (contacts, ray-cast hits, filter) without
  // moving it. Released with ReleaseActor (its joints go first) or with the module.
  NxActor* CreateDynamicActor(vPhysXObject* owner, const NxShapeDesc& shape, const VisVector_cl& position,
                              const VisMatrix3x3_cl& rotation, float density);
  void ReleaseActor(NxActor* actor);
  // A joint (NxJoint.h) between two actors of this module; null, logged, for an
  // invalid description.
  NxD6Joint* CreateD6Joint(const NxD6JointDesc& desc);
  void ReleaseJoint(NxD6Joint* joint);
  int GetJointCount() const;
  // Flags of a pair of actors (NxContactPairFlag), forgotten when either goes.
  void SetActorPairFlags(NxActor* a, NxActor* b, unsigned flags);
  unsigned GetActorPairFlags(NxActor* a, NxActor* b) const;

  // Cloth (NxCloth.h) in the module's scene: null, logged, for a description that
  // fails its validity test. The scene holds a reference until ReleaseCloth (a cloth
  // of another scene, or one released before, is ignored). Cloths, oldest first.
  NxCloth* CreateCloth(const NxClothDesc& desc);
  void ReleaseCloth(NxCloth* cloth);
  int GetClothCount() const;
  NxCloth* GetCloth(int i) const;

  // The shape cache: cooked shapes by key, held until the module goes. Adding a key
  // again replaces the entry.
  VPhysXShapeProxy* FindShape(const char* key) const;
  void AddShape(VPhysXShapeProxy* shape);
  int GetShapeCount() const { return (int)m_shapes.size(); }
  // Writes cooked data as "<model>_data\<name>.physx" below the engine's output
  // folder, making the folders; the file manager finds it there when the output
  // folder is a data folder, as the program's folder is. A leading "\" or "/" of
  // the model name is dropped unless a second "\" follows. False when nothing could
  // be written (also while no output folder is set: nothing is cached on disk).
  bool CacheBuffer(const char* model, const char* name, const void* data, size_t size);
  // The path CacheBuffer writes, relative to the output folder.
  static std::string GetCachePath(const char* model, const char* name);

 private:
  friend class vPhysXObject;
  friend class vPhysXRigidBody;
  friend class vPhysXCharacterController;
  friend class vPhysXScene;
  vPhysXScene& GetScene();
  void Register(vPhysXObject* obj);
  void Unregister(vPhysXObject* obj);

  bool m_debug = false, m_async = false, m_alwaysSimulate = true;
  int m_ticks = 60, m_maxTicks = 5, m_stepMethod = 0;
  VisVector_cl m_gravity{0, 0, -9.8f};
  bool m_groupFlags[32][32] = {};  // true: the pair does not collide
  float m_fSkinWidth = 0.0f;
  float m_fSleepEnergy = 0.32f;
  float m_fJointLimitDrawing = 0.0f;
  double m_accumulator = 0.0;
  int m_lastTicks = 0;
  uint64_t m_totalTicks = 0;
  uint64_t m_nextSerial = 1;
  std::unique_ptr<vPhysXScene> m_pScene;
  std::vector<VSmartPtr<VPhysXShapeProxy>> m_shapes;
};

// The physics SDK's parameters by their numbers in its enumeration, applied to the
// installed module: 1 (skin width) and 77 (default sleep energy) reach the
// simulation (vPhysXModule::SetSkinWidth, SetSleepEnergy), 29 (the joint limits'
// drawing scale) is kept as a drawing setting. Any other number, and a value the
// module refuses, is refused: false and a log line naming the parameter.
class VBASE_IMPEXP NxPhysicsSDK {
 public:
  enum Parameter { SKIN_WIDTH = 1, VISUALIZE_JOINT_LIMITS = 29, DEFAULT_SLEEP_ENERGY = 77 };
  enum HardwareVersion { HW_VERSION_NONE = 0 };
  bool setParameter(int param, float value);
  // The value in effect; 0 for a parameter the stand-in does not have.
  float getParameter(int param) const;
  // The cloth mesh cooked into the stream (NxClothMesh.h); null, logged, when the
  // stream's data is not a whole cooked mesh.
  NxClothMesh* createClothMesh(const NxStream& stream);
  // No physics hardware runs anything here.
  int getHWVersion() const { return HW_VERSION_NONE; }
};
VBASE_IMPEXP extern NxPhysicsSDK* gPhysicsSDK;
