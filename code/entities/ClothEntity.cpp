// Sails, flags and ropes: the configuration, making the cloth and pinning it,
// constraint positions, links, parenting and scaling with the ship, hit pushes and
// the saved block.
#include "entities/ClothEntity.h"

#include "core/GameManager.h"
#include "entities/Cloth/ClothMesh.h"
#include "entities/Cloth/PhysXClothDeformer.h"
#include "entities/MsgPosOri.h"
#include "entities/PhysXCollisionEntity.h"
#include "Managers/SaveGameManager.h"
#include "util/MathTools.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VXmlRoot.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisWorld.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXEntity.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

namespace {
// Version written into the saved block; versions before 4 carried the fallback parameters, version
// 3 added the local-space wind.
const char kClothVersion = 4;
// Hit messages that push the cloth: a cannon ball through the sails, a blast.
const int kMsgSailsHit = 12;
const int kMsgBlast = 24;

struct FlagName {
  const char* name;
  unsigned value;
};
// Names are matched whole and case-sensitively against these entries.
const FlagName kFlagNames[] = {
    {"NX_CLF_PRESSURE", NX_CLF_PRESSURE},
    {"NX_CLF_STATIC", NX_CLF_STATIC},
    {"NX_CLF_DISABLE_COLLISION", NX_CLF_DISABLE_COLLISION},
    {"NX_CLF_SELFCOLLISION", NX_CLF_SELFCOLLISION},
    {"NX_CLF_VISUALIZATION", NX_CLF_VISUALIZATION},
    {"NX_CLF_GRAVITY", NX_CLF_GRAVITY},
    {"NX_CLF_BENDING", NX_CLF_BENDING},
    {"NX_CLF_BENDING_ORTHO", NX_CLF_BENDING_ORTHO},
    {"NX_CLF_DAMPING", NX_CLF_DAMPING},
    {"NX_CLF_COLLISION_TWOWAY", NX_CLF_COLLISION_TWOWAY},
    {"NX_CLF_TRIANGLE_COLLISION", NX_CLF_TRIANGLE_COLLISION},
    {"NX_CLF_TEARABLE", NX_CLF_TEARABLE},
    {"NX_CLF_HARDWARE", NX_CLF_HARDWARE},
    {"NX_CLF_COMDAMPING", NX_CLF_COMDAMPING},
    {"NX_CLF_VALIDBOUNDS", NX_CLF_VALIDBOUNDS},
    {"NX_CLF_FLUID_COLLISION", NX_CLF_FLUID_COLLISION},
    {"NX_CLF_DISABLE_DYNAMIC_CCD", NX_CLF_DISABLE_DYNAMIC_CCD},
    {"NX_CLF_ADHERE", NX_CLF_ADHERE},
    {"NX_CLF_HARD_STRETCH_LIMITATION", NX_CLF_HARD_STRETCH_LIMITATION},
    {"NX_CLF_UNTANGLING", NX_CLF_UNTANGLING},
    {"NX_CLF_INTER_COLLISION", NX_CLF_INTER_COLLISION},
};

// The names of a "flags" attribute, separated by '|', ',' or blanks; unknown names
// add nothing.
unsigned ParseFlags(const char* text) {
  // "NX_CLF_GRAVITY|NX_CLF_BENDING, FOO" gives gravity and bending; "FOO" adds nothing.
  std::string names(text);
  for (char& c : names)
    if (c == '|' || c == ',') c = ' ';
  std::istringstream words(names);
  unsigned flags = 0;
  std::string word;
  while (words >> word)
    for (const FlagName& f : kFlagNames)
      if (word == f.name) flags |= f.value;
  return flags;
}

// An attribute that is absent or does not parse leaves the value as it was.
void ReadFloat(const TiXmlElement* e, const char* key, float& value) {
  const char* text = e->Attribute(key);
  if (!text) return;
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  // Any parsed prefix counts: "0.5abc" gives 0.5, while "abc" leaves the value.
  if (end != text) value = v;
}

void ReadInt(const TiXmlElement* e, const char* key, int& value) {
  const char* text = e->Attribute(key);
  if (!text) return;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The long is cut to int without a range check.
  if (end != text) value = (int)v;
}

void ReadBool(const TiXmlElement* e, const char* key, bool& value) {
  if (const char* text = e->Attribute(key)) VString::ParseBool(text, value);
}

bool PhysicsHardware() { return gPhysicsSDK && gPhysicsSDK->getHWVersion() != NxPhysicsSDK::HW_VERSION_NONE; }

// The rigid body of a link (links are engine objects; bodies are their components).
vPhysXRigidBody* RigidBodyOfLink(VisTypedEngineObject_cl* link) {
  // Null for a null link or one without a rigid body.
  return link ? link->Components<vPhysXRigidBody>() : nullptr;
}
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(ClothEntity, VisBaseEntity_cl, &ClothEntity::BuildVarList)

void ClothEntity::BuildVarList(VARTABLE& t) {
  VAR_TEXT(t, ClothEntity, m_sConfigFile, VULPTYPE_FILE, "Config xml file", "");
}

ClothEntity::ClothEntity() = default;

// Static: fired by every cloth entity as it is destroyed.
VCallback ClothEntity::OnClothDestroyed;

ClothEntity::~ClothEntity() {
  // Listeners hear of the destruction before the entity stops watching its links and anchors.
  BaseEntityDataObject gone(&OnClothDestroyed, this);
  OnClothDestroyed.TriggerCallbacks(&gone);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);
  ReleaseShapeCopies();
}

