// Damage maps per surface texture: stamping hits, the surfaces' damage techniques,
// and the saved marks.
#include "components/DamageTextureComponent.h"
#include "util/MathTools.h"

#include "components/DestructableBuildingComponent.h"
#include "core/BaseEntity.h"
#include "core/ComponentMessages.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/ClothEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VisCollisionToolkit.h"
#include "engine/render/VTextureManager.h"
#include "engine/render/VisRenderer.h"
#include "engine/render/VShaderLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const char kBlockVersion = 2;
// A saved mark is one engine vector (16 bytes); a record at least a name count and a mark count.
const int kMarkBytes = 16;
const int kRecordBytes = 8;
const int kMsgResetDamages = 29;
const int kDamageMapSize = 128;
// An untouched damage map: opaque black.
const VColorRef kClearColour(0, 0, 0, 255);
const VColorRef kWhite(255, 255, 255, 255);
// The trace runs from before the hit point to past it along the striking direction.
const float kTraceBefore = 5.0f, kTraceAfter = 10.0f;
const unsigned kTraceSettings = 0x480;

// Current over maximum; no share (full health) without a tracked maximum.
float Damage(int current, int maximum) {
  if (maximum <= 0) return 0.0f;
  return std::clamp(1.0f - (float)current / (float)maximum, 0.0f, 1.0f);
}

// Into 0..1, by whole turns.
float Wrap(float t) {
  if (!std::isfinite(t)) return 0.0f;
  while (t < 0.0f) t += 1.0f;
  while (t > 1.0f) t -= 1.0f;
  return t;
}

}  // namespace

V_IMPLEMENT_DYNCREATE(DamageTextureComponent, BaseComponent)

DamageTextureComponent::DamageTextureComponent() = default;

DamageTextureComponent::~DamageTextureComponent() { DeInit(); }

int DamageTextureComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  // Sails and flags are plain engine entities and carry marks as well.
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return 1;
  reason = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  return 0;
}

VisBaseEntity_cl* DamageTextureComponent::GetOwnerEntity() const {
  VisTypedEngineObject_cl* owner = GetOwner();
  return owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(owner)
                                                                       : nullptr;
}

void DamageTextureComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  if (!owner && m_bInitialised) DeInit();
  BaseComponent::SetOwner(owner);
}

void DamageTextureComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id == VIS_MSG_USR_SHIP_HIT_HULL || id == VIS_MSG_USR_SHIP_HIT_SAILS) {
    // The record names what the shot's trace met; a ship passes its sails' hits on to them.
    const auto* hit = reinterpret_cast<const MsgPosOri*>(p1);
    const auto* traced = hit ? reinterpret_cast<const VisTraceLineInfo_t*>(hit->extra) : nullptr;
    if (traced && traced->colliderEntity && traced->colliderEntity == GetOwner()) Hit(hit);
  } else if (id == kMsgResetDamages) {
    ResetDamages(true);
  }
}

// ---- damage data ----------------------------------------------------------------------------

namespace {

// The damage technique for a surface's textures and lighting.
VString TechniqueName(const VDynamicMesh::Surface& s, bool deferred) {
  if (s.lighting == VDynamicMesh::LIGHTING_FULLBRIGHT) return "InitialPassDamage_Fullbright";
  VString name = "InitialPassDamage_Diff";
  if (!s.normalMap.IsEmpty()) {
    name += "_Nrm";
    if (!s.specularMap.IsEmpty()) name += "_Spec";
    if (s.normalMapHasAlpha) name += "_Par";
  }
  if (deferred && (s.lighting == VDynamicMesh::LIGHTING_LIGHTMAP || s.lighting == VDynamicMesh::LIGHTING_LIGHTGRID))
    name += "_StaticLight";
  return name;
}

// The effect parameters of the surface's material.
VString EffectParameters(const VDynamicMesh::Surface& s) {
  const float exponent = s.materialParams[1] == 0.0f ? 0.0001f : s.materialParams[1];
  char text[512];
  std::snprintf(text, sizeof(text),
                "MaterialParams=%.4f,%.4f,%.4f,%.4f; MaterialAmbient=%.4f,%.4f,%.4f,1.0; "
                "fAlphaTestThreshold=%.3f,0.0,0.0,0.0; gMaterialIndex=%i; DepthBias=%.6f;",
                s.materialParams[0], exponent, s.materialParams[2], s.materialParams[3], s.ambient[0] / 255.0f,
                s.ambient[1] / 255.0f, s.ambient[2] / 255.0f, s.alphaTestThreshold, s.materialIndex, s.depthBias);
  return text;
}

// The tags the surface's lighting and alpha test ask of a technique, and its own.
VTechniqueConfig SurfaceTags(const VDynamicMesh::Surface& s) {
  VTechniqueConfig config(s.shader.inclusion.AsChar());
  if (s.lighting == VDynamicMesh::LIGHTING_LIGHTMAP) config.AddInclusionTag(s.normalMap.IsEmpty() ? "Lightmap" : "LightmapDot3");
  if (s.lighting == VDynamicMesh::LIGHTING_LIGHTGRID) config.AddInclusionTag("Lightgrid");
  if (s.alphaTest) config.AddInclusionTag("AlphaTest");
  return config;
}

}  // namespace

