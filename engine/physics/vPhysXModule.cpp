// The physics module: settings, fixed ticks, the registry of simulated objects.
#include "engine/physics/vPhysXModule.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"

#include "engine/physics/NxCloth.h"
#include "engine/physics/NxClothMesh.h"
#include "engine/physics/VPhysXShapeProxy.h"
#include "engine/physics/vPhysXObject.h"
#include "engine/physics/bullet/vPhysXScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Holds the installed physics module and the settings it applies to its scene: fixed-tick
// stepping, gravity, group collision flags, and solver and sleep settings, plus a cache of cooked
// shapes and of cooked files on disk. GetScene makes the scene (vPhysXScene) on first need, and
// the scene holds the simulated objects, actors, joints and cloths. Most module methods check
// their input and forward to the scene, while const queries return zero rather than make a scene.
// Each frame calls OnRunPhysics, which turns frame time into ticks, and then FetchPhysicsResults.
// NxPhysicsSDK's parameter calls reach whichever module GetInstance returns.
vPhysXModule* g_module = nullptr;
NxPhysicsSDK g_sdk;
}  // namespace

NxPhysicsSDK* gPhysicsSDK = nullptr;

vPhysXModule* vPhysXModule::GetInstance() { return g_module; }

void vPhysXModule::SetInstance(vPhysXModule* m) {
  g_module = m;
  // gPhysicsSDK points at the one SDK object of this file only while a module is installed, so it
  // is null exactly when GetInstance is.
  gPhysicsSDK = m ? &g_sdk : nullptr;
}

vPhysXModule::vPhysXModule() = default;

vPhysXModule::~vPhysXModule() {
  // Objects outliving the module keep their settings and stop being simulated.
  if (m_pScene) {
    // The loop walks a copy of the scene's list, so it is unaffected if releasing an object
    // changes that list.
    const std::vector<vPhysXObject*> objects = m_pScene->Objects();
    for (vPhysXObject* o : objects) o->ReleaseFromModule();
  }
  m_pScene.reset();
  // Another module may have been installed since this one, so the instance is cleared only if it
  // is still this one.
  if (g_module == this) SetInstance(nullptr);
}

vPhysXScene& vPhysXModule::GetScene() {
  // The scene is made lazily; the const queries below test m_pScene instead, so reading a count
  // never creates a scene.
  if (!m_pScene) m_pScene = std::make_unique<vPhysXScene>(*this);
  return *m_pScene;
}

void vPhysXModule::Register(vPhysXObject* obj) {
  obj->m_pModule = this;
  // Serials start at 1 and only grow, so every registration, even of an object registered before,
  // gets a new number.
  obj->m_iSerial = m_nextSerial++;
  GetScene().AddObject(obj);
}

void vPhysXModule::Unregister(vPhysXObject* obj) {
  // With no scene there is nothing to remove, but the object is detached either way.
  if (m_pScene) m_pScene->RemoveObject(obj);
  obj->m_pModule = nullptr;
}

int vPhysXModule::GetObjectCount() const { return m_pScene ? (int)m_pScene->Objects().size() : 0; }


NxActor* vPhysXModule::CreateDynamicActor(vPhysXObject* owner, const NxShapeDesc& shape, const VisVector_cl& position,
                                          const VisMatrix3x3_cl& rotation, float density) {
  const btTransform pose(vPhysXScene::ToBt(rotation), vPhysXScene::ToBt(position));
  return GetScene().CreateFreeActor(owner, shape, pose, density);
}

void vPhysXModule::ReleaseActor(NxActor* actor) {
  if (actor && m_pScene) m_pScene->DestroyActor(actor);
}

NxD6Joint* vPhysXModule::CreateD6Joint(const NxD6JointDesc& desc) {
  NxD6Joint* joint = GetScene().CreateD6Joint(desc);
  if (!joint) Vision::Error.Warning("Physics: a joint needs two different actors of this scene and a usable frame");
  return joint;
}

void vPhysXModule::ReleaseJoint(NxD6Joint* joint) {
  if (joint && m_pScene) m_pScene->ReleaseJoint(joint);
}

int vPhysXModule::GetJointCount() const { return m_pScene ? m_pScene->GetJointCount() : 0; }

void vPhysXModule::SetActorPairFlags(NxActor* a, NxActor* b, unsigned flags) {
  GetScene().SetActorPairFlags(a, b, flags);
}

unsigned vPhysXModule::GetActorPairFlags(NxActor* a, NxActor* b) const {
  return m_pScene ? m_pScene->GetActorPairFlags(a, b) : 0;
}

NxCloth* vPhysXModule::CreateCloth(const NxClothDesc& desc) {
  NxCloth* cloth = GetScene().CreateCloth(desc);
  if (!cloth) Vision::Error.Warning("Physics: a cloth needs a valid description (NxClothDesc::isValid)");
  return cloth;
}