ClothMesh* ClothEntity::GetClothMesh() const { return m_spClothMesh; }

NxCloth* ClothEntity::GetCloth() const { return m_pCloth; }

void ClothEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    // A destroyed game entity is dropped from the links, every occurrence of it.
    const VisTypedEngineObject_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
    m_links.erase(std::remove(m_links.begin(), m_links.end(), gone), m_links.end());
    // Watching stops once neither links nor anchors are left.
    WatchReferences();
  } else if (data->m_pSender == &Vision::Callbacks.OnObjectDestroyed) {
    // Anchors need not be game entities (a rope's barrel is a plain engine entity).
    const VTypedObject* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
    // A destroyed engine object is dropped from both anchors and links.
    m_anchors.erase(std::remove(m_anchors.begin(), m_anchors.end(), gone), m_anchors.end());
    m_links.erase(std::remove(m_links.begin(), m_links.end(), gone), m_links.end());
    WatchReferences();
  }
}

void ClothEntity::WatchReferences() {
  // Registered for both destruction callbacks while anything is referenced, deregistered from both
  // otherwise.
  if (!m_links.empty() || !m_anchors.empty()) {
    GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
    Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this);
  } else {
    GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
    Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);
  }
}

// ---- configuration ---------------------------------------------------------------------

bool ClothEntity::ReadConfig() {
  std::string text;
  // An empty name or an unreadable file is a failure, and CommonInit then uses the fallback
  // values.
  if (m_sConfigFile.IsEmpty() || !Vision::File.ReadTextFile(m_sConfigFile.AsChar(), text)) return false;
  TiXmlDocument doc;
  VParseXmlText(doc, text.c_str());
  if (doc.Error() || !doc.RootElement()) return false;
  // A file without properties has loaded: the description stays at its defaults.
  const TiXmlElement* p = doc.RootElement()->FirstChildElement("ClothProperties");
  // Every attribute below that is absent or does not parse keeps the value it had.
  if (!p) return true;
  ReadFloat(p, "RelativeGridSpacing", m_description.relativeGridSpacing);
  ReadFloat(p, "Thickness", m_description.thickness);
  ReadFloat(p, "Friction", m_description.friction);
  // Read through an int so that zero or a negative count becomes 0 rather than wrapping.
  int iterations = (int)m_description.solverIterations;
  ReadInt(p, "SolverIterations", iterations);
  m_description.solverIterations = iterations > 0 ? (unsigned)iterations : 0u;
  ReadFloat(p, "Density", m_description.density);
  bool wind = m_bLocalSpaceWind != 0;
  ReadBool(p, "LocalSpaceWind", wind);
  m_bLocalSpaceWind = wind;
  ReadBool(p, "UseConstaintCoefficient", m_bUseConstraintCoefficient);
  ReadFloat(p, "ConstraintDistance", m_fConstraintDistance);
  ReadFloat(p, "AttachmentResponseCoeff", m_parameters.attachmentResponseCoefficient);
  ReadFloat(p, "BendingStiffness", m_parameters.bendingStiffness);
  ReadFloat(p, "CollisionResponseCoeff", m_parameters.collisionResponseCoefficient);
  ReadFloat(p, "DampingCoefficient", m_parameters.dampingCoefficient);
  ReadFloat(p, "SelfCollisionThickness", m_parameters.selfCollisionThickness);
  ReadFloat(p, "StretchingStiffness", m_parameters.stretchingStiffness);
  // A flags attribute replaces all flags; without it the description's flags stay.
  if (const char* flags = p->Attribute("flags")) m_description.flags = ParseFlags(flags);
  return true;
}