void DamageTextureComponent::Init() {
  VisBaseEntity_cl* owner = GetOwnerEntity();
  if (!owner) return;
  if (owner->IsOfType(BaseEntity::GetClassTypeId())) static_cast<BaseEntity*>(owner)->EnsureMeshLoaded();
  VDynamicMesh* mesh = owner->GetMesh();
  if (mesh) {
    m_iWidth = m_iHeight = kDamageMapSize;
    if (!owner->GetCustomTextureSet()) owner->SetCustomTextureSet(new VisSurfaceTextureSet_cl(mesh->GetSurfaceCount()));
    // The entity's own copy of what it is drawn with, taking the damage techniques.
    VisShaderSet_cl* drawn = owner->GetActiveShaderSet();
    owner->SetShaderSet(drawn ? drawn->Clone() : new VisShaderSet_cl());
    VisShaderSet_cl* shaders = owner->GetShaderSet();
    m_damage.clear();
    bool libraryTried = false;
    VShaderEffectLib* library = nullptr;
    for (int i = 0; i < mesh->GetSurfaceCount(); ++i) {
      const VDynamicMesh::Surface& surface = mesh->GetSurface(i);
      if (surface.texture.IsEmpty() || !surface.shader.effect.IsEmpty()) continue;
      if (!libraryTried) {
        libraryTried = true;
        library = Vision::Shaders.LoadShaderLibrary(ShaderLibrary);
        if (!library) Vision::Error.Warning("Failed to load shader library DeferredShadingDamage.ShaderLib");
      }
      if (!library) break;
      const VString name = TechniqueName(surface, Vision::Renderer.IsDeferredRendering());
      VCompiledEffectPtr effect = Vision::Shaders.CreateEffect(name.AsChar(), EffectParameters(surface).AsChar());
      if (!effect) {
        Vision::Error.Warning("Failed to create effect '%s'", name.AsChar());
        continue;
      }
      const VTechniqueConfig tags = SurfaceTags(surface);
      VCompiledTechnique* technique = effect->FindCompatibleTechnique(&tags);
      if (!technique) {
        Vision::Error.Warning("failed to assign surface effect or create default effect. Missing material shader libs?");
        continue;
      }
      const std::string key = surface.texture.AsChar();
      auto known = m_damage.find(key);
      if (known == m_damage.end()) {
        DamageData data;
        data.technique = name;
        data.texture = Vision::TextureManager.Create2DTextureObject("<DamageTexture>", m_iWidth, m_iHeight, 0, 0, 0);
        data.bitmap = new VisBitmap_cl("<DamageSysMemBitmap>", m_iWidth, m_iHeight);
        data.bitmap->Clear(kClearColour);
        known = m_damage.emplace(key, data).first;
      }
      owner->GetCustomTextureSet()->SetAuxiliaryTexture(i, known->second.texture);
      shaders->SetTechnique(i, technique);
    }
  }
  if (!m_spStamp) m_spStamp = VisBitmap_cl::LoadFromFile(StampFile);
  m_bInitialised = true;
  // Marks kept before (read without an owner, or by hand) show at once.
  for (auto& [texture, data] : m_damage) Redraw(texture, data);
}

void DamageTextureComponent::DeInit() {
  VisBaseEntity_cl* owner = GetOwnerEntity();
  if (owner && m_bInitialised) {
    if (VisSurfaceTextureSet_cl* set = owner->GetCustomTextureSet())
      for (int i = 0; owner->GetMesh() && i < owner->GetMesh()->GetSurfaceCount(); ++i)
        set->SetAuxiliaryTexture(i, nullptr);
    // Back to what its model draws it with.
    owner->SetShaderSet(nullptr);
  }
  m_damage.clear();
  m_spStamp = nullptr;
  m_bInitialised = false;
}

