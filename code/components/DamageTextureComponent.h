// Makes hits visible on the model of a ship, a sail or flag, a soldier or a
// building: each hit stamps a scorch from "textures/damage_1.tga" into a damage map
// of the struck surface at the texture coordinates hit, and the surface is drawn
// with a damage-aware technique of "\shaders\DeferredShadingDamage.ShaderLib" that
// reads the map. The marks are saved and stamped again on load.
#pragma once

#include "core/BaseComponent.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisBitmap.h"

#include <map>
#include <string>
#include <vector>

class VArchive;
class VDynamicMesh;
class VisBaseEntity_cl;
struct MsgPosOri;

class DamageTextureComponent : public BaseComponent {
  V_DECLARE_DYNCREATE(DamageTextureComponent)
 public:
  DamageTextureComponent();
  ~DamageTextureComponent() override;

  // Entities only (the game's, and the sails' and flags' cloth entities).
  int CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) override;
  // Leaving an initialised owner releases the damage data and its shader set.
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // 11 and 12 (hits): Hit when the traced entity of the record is the owner;
  // 29: ResetDamages(true).
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override;
  // "ARCH", version 2, record count, per record the surface texture name and its
  // marks (textures with marks only), "EOA". Reading stamps the marks again on the
  // owner's surfaces.
  virtual bool SerializeX(VArchive& ar);

  // Builds the damage data of the owner's surfaces; DeInit releases it (the marks stay).
  void Init();
  void DeInit();
  bool IsInitialised() const { return m_bInitialised; }
  // Stamps one hit; nothing for a null record.
  void Hit(const MsgPosOri* hit);
  // Clears every damage map, then drops the marks (true) or stamps them again, and
  // uploads the maps.
  void ResetDamages(bool clearMarks);
  // 1 minus the entity's health: a ship's hull, a ship's sail's sail hit points, a
  // soldier's own hit points, a destructible building's; 0 for anything else.
  static float GetDamageLevel(VisBaseEntity_cl* entity);

  // A mark: (u, v) of the hit in 0..1, the owner's damage level at the hit, 0.
  typedef std::vector<VisVector_cl> Marks;
  // The marks by surface texture name (also those kept for a texture the owner's model lacks).
  const std::map<std::string, Marks>& GetRecords() const { return m_records; }
  void AddMark(const char* texture, const VisVector_cl& mark) { m_records[texture ? texture : ""].push_back(mark); }

  // The damage map of a surface texture, or null.
  VTextureObject* GetDamageTexture(const char* texture) const;
  VisBitmap_cl* GetDamageBitmap(const char* texture) const;
  // The damage effect chosen for the surfaces of that texture ("" when none).
  const char* GetTechniqueName(const char* texture) const;
  int GetDamageMapWidth() const { return m_iWidth; }
  int GetDamageMapHeight() const { return m_iHeight; }

  // Texture names are read into a buffer of this size.
  static constexpr int MaxTextureName = 1024;
  static constexpr const char* StampFile = "textures/damage_1.tga";
  static constexpr const char* ShaderLibrary = "\\shaders\\DeferredShadingDamage.ShaderLib";

 private:
  // The damage map of one surface texture.
  struct DamageData {
    VSmartPtr<VTextureObject> texture;
    VSmartPtr<VisBitmap_cl> bitmap;
    VString technique;
  };
  VisBaseEntity_cl* GetOwnerEntity() const;
  // Stamps the scorch centred at (u, v) of the map; false without a stamp or bitmap.
  // The stamp's top-left corner goes to left and top.
  bool Stamp(DamageData& data, float u, float v, int* left = nullptr, int* top = nullptr) const;
  // Clears the map and stamps the marks kept for its texture.
  void Redraw(const std::string& texture, DamageData& data);

  VSmartPtr<VisBitmap_cl> m_spStamp;
  std::map<std::string, Marks> m_records;
  std::map<std::string, DamageData> m_damage;
  int m_iWidth = 64, m_iHeight = 64;
  bool m_bInitialised = false;
};