void ClothEntity::UseFallbackValues() {
  // The parameters are those last taken from an old saved block, or their defaults.
  const Parameters& f = m_parameters;
  m_description.relativeGridSpacing = f.relativeGridSpacing;
  m_description.solverIterations = f.solverIterations > 0 ? (unsigned)f.solverIterations : 0u;
  m_description.thickness = f.thickness;
  m_description.friction = f.friction;
  m_description.density = f.density;
  const std::pair<bool, unsigned> switches[] = {
      {f.gravity, NX_CLF_GRAVITY},          {f.bending, NX_CLF_BENDING},
      {f.bendingOrtho, NX_CLF_BENDING_ORTHO}, {f.damping, NX_CLF_DAMPING},
      {f.comDamping, NX_CLF_COMDAMPING},    {f.disableCollision, NX_CLF_DISABLE_COLLISION},
      {f.twoWayCollision, NX_CLF_COLLISION_TWOWAY}, {f.selfCollision, NX_CLF_SELFCOLLISION},
      {f.hardware, NX_CLF_HARDWARE},        {f.visualisation, NX_CLF_VISUALIZATION},
  };
  // Switches only add flags to what the description already holds.
  for (const auto& [on, flag] : switches)
    if (on) m_description.flags |= flag;
}

void ClothEntity::SetStretchingStiffness(float stiffness) {
  m_parameters.stretchingStiffness = stiffness;
  // A cloth that already exists takes the new stiffness at once.
  if (NxCloth* cloth = GetCloth()) cloth->setStretchingStiffness(stiffness);
}

// ---- making the cloth ----------------------------------------------------------------------

void ClothEntity::CommonInit() {
  // No cloth is made in the editor.
  if (Vision::Editor.IsInEditor()) return;
  m_pCloth = nullptr;
  // A fresh mesh each time; the previous one goes once nothing else holds it, and old shape copies
  // are released first.
  m_spClothMesh = new ClothMesh();
  ReleaseShapeCopies();

  // Reset first, so values from an earlier run do not leak into this one.
  m_description = NxClothDesc();
  if (!ReadConfig()) {
    Vision::Error.Warning("Cannot load cloth config: [%s]", m_sConfigFile.AsChar());
    UseFallbackValues();
  }
  // The hardware flag always follows the physics SDK, whatever the config or the fallback values
  // said.
  if (PhysicsHardware())
    m_description.flags |= NX_CLF_HARDWARE;
  else
    m_description.flags &= ~(unsigned)NX_CLF_HARDWARE;

  // The result is not checked: on failure the cloth is null and the steps below that need it are
  // skipped.
  m_spClothMesh->ConvertEntityToCloth(m_description, this, nullptr, nullptr, false, false);
  NxCloth* cloth = m_pCloth = m_spClothMesh->GetCloth();

  // Pre-think stays off unless SetUpConstraints turns it on.
  SetPreThinkFunctionStatus(false);
  m_coefficients.clear();
  m_localConstraintPositions.clear();
  m_worldConstraintPositions.clear();
  if (cloth && m_bUseConstraintCoefficient) SetUpConstraints(cloth);

  if (cloth) {
    cloth->userData = this;
    FitVisibilityBox();
    // Links are pinned once, here; the list is then cleared, so watching goes on only for anchors.
    PinToLinks(cloth);
  }
  m_links.clear();
  WatchReferences();

  // The deformer stack copies the cloth's vertices into the entity's mesh every frame.
  if (VDynamicMesh* mesh = GetMesh()) {
    VSmartPtr<VisAnimConfig_cl> config = new VisAnimConfig_cl(mesh, VANIMCFG_FLAG_CLOTH);
    VSmartPtr<VisVertexDeformerStack_cl> stack = new VisVertexDeformerStack_cl();
    stack->AddDeformer(new PhysXClothDeformer_cl(m_spClothMesh, this));
    config->SetVertexDeformerStack(stack);
    SetAnimConfig(config);
  }
}