VTextureObject* DamageTextureComponent::GetDamageTexture(const char* texture) const {
  auto it = m_damage.find(texture ? texture : "");
  return it == m_damage.end() ? nullptr : it->second.texture.GetPtr();
}

VisBitmap_cl* DamageTextureComponent::GetDamageBitmap(const char* texture) const {
  auto it = m_damage.find(texture ? texture : "");
  return it == m_damage.end() ? nullptr : it->second.bitmap.GetPtr();
}

const char* DamageTextureComponent::GetTechniqueName(const char* texture) const {
  auto it = m_damage.find(texture ? texture : "");
  return it == m_damage.end() ? "" : it->second.technique.AsChar();
}

// ---- stamping -------------------------------------------------------------------------------

bool DamageTextureComponent::Stamp(DamageData& data, float u, float v, int* left, int* top) const {
  if (!m_spStamp || !data.bitmap) return false;
  // A saved mark may lie anywhere: off the picture it stays off it, where the
  // blit's sums still fit an int.
  const int w = m_spStamp->GetWidth(), h = m_spStamp->GetHeight();
  const int x = (int)std::clamp<int64_t>((int64_t)MathTools::SaturatedInt(std::round(u * m_iWidth)) - w / 2, -w, m_iWidth);
  const int y = (int)std::clamp<int64_t>((int64_t)MathTools::SaturatedInt(std::round(v * m_iHeight)) - h / 2, -h, m_iHeight);
  data.bitmap->Blit(*m_spStamp, x, y, VisBitmap_cl::BLEND_ALPHA, kWhite);
  data.bitmap->Blit(*m_spStamp, x, y, VisBitmap_cl::BLEND_MODULATE, kWhite);
  if (left) *left = x;
  if (top) *top = y;
  return true;
}

void DamageTextureComponent::Redraw(const std::string& texture, DamageData& data) {
  if (!data.bitmap) return;
  data.bitmap->Clear(kClearColour);
  auto marks = m_records.find(texture);
  if (marks != m_records.end())
    for (const VisVector_cl& mark : marks->second) Stamp(data, mark.x, mark.y);
  data.bitmap->UploadToTexture(data.texture);
}

void DamageTextureComponent::Hit(const MsgPosOri* hit) {
  if (!hit) return;
  if (!m_bInitialised) Init();
  VisBaseEntity_cl* owner = GetOwnerEntity();
  if (!owner) return;

  // The striking object's first axis is the direction of the shot.
  VisVector_cl direction = hit->entity ? hit->entity->GetRotationMatrix().GetColumn(0) : hit->direction;
  if (direction.IsZero()) return;
  direction.Normalize();
  VisCollisionToolkit_cl& toolkit = Vision::CollisionToolkit;
  const unsigned settings = toolkit.GetTraceLineSettings();
  const VisTraceAccuracy_e accuracy = owner->GetTraceAccuracy();
  owner->SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
  toolkit.SetTraceLineSettings(kTraceSettings);
  // Only the nearest surface met is marked: one result, not a full table filled per hit.
  VisTraceLineInfo_t nearest;
  const int count = toolkit.TraceLineEntity(hit->position - direction * kTraceBefore,
                                            hit->position + direction * kTraceAfter, owner, &nearest, 1);
  toolkit.SetTraceLineSettings(settings);
  owner->SetTraceAccuracy(accuracy);

  const VDynamicMesh* mesh = owner->GetMesh();
  if (count == 0 || !mesh || nearest.surfaceIndex < 0 || nearest.surfaceIndex >= mesh->GetSurfaceCount())
    return;
  const std::string texture = mesh->GetSurfaceTexture(nearest.surfaceIndex);
  auto data = m_damage.find(texture);
  if (data == m_damage.end()) return;

  const float u = Wrap(nearest.texCoordU), v = Wrap(nearest.texCoordV);
  Marks& marks = m_records[texture];
  if (m_spStamp) {
    // A hit within half a stamp of an earlier mark adds nothing.
    const float reachU = m_spStamp->GetWidth() * 0.5f / m_iWidth;
    const float reachV = m_spStamp->GetHeight() * 0.5f / m_iHeight;
    for (const VisVector_cl& mark : marks)
      if (std::fabs(mark.x - u) < reachU && std::fabs(mark.y - v) < reachV) return;
  }
  const float level = GetDamageLevel(owner);
  int left = 0, top = 0;
  const bool stamped = Stamp(data->second, u, v, &left, &top);
  marks.push_back(VisVector_cl(u, v, level, 0.0f));
  // Only what the stamp changed goes to the texture.
  if (stamped)
    data->second.bitmap->UploadToTexture(data->second.texture, left, top, m_spStamp->GetWidth(), m_spStamp->GetHeight());
}