void vPhysXModule::ReleaseCloth(NxCloth* cloth) {
  if (cloth && m_pScene) m_pScene->ReleaseCloth(cloth);
}

int vPhysXModule::GetClothCount() const { return m_pScene ? (int)m_pScene->Cloths().size() : 0; }

// The scene's cloth list is indexed directly, so the scene must exist and i must lie in
// 0..GetClothCount()-1.
NxCloth* vPhysXModule::GetCloth(int i) const { return m_pScene->Cloths()[(size_t)i]; }

VPhysXShapeProxy* vPhysXModule::FindShape(const char* key) const {
  if (!key) return nullptr;
  // This is a linear search with exact string comparison; AddShape keeps keys unique, so at most
  // one entry matches.
  for (const VSmartPtr<VPhysXShapeProxy>& s : m_shapes)
    if (std::strcmp(s->GetKey(), key) == 0) return s;
  return nullptr;
}

void vPhysXModule::AddShape(VPhysXShapeProxy* shape) {
  if (!shape) return;
  for (VSmartPtr<VPhysXShapeProxy>& s : m_shapes)
    if (std::strcmp(s->GetKey(), shape->GetKey()) == 0) {
      // The entry is replaced in place, so it keeps its position and the list drops its reference
      // to the old proxy.
      s = shape;
      return;
    }
  m_shapes.emplace_back(shape);
}

std::string vPhysXModule::GetCachePath(const char* model, const char* name) {
  const char* file = model ? model : "";
  // For example, "/cars/jeep" with name "hull" gives "cars/jeep_data\hull.physx", while
  // "\\srv\jeep" keeps both leading backslashes.
  if ((file[0] == '\\' || file[0] == '/') && file[1] != '\\') ++file;
  std::string path(file);
  path += "_data\\";
  path += name ? name : "";
  path += ".physx";
  return path;
}

bool vPhysXModule::CacheBuffer(const char* model, const char* name, const void* data, size_t size) {
  // Null data is accepted only with size 0, which writes an empty file; a missing or empty model
  // or name refuses.
  if (!model || !*model || !name || !*name || (!data && size > 0)) return false;
  const std::string relative = GetCachePath(model, name);
  // Without an output folder there is no cache on disk (the current folder may be
  // anything, a source tree say).
  const char* output = Vision::File.GetOutputDirectory();
  if (!output || !*output) return false;
  const std::string folder = output;
  // Only the folder part of the relative path is created, below the output folder; Create is then
  // given the relative path itself.
  const std::string dir = VFileHelper::GetDirectory(VFileHelper::NormalizePath(relative.c_str()).c_str());
  if (!VFileHelper::MkDirRecursive(VPathHelper::CombineDirAndFile(folder.c_str(), dir.c_str()).c_str())) {
    Vision::Error.Warning("Physics: cannot make the folder of %s", relative.c_str());
    return false;
  }
  // The folder listings the file manager keeps must see the new folder and file.
  Vision::File.ClearCache();
  IVFileOutStream* out = Vision::File.Create(relative.c_str());
  if (!out) {
    Vision::Error.Warning("Physics: cannot write %s", relative.c_str());
    return false;
  }
  // The result is true only when every byte was written, and the stream is closed in either case.
  const bool whole = out->Write(data, size) == size;
  out->Close();
  Vision::File.ClearCache();
  return whole;
}

void vPhysXModule::SetPhysicsTickCount(int ticksPerSecond, int maxTicks) {
  // A negative rate becomes 0 (one tick per frame), and the cap is at least one tick.
  m_ticks = std::max(0, ticksPerSecond);
  m_maxTicks = std::max(1, maxTicks);
}

void vPhysXModule::SetGlobalGravity(const VisVector_cl& g) {
  m_gravity = VisVector_cl(g.x, g.y, g.z);
  if (m_pScene) m_pScene->SetGravity(m_gravity);
}

void vPhysXModule::SetGroupCollisionFlag(int a, int b, bool on) {
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return;
  // If the pair already has this state, nothing happens, so the scene's filters are not refreshed.
  if (m_groupFlags[a][b] == !on) return;
  // Stored as "collision disabled" so that a fresh module collides everything.
  m_groupFlags[a][b] = m_groupFlags[b][a] = !on;
  if (m_pScene) m_pScene->RefreshAllFilters();
}

bool vPhysXModule::GetGroupCollisionFlag(int a, int b) const {
  // Out-of-range groups read as colliding, which matches a fresh module.
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return true;
  return !m_groupFlags[a][b];
}