// Every vertex may move the constraint distance from its start position, which goes
// with the entity.
void ClothEntity::SetUpConstraints(NxCloth* cloth) {
  // Pre-think moves the constraint positions along with the entity.
  SetPreThinkFunctionStatus(true);
  const unsigned n = cloth->getNumberOfParticles();
  NxClothConstrainCoefficients c;
  c.maxDistance = m_fConstraintDistance;
  m_coefficients.assign(n, c);
  cloth->setConstrainCoefficients(m_coefficients.data());
  std::vector<float> world((size_t)n * 3);
  // The particles' start positions, taken in world space.
  cloth->getPositions(world.data());
  const VisMatrix3x3_cl inverse = MathTools::InverseRotation(GetRotationMatrix());
  m_localConstraintPositions.resize(world.size());
  for (size_t v = 0; v < world.size(); v += 3) {
    // Kept in the entity's own space: PreThinkFunction turns them back to world space each frame.
    const VisVector_cl local = inverse * (VisVector_cl(world[v], world[v + 1], world[v + 2]) - GetPosition());
    m_localConstraintPositions[v] = local.x;
    m_localConstraintPositions[v + 1] = local.y;
    m_localConstraintPositions[v + 2] = local.z;
  }
  m_worldConstraintPositions = world;
  // 12 bytes: one packed x, y, z triple per particle.
  cloth->setConstrainPositions(m_worldConstraintPositions.data(), 12);
}

// The linked bodies stop colliding and hold the cloth: by their first shape, or, with
// the constraint coefficient, by copies of their spheres, boxes and convex shapes,
// after which the linked entities leave the scene.
void ClothEntity::PinToLinks(NxCloth* cloth) {
  vPhysXModule* module = vPhysXModule::GetInstance();
  for (VisTypedEngineObject_cl* link : m_links) {
    vPhysXRigidBody* body = RigidBodyOfLink(link);
    if (!body) continue;
    // The linked body stops colliding in both branches.
    body->SetCollisionBitmask(0);
    NxActor* actor = body->GetActor();
    if (!actor || actor->getNbShapes() == 0) continue;
    if (!m_bUseConstraintCoefficient) {
      // Without the coefficient only the first shape holds the cloth, and the linked entity stays
      // in the scene.
      cloth->attachToShape(actor->getShape(0), 0);
      continue;
    }
    if (!module) continue;
    ShapeCopies copies;
    for (int i = 0; i < actor->getNbShapes(); ++i) {
      NxShapeDesc desc;
      actor->getShape(i)->saveToDesc(desc);
      // Shapes other than spheres, boxes and convex shapes are not copied.
      if (desc.type != NX_SHAPE_SPHERE && desc.type != NX_SHAPE_BOX && desc.type != NX_SHAPE_CONVEX) continue;
      NxShape* copy = nullptr;
      if (!copies.actor) {
        // The first copied shape makes a kinematic actor at the original actor's pose; later
        // shapes are added to that actor.
        copies.actor = module->CreateDynamicActor(nullptr, desc, actor->getGlobalPosition(),
                                                  actor->getGlobalOrientation(), 1.0f);
        copies.actor->raiseBodyFlag(NX_BF_KINEMATIC);
        copies.actor->setCollisionBitmask(0);
        copy = copies.actor->getShape(0);
      } else {
        copy = copies.actor->createShape(desc);
      }
      cloth->attachToShape(copy, 0);
    }
    if (copies.actor) {
      const VisMatrix3x3_cl inverse = MathTools::InverseRotation(GetRotationMatrix());
      // Offset and rotation are kept relative to the cloth entity, so PreThinkFunction can move
      // the copies with it.
      copies.offset = inverse * (copies.actor->getGlobalPosition() - GetPosition());
      copies.rotation = inverse * copies.actor->getGlobalOrientation();
      m_shapeCopies.push_back(copies);
      // Remembered so the copies are released only through the module that made them.
      m_pCopiesModule = module;
    }
    VisTypedEngineObject_cl* owner = body->GetOwner();
    // Only an owner that is a base entity is removed; the copies then hold the cloth in its place.
    if (owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId())) static_cast<VisBaseEntity_cl*>(owner)->Remove();
  }
}