void DamageTextureComponent::ResetDamages(bool clearMarks) {
  if (clearMarks) m_records.clear();
  if (!m_bInitialised) Init();
  if (!m_bInitialised) return;
  for (auto& [texture, data] : m_damage) Redraw(texture, data);
}

float DamageTextureComponent::GetDamageLevel(VisBaseEntity_cl* entity) {
  if (!entity) return 0.0f;
  if (entity->IsOfType(ShipEntity::GetClassTypeId())) {
    const ShipStats* stats = static_cast<ShipEntity*>(entity)->GetStats();
    return stats ? Damage(stats->GetHull().GetCurrent(), stats->GetHull().GetMaximum()) : 0.0f;
  }
  if (entity->IsOfType(ClothEntity::GetClassTypeId())) {
    VisObject3D_cl* parent = entity->GetParent();
    if (!parent || !parent->IsOfType(ShipEntity::GetClassTypeId())) return 0.0f;
    const ShipStats* stats = static_cast<ShipEntity*>(parent)->GetStats();
    return stats ? Damage(stats->GetSails().GetCurrent(), stats->GetSails().GetMaximum()) : 0.0f;
  }
  if (entity->IsOfType(SoldierEntity::GetClassTypeId())) {
    // The soldier's own record: a soldier's parent is no entity with hit points.
    const SoldierStats* stats = static_cast<SoldierEntity*>(entity)->GetStats();
    return stats ? Damage(stats->m_Hitpoints.GetCurrent(), stats->m_Hitpoints.GetMaximum()) : 0.0f;
  }
  if (entity->IsOfType(BuildingBaseEntity::GetClassTypeId())) {
    auto* building = static_cast<BuildingBaseEntity*>(entity)->Components<DestructableBuildingComponent>();
    return building ? Damage(building->GetHitPoints(), building->GetHitPointsMax()) : 0.0f;
  }
  return 0.0f;
}

// ---- saved block ----------------------------------------------------------------------------

bool DamageTextureComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // Surfaces without marks have nothing to stamp again: their records are left out,
    // so that a game loaded and saved again writes the same block.
    int used = 0;
    for (const auto& [texture, marks] : m_records) used += marks.empty() ? 0 : 1;
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << used;
    for (const auto& [texture, marks] : m_records) {
      if (marks.empty()) continue;
      ArchiveLimits::WriteString(ar, VString(texture.c_str()), MaxTextureName - 1, "DamageTextureComponent", "texture");
      ar << (int)marks.size();
      for (const VisVector_cl& mark : marks) ar << mark;
    }
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "DamageTextureComponent", kBlockVersion);
  if (!block.IsOpen()) return false;
  // The marks read join the ones already kept.
  std::map<std::string, Marks> kept = m_records;
  if (block.Has(2)) {
    int records = 0;
    if (!ArchiveLimits::ReadCount(ar, records, kRecordBytes)) return block.Fail();
    for (int r = 0; r < records; ++r) {
      VString texture;
      int count = 0;
      if (!ArchiveLimits::ReadString(ar, texture, MaxTextureName - 1) ||
          !VFileHelper::IsDataFileName(texture.AsChar(), "DamageTextureComponent") ||
          !ArchiveLimits::ReadCount(ar, count, kMarkBytes))
        return block.Fail();
      Marks& marks = kept[texture.AsChar() ? texture.AsChar() : ""];
      for (int i = 0; i < count; ++i) {
        VisVector_cl mark;
        ar >> mark;
        marks.push_back(mark);
      }
    }
  }
  if (!block.End()) return false;
  m_records = std::move(kept);
  // On the owner's surfaces, matched by texture name.
  if (VisBaseEntity_cl* owner = GetOwnerEntity()) {
    if (owner->IsOfType(BaseEntity::GetClassTypeId())) static_cast<BaseEntity*>(owner)->EnsureMeshLoaded();
    if (!m_bInitialised && owner->GetMesh())
      Init();
    else
      for (auto& [texture, data] : m_damage) Redraw(texture, data);
  }
  return true;
}