bool vPhysXModule::SetSkinWidth(float width) {
  if (!std::isfinite(width) || width < 0.0f) return false;
  m_fSkinWidth = width;
  // The solver settings are applied to an existing scene at once, whereas the sleep energy below
  // touches no existing scene.
  if (m_pScene) m_pScene->ApplySolverSettings();
  return true;
}

bool vPhysXModule::SetSleepEnergy(float energy) {
  if (!std::isfinite(energy) || energy < 0.0f) return false;
  m_fSleepEnergy = energy;
  return true;
}

bool vPhysXModule::SetJointLimitDrawing(float scale) {
  if (!std::isfinite(scale)) return false;
  m_fJointLimitDrawing = scale;
  return true;
}

void vPhysXModule::OnRunPhysics(float dt) {
  // The count is reset first, so a refused frame time reports 0 ticks.
  m_lastTicks = 0;
  // The test !(dt > 0) also rejects NaN.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  int ticks = 1;
  float tickTime = dt;
  if (m_ticks > 0) {
    tickTime = 1.0f / (float)m_ticks;
    m_accumulator += dt;
    // A frame time of exactly one tick must give one tick despite rounding.
    ticks = (int)std::floor(m_accumulator / tickTime + 1e-4);
    // With dt 0.2 this gives 12 ticks, which the default cap cuts to 5, and the rest of the time
    // is discarded rather than carried over.
    if (ticks > m_maxTicks) {
      ticks = m_maxTicks;
      m_accumulator = 0.0;
    } else {
      // The epsilon can make the remainder slightly negative, so it is clamped at 0. With dt 0.01
      // no tick runs and the 0.01 carries over.
      m_accumulator = std::max(0.0, m_accumulator - ticks * (double)tickTime);
    }
  }
  // Simulate is still called when the accumulator holds less than one tick; in that case ticks is
  // 0.
  GetScene().Simulate(ticks, tickTime);
  m_lastTicks = ticks;
  m_totalTicks += (uint64_t)ticks;
}

void vPhysXModule::FetchPhysicsResults() {
  if (!m_pScene) return;
  // Poses are written before contacts are delivered, so every owner already holds this frame's
  // pose when the contacts go out.
  m_pScene->WriteBackPoses();
  m_pScene->DeliverContacts();
}

bool vPhysXModule::PerformRaycast(VisPhysicsRaycastBase_cl* query) {
  if (!query) return false;
  return GetScene().Raycast(*query);
}

void vPhysXModule::PerformRaycasts(VisPhysicsRaycastBase_cl* const* queries, int count, bool* results) {
  // For a null array or a non-positive count, results is left untouched.
  if (!queries || count <= 0) return;
  GetScene().Raycasts(queries, count, results);
}

namespace {
const char* ParameterName(int param) {
  switch (param) {
    case NxPhysicsSDK::SKIN_WIDTH: return "skin width";
    case NxPhysicsSDK::VISUALIZE_JOINT_LIMITS: return "joint limit drawing";
    case NxPhysicsSDK::DEFAULT_SLEEP_ENERGY: return "default sleep energy";
    default: return "unknown";
  }
}
}  // namespace

bool NxPhysicsSDK::setParameter(int param, float value) {
  vPhysXModule* module = vPhysXModule::GetInstance();
  const char* why = "no physics module";
  if (module) {
    switch (param) {
      case SKIN_WIDTH:
        // Each setter refuses bad values itself; why records the reason for the log line below.
        if (module->SetSkinWidth(value)) return true;
        why = "not a width";
        break;
      case DEFAULT_SLEEP_ENERGY:
        if (module->SetSleepEnergy(value)) return true;
        why = "not an energy";
        break;
      case VISUALIZE_JOINT_LIMITS:
        if (module->SetJointLimitDrawing(value)) return true;
        why = "not a scale";
        break;
      default:
        why = "the simulation has no such setting";
        break;
    }
  }
  // One warning covers all three failures: no module, unknown parameter, or refused value.
  Vision::Error.Warning("Physics parameter %d (%s) = %g refused: %s", param, ParameterName(param), (double)value, why);
  return false;
}

NxClothMesh* NxPhysicsSDK::createClothMesh(const NxStream& stream) {
  NxClothMesh* mesh = NxClothMesh::Read(stream);
  if (!mesh) Vision::Error.Warning("Physics: the cooked cloth mesh is damaged or cut short");
  return mesh;
}

float NxPhysicsSDK::getParameter(int param) const {
  const vPhysXModule* module = vPhysXModule::GetInstance();
  if (!module) return 0.0f;
  if (param == SKIN_WIDTH) return module->GetSkinWidth();
  if (param == DEFAULT_SLEEP_ENERGY) return module->GetSleepEnergy();
  if (param == VISUALIZE_JOINT_LIMITS) return module->GetJointLimitDrawing();
  // Unknown parameters, and calls with no module installed, read as 0.
  return 0.0f;
}