void ClothEntity::ReleaseShapeCopies() {
  vPhysXModule* module = vPhysXModule::GetInstance();
  // With a different or no module the actors are not released, only forgotten.
  if (module && module == m_pCopiesModule)
    for (const ShapeCopies& c : m_shapeCopies) module->ReleaseActor(c.actor);
  m_shapeCopies.clear();
  m_pCopiesModule = nullptr;
}

void ClothEntity::FitVisibilityBox() {
  NxCloth* cloth = GetCloth();
  if (!cloth) return;
  VisBoundingBox_cl world;
  cloth->getWorldBounds(world);
  // An invalid box leaves the visibility box as it was.
  if (!world.IsValid()) return;
  // The custom box is in the model's space: turned back and unscaled.
  const VisMatrix3x3_cl inverse = MathTools::InverseRotation(GetRotationMatrix());
  const VisVector_cl& s = GetScaling();
  VisBoundingBox_cl local;
  for (int i = 0; i < 8; ++i) {
    // Bit 0 picks x, bit 1 y, bit 2 z: i = 5 is (max x, min y, max z).
    const VisVector_cl corner((i & 1) ? world.m_vMax.x : world.m_vMin.x, (i & 2) ? world.m_vMax.y : world.m_vMin.y,
                              (i & 4) ? world.m_vMax.z : world.m_vMin.z);
    const VisVector_cl p = inverse * (corner - GetPosition());
    // As in the deformer, an axis scaled by 0 gives 0.
    local.ExpandToInclude(VisVector_cl(s.x != 0.0f ? p.x / s.x : 0.0f, s.y != 0.0f ? p.y / s.y : 0.0f,
                                       s.z != 0.0f ? p.z / s.z : 0.0f));
  }
  SetCustomVisibilityBox(local);
}

void ClothEntity::PreThinkFunction() {
  NxCloth* cloth = GetCloth();
  // Without constraints there is nothing to move.
  if (!cloth || m_localConstraintPositions.empty()) return;
  const VisMatrix3x3_cl& r = GetRotationMatrix();
  const VisVector_cl& p = GetPosition();
  m_worldConstraintPositions.resize(m_localConstraintPositions.size());
  for (size_t v = 0; v + 2 < m_localConstraintPositions.size(); v += 3) {
    const VisVector_cl world =
        r * VisVector_cl(m_localConstraintPositions[v], m_localConstraintPositions[v + 1], m_localConstraintPositions[v + 2]) + p;
    m_worldConstraintPositions[v] = world.x;
    m_worldConstraintPositions[v + 1] = world.y;
    m_worldConstraintPositions[v + 2] = world.z;
  }
  cloth->setConstrainPositions(m_worldConstraintPositions.data(), 12);
  // Each copy actor is posed at position plus rotated offset, with the entity's rotation times its
  // kept rotation.
  for (const ShapeCopies& c : m_shapeCopies) c.actor->moveGlobalPose(p + r * c.offset, r * c.rotation);
}

// The visibility box is fitted to the cloth's bounds every think.
void ClothEntity::ThinkFunction() { FitVisibilityBox(); }

// ---- attaching ---------------------------------------------------------------------------------

bool ClothEntity::AttachToEntity(VisBaseEntity_cl* entity) {
  NxCloth* cloth = GetCloth();
  vPhysXRigidBody* body = entity ? entity->Components<vPhysXRigidBody>() : nullptr;
  NxActor* actor = body ? body->GetActor() : nullptr;
  if (!cloth || !actor || actor->getNbShapes() == 0) return false;
  // Two-way attachment: the cloth and the body act on each other.
  cloth->attachToShape(actor->getShape(0), NX_CLOTH_ATTACHMENT_TWOWAY);
  // Each anchor is kept once, and watched so it is dropped on destruction.
  if (std::find(m_anchors.begin(), m_anchors.end(), entity) == m_anchors.end()) m_anchors.push_back(entity);
  WatchReferences();
  return true;
}

std::vector<VisVector_cl> ClothEntity::GetEndPoints() const {
  std::vector<VisVector_cl> ends;
  NxCloth* cloth = GetCloth();
  for (const VisBaseEntity_cl* anchor : m_anchors) {
    const vPhysXRigidBody* body = anchor->Components<vPhysXRigidBody>();
    const NxActor* actor = body ? body->GetActor() : nullptr;
    VisVector_cl sum(0, 0, 0);
    int held = 0;
    // The end point is the mean of the particles attached to a shape of the anchor's actor:
    // particles at (0, 0, 0) and (2, 0, 0) give (1, 0, 0); with none, the anchor's own position.
    for (unsigned v = 0; cloth && actor && v < cloth->getNumberOfParticles(); ++v) {
      const NxShape* shape = cloth->getVertexAttachmentShape(v);
      if (!shape || &shape->getActor() != actor) continue;
      sum += cloth->getPosition(v);
      ++held;
    }
    ends.push_back(held ? sum / (float)held : anchor->GetPosition());
  }
  return ends;
}

void ClothEntity::AttachToParent(VisObject3D_cl* parent) {
  for (VisTypedEngineObject_cl* link : m_links) {
    // Only links that are collision entities go under the parent.
    if (!link || !link->IsOfType(PhysXCollisionEntity::GetClassTypeId())) continue;
    auto* pin = static_cast<PhysXCollisionEntity*>(link);
    const VisVector_cl position = pin->GetPosition();
    const VisVector_cl orientation = pin->GetOrientation();
    pin->AttachToParent(parent);
    // Each pin takes its former world position and orientation as its local values, and its body
    // is then posed at the pin's resulting world pose.
    pin->SetLocalPosition(position);
    pin->SetLocalOrientation(orientation);
    if (vPhysXRigidBody* body = pin->GetRigidBody()) body->SetPose(pin->GetPosition(), pin->GetRotationMatrix());
  }
  VisBaseEntity_cl::AttachToParent(parent);
}

int ClothEntity::SetScaling(const VisVector_cl& scaling) {
  const VisVector_cl origin = GetPosition();
  // Each linked entity's scaling is multiplied by the new scaling, and its offset from the cloth
  // is scaled too: a link at (2, 1, 0) from a cloth at the origin becomes (4, 2, 0) at scaling 2.
  for (VisTypedEngineObject_cl* link : m_links) {
    if (!link || !link->IsOfType(VisBaseEntity_cl::GetClassTypeId())) continue;
    auto* entity = static_cast<VisBaseEntity_cl*>(link);
    const VisVector_cl s = entity->GetScaling();
    entity->SetScaling(VisVector_cl(s.x * scaling.x, s.y * scaling.y, s.z * scaling.z));
    const VisVector_cl offset = entity->GetPosition() - origin;
    const VisVector_cl moved = origin + VisVector_cl(offset.x * scaling.x, offset.y * scaling.y, offset.z * scaling.z);
    // The body (scaled with its entity) goes with it.
    vPhysXRigidBody* body = entity->Components<vPhysXRigidBody>();
    // A physics entity first applies its settings, and the body that call returns is moved.
    if (entity->IsOfType(vPhysXEntity::GetClassTypeId())) body = static_cast<vPhysXEntity*>(entity)->ApplySettingsToBody();
    if (body)
      body->SetPosition(moved);
    else
      entity->SetPosition(moved);
  }
  VisBaseEntity_cl::SetScaling(scaling);
  // Always 1.
  return 1;
}

// ---- messages -------------------------------------------------------------------------------

void ClothEntity::PushAt(const VisVector_cl& position, const VisVector_cl& velocityChange, float radius) {
  // The last push is kept whether or not a cloth exists; only an existing cloth is pushed.
  m_push.position = position;
  m_push.velocityChange = velocityChange;
  m_push.radius = radius;
  m_bPushed = true;
  if (NxCloth* cloth = GetCloth()) cloth->addDirectedForceAtPos(position, velocityChange, radius, NX_VELOCITY_CHANGE);
}

// The ship hands its sail hits on with the hit record the projectile sent.
void ClothEntity::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  // p1 is the hit record; without one the message only goes to the switch and the base entity.
  if ((id == kMsgSailsHit || id == kMsgBlast) && p1) {
    const MsgPosOri* record = reinterpret_cast<const MsgPosOri*>(p1);
    VisVector_cl at = record->position;
    if (VisBaseEntity_cl* projectile = record->entity)
      at = projectile->GetPhysicsObject() ? projectile->GetPhysicsObject()->GetPosition() : projectile->GetPosition();
    // A sail hit pushes with 50 times the record's velocity in a radius of 5, a blast with 100
    // times in a radius of 10: velocity (0, 0, -2) gives a sail change of (0, 0, -100).
    if (id == kMsgSailsHit)
      PushAt(at, record->velocity * 50.0f, 5.0f);
    else
      PushAt(at, record->velocity * 100.0f, 10.0f);
  }
  switch (id) {
    case VIS_MSG_EDITOR_GETLINKS:
      // A single link slot.
      if (auto* slots = reinterpret_cast<VisLinkSlots*>(p1)) slots->assign(1, VisLinkSlot{"Cloth", "cloth", 0});
      break;
    case VIS_MSG_EDITOR_CANLINK:
      if (auto* answer = reinterpret_cast<bool*>(p2)) {
        const auto* other = reinterpret_cast<const VTypedObject*>(p1);
        *answer = other && other->IsOfType(PhysXCollisionEntity::GetClassTypeId());
      }
      break;
    case VIS_MSG_EDITOR_ONLINK:
      if (p1) m_links.push_back(reinterpret_cast<VisTypedEngineObject_cl*>(p1));
      WatchReferences();
      break;
    case VIS_MSG_EDITOR_ONUNLINK: {
      auto it = std::find(m_links.begin(), m_links.end(), reinterpret_cast<VisTypedEngineObject_cl*>(p1));
      // Only the first matching link is removed.
      if (it != m_links.end()) m_links.erase(it);
      WatchReferences();
      break;
    }
    default:
      break;
  }
  VisBaseEntity_cl::MessageFunction(id, p1, p2);
}

// ---- saved block --------------------------------------------------------------------------------

void ClothEntity::Serialize(VArchive& ar) {
  // The base entity's block comes first, then this one.
  VisBaseEntity_cl::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kClothVersion);
    // Count, the linked objects, then the config file name.
    ar << (unsigned int)m_links.size();
    for (VisTypedEngineObject_cl* link : m_links) ar.WriteObject(link);
    ar << m_sConfigFile;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "ClothEntity", kClothVersion);
  if (!block.IsOpen()) return;
  std::vector<VisTypedEngineObject_cl*> links;
  // Start from current values, so whatever the block lacks, or a failed block, leaves them
  // unchanged.
  VString configFile = m_sConfigFile;
  Parameters fallback = m_parameters;
  int localSpaceWind = m_bLocalSpaceWind;
  if (block.Has(2)) {
    unsigned int count = 0;
    ar >> count;
    // Reading stops early if the archive fails; objects that read as null are skipped.
    for (unsigned int i = 0; i < count && ar.IsOK(); ++i) {
      VTypedObject* link = ar.ReadObject(VisTypedEngineObject_cl::GetClassTypeId());
      if (link) links.push_back(static_cast<VisTypedEngineObject_cl*>(link));
    }
    // Blocks before version 4 carry the fallback parameters and switches instead of a config file
    // name.
    if (!block.Has(4)) {
      // The old blocks carried the cloth's fallback values.
      Parameters& f = fallback;
      ar >> f.thickness >> f.selfCollisionThickness >> f.friction >> f.density >> f.bendingStiffness >>
          f.stretchingStiffness >> f.dampingCoefficient >> f.attachmentResponseCoefficient >>
          f.collisionResponseCoefficient >> f.solverIterations >> f.relativeGridSpacing;
      bool* switches[] = {&f.gravity,          &f.bending,         &f.bendingOrtho,  &f.damping,  &f.comDamping,
                          &f.disableCollision, &f.twoWayCollision, &f.selfCollision, &f.hardware, &f.visualisation};
      for (bool* on : switches) {
        int value = 0;
        ar >> value;
        *on = value != 0;
      }
      // The hardware switch is whether the physics has hardware to run cloth on.
      f.hardware = PhysicsHardware();
      if (block.Has(3)) ar >> localSpaceWind;
    } else {
      ar >> configFile;
      // A config name that is not a data file name fails the block, and nothing is assigned.
      if (ar.IsOK() && !VFileHelper::IsDataFileName(configFile.AsChar(), "ClothEntity")) return (void)block.Fail();
    }
  }
  // Assignment waits until the whole block has read successfully.
  if (!block.End()) return;
  if (block.Has(2)) {
    m_links = std::move(links);
    WatchReferences();
    m_sConfigFile = configFile;
    m_parameters = fallback;
    m_bLocalSpaceWind = localSpaceWind;
  }
  // The animation config is dropped; CommonInit builds a new one with the cloth deformer.
  SetAnimConfig(nullptr);
}
