// Damage maps: a hit stamps the struck surface's map around its texture coordinates
// and uploads it; close hits, wrapped coordinates and foreign hits; reset; the saved
// marks stamped again by texture name; the technique of each surface kind and the
// warnings of missing shader data; and the damage level of each kind of owner.
#include "components/DamageTextureComponent.h"

#include "components/DestructableBuildingComponent.h"
#include "entities/BuildingBaseEntity.h"
#include "core/ComponentMessages.h"
#include "entities/ClothEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"
#include "support/ShipTestWorld.h"

#include "engine/render/VShaderLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace archive_test;

const char* const kHull = "textures\\ships\\sloop_hull.dds";
const char* const kSail = "textures\\ships\\sloop_sailsVariation1.dds";
const VColorRef kUntouched(0, 0, 0, 255);

class DamageTextureComponentTest : public ShipTestWorld {
 protected:
  void SetUp() override {
    ShipTestWorld::SetUp();
    // Libraries are kept by name for the whole run; each test reads its own.
    Vision::Shaders.UnloadAll();
    m_striker = new VisBaseEntity_cl();
  }
  void TearDown() override {
    Vision::Shaders.UnloadAll();
    ShipTestWorld::TearDown();
  }

  // A shot striking 'target' at 'point', flying along the yaw (degrees).
  void Strike(VisBaseEntity_cl* receiver, int message, VisBaseEntity_cl* target, const VisVector_cl& point, float yaw) {
    m_striker->SetOrientation(yaw, 0, 0);
    VisTraceLineInfo_t traced;
    traced.detected = true;
    traced.hitType = VisTraceLineInfo_t::HIT_ENTITY;
    traced.colliderEntity = target;
    traced.touchPoint = point;
    MsgPosOri record;
    record.position = point;
    record.entity = m_striker;
    record.extra = reinterpret_cast<INT_PTR>(&traced);
    receiver->MessageFunction(message, reinterpret_cast<INT_PTR>(&record), 0);
  }
  // Pixels of the map that differ from an untouched one, as a box (x0, y0, x1, y1), or none.
  static bool ChangedBox(const VisBitmap_cl& map, int box[4]) {
    box[0] = box[1] = 1 << 20;
    box[2] = box[3] = -1;
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x)
        if (!(map.GetPixel(x, y) == kUntouched)) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
        }
    return box[2] >= 0;
  }
  // The texture holds the bitmap's pixels (B, G, R, A there).
  static bool Uploaded(const DamageTextureComponent& d, const char* texture) {
    const VisBitmap_cl* map = d.GetDamageBitmap(texture);
    const VTextureObject* tex = d.GetDamageTexture(texture);
    if (!map || !tex) return false;
    const std::vector<uint8_t>& p = tex->GetPixels();
    const std::vector<uint8_t>& b = map->GetData();
    if (p.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); i += 4)
      if (p[i] != b[i + 2] || p[i + 1] != b[i + 1] || p[i + 2] != b[i] || p[i + 3] != b[i + 3]) return false;
    return true;
  }

  VisBaseEntity_cl* m_striker = nullptr;
};

// The sloop's left side (y 4) maps u = (x + 12) / 24 and v = (8 - z) / 20.
TEST_F(DamageTextureComponentTest, AHullHitStampsTheStruckSurfaceAroundItsTextureCoordinatesOnly) {
  ShipEntity* ship = MakeSloop("Target", 2);
  DamageTextureComponent* damage = ship->Components<DamageTextureComponent>();
  ASSERT_NE(damage, nullptr);
  EXPECT_FALSE(damage->IsInitialised());

  // Fired from the left across the ship (yaw -90 flies along -y): it meets the left side first.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  ASSERT_TRUE(damage->IsInitialised());
  EXPECT_EQ(damage->GetDamageMapWidth(), 128);
  const VisBitmap_cl* map = damage->GetDamageBitmap(kHull);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetWidth(), 128);
  ASSERT_EQ(damage->GetRecords().at(kHull).size(), 1u);
  const VisVector_cl mark = damage->GetRecords().at(kHull)[0];
  EXPECT_NEAR(mark.x, 0.5f, 1e-5f);
  EXPECT_NEAR(mark.y, 0.25f, 1e-5f);

  // The 32 x 32 stamp centred on (64, 32), nowhere else; the map went into its texture.
  int box[4];
  ASSERT_TRUE(ChangedBox(*map, box));
  EXPECT_GE(box[0], 48);
  EXPECT_GE(box[1], 16);
  EXPECT_LT(box[2], 80);
  EXPECT_LT(box[3], 48);
  EXPECT_NE(map->GetPixel(64, 32).r, 0);
  EXPECT_TRUE(Uploaded(*damage, kHull));
  EXPECT_EQ(damage->GetDamageTexture(kHull)->GetMipLevelCount(), 8);
  // The deck was not struck; its map is untouched.
  int deck[4];
  EXPECT_FALSE(ChangedBox(*damage->GetDamageBitmap("textures\\ships\\sloop_deckVariation1.dds"), deck));
  // The map is the surface's auxiliary texture.
  EXPECT_EQ(ship->GetCustomTextureSet()->GetAuxiliaryTexture(0), damage->GetDamageTexture(kHull));
}

TEST_F(DamageTextureComponentTest, EdgeCasesOfHits) {
  ShipEntity* ship = MakeSloop("Target", 2);
  ShipEntity* other = MakeSloop("Other", 2, VisVector_cl(0, 100, 0));
  DamageTextureComponent* damage = ship->Components<DamageTextureComponent>();

  // Two hits 0.5 apart (u 0.02) leave one mark.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0.5f, 4, 3), -90.0f);
  EXPECT_EQ(damage->GetRecords().at(kHull).size(), 1u);
  // Half a stamp away (u 0.125 = 3 units) is a new mark.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(3.5f, 4, 3), -90.0f);
  EXPECT_EQ(damage->GetRecords().at(kHull).size(), 2u);

  // A message whose trace met another entity is not this ship's hit; nor one without a trace.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, other, VisVector_cl(-8, 4, 3), -90.0f);
  MsgPosOri untraced;
  untraced.position = VisVector_cl(-8, 4, 3);
  ship->MessageFunction(VIS_MSG_USR_SHIP_HIT_HULL, reinterpret_cast<INT_PTR>(&untraced), 0);
  ship->MessageFunction(VIS_MSG_USR_SHIP_HIT_HULL, 0, 0);
  EXPECT_EQ(damage->GetRecords().at(kHull).size(), 2u);
  EXPECT_FALSE(other->Components<DamageTextureComponent>()->IsInitialised());

  // A shot that misses the model stamps nothing.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 40, 3), 0.0f);
  EXPECT_EQ(damage->GetRecords().at(kHull).size(), 2u);
}

TEST_F(DamageTextureComponentTest, TextureCoordinatesBeyondOneAreWrapped) {
  // A wall whose u runs from 1 to 1.5 along y.
  VSmartPtr<VDynamicMesh> mesh = new VDynamicMesh("wall.model");
  ASSERT_TRUE(mesh->LoadFromXml(R"(<model><bbox min="0/0/0" max="0/4/4"/>
    <vertex position="0/0/0" uv="1/1"/><vertex position="0/4/0" uv="1.5/1"/>
    <vertex position="0/4/4" uv="1.5/0"/><vertex position="0/0/4" uv="1/0"/>
    <surface name="wall" texture="wall.dds"><triangle indices="0/1/2"/><triangle indices="0/2/3"/></surface></model>)"));
  auto* wall = new VisBaseEntity_cl();
  wall->SetMesh(mesh);
  auto* damage = new DamageTextureComponent();
  ASSERT_TRUE(wall->AddComponent(damage));
  Strike(wall, VIS_MSG_USR_SHIP_HIT_SAILS, wall, VisVector_cl(0, 2, 2), 0.0f);
  ASSERT_EQ(damage->GetRecords().at("wall.dds").size(), 1u);
  EXPECT_NEAR(damage->GetRecords().at("wall.dds")[0].x, 0.25f, 1e-5f);
  EXPECT_NEAR(damage->GetRecords().at("wall.dds")[0].y, 0.5f, 1e-5f);
  int box[4];
  ASSERT_TRUE(ChangedBox(*damage->GetDamageBitmap("wall.dds"), box));
  EXPECT_LT(box[2], 48);  // around x 32, not 160 (off the map)
  wall->Remove();
}

TEST_F(DamageTextureComponentTest, SailHitsReachTheSailThroughItsShip) {
  ShipEntity* ship = MakeSloop("Target", 2);
  ASSERT_GT(ship->GetSails().GetValidSize(), 0u);
  ClothEntity* sail = ship->GetSails()[0];
  ASSERT_NE(sail, nullptr);
  // Without physics the sheet is no cloth, and only a sail of cloth gets its damage
  // texture from the ship: this one is given it as a woven sail has it.
  ASSERT_EQ(sail->GetCloth(), nullptr);
  EXPECT_EQ(sail->Components<DamageTextureComponent>(), nullptr);
  auto* sailDamage = new DamageTextureComponent();
  ASSERT_TRUE(sail->AddComponent(sailDamage));
  // The ball sends 12 to the ship, which passes it to its sails; the mark lies at
  // the sheet's (u, v) where it was struck: u across from y -5, v down from z 16.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_SAILS, sail, sail->GetPosition() + VisVector_cl(1, 0, 9), 180.0f);
  Strike(ship, VIS_MSG_USR_SHIP_HIT_SAILS, sail, sail->GetPosition() + VisVector_cl(-1, -3, 12.5f), 0.0f);
  const std::vector<VisVector_cl>& marks = sailDamage->GetRecords().at(kSail);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0].x, 0.5f, 1e-4f);
  EXPECT_NEAR(marks[0].y, 0.5f, 1e-4f);
  EXPECT_NEAR(marks[1].x, 0.2f, 1e-4f);
  EXPECT_NEAR(marks[1].y, 0.25f, 1e-4f);
  EXPECT_TRUE(Uploaded(*sailDamage, kSail));
  EXPECT_FALSE(ship->Components<DamageTextureComponent>()->IsInitialised());
}

TEST_F(DamageTextureComponentTest, MessageTwentyNineClearsTheMarksAndTheMaps) {
  ShipEntity* ship = MakeSloop("Target", 2);
  DamageTextureComponent* damage = ship->Components<DamageTextureComponent>();
  // The first reset, like the first hit or load, makes the damage maps.
  ASSERT_FALSE(damage->IsInitialised());
  ship->SendMsg(29, 0, 0);
  EXPECT_TRUE(damage->IsInitialised());
  ASSERT_NE(damage->GetDamageBitmap(kHull), nullptr);
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, -4, 3), 90.0f);
  ASSERT_EQ(damage->GetRecords().at(kHull).size(), 2u);
  ship->SendMsg(29, 0, 0);
  EXPECT_TRUE(damage->GetRecords().empty());
  int box[4];
  EXPECT_FALSE(ChangedBox(*damage->GetDamageBitmap(kHull), box));
  EXPECT_TRUE(Uploaded(*damage, kHull));

  // Without clearing, the maps are drawn again from the marks.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  const std::vector<uint8_t> before = damage->GetDamageBitmap(kHull)->GetData();
  damage->ResetDamages(false);
  EXPECT_EQ(damage->GetDamageBitmap(kHull)->GetData(), before);
}

TEST_F(DamageTextureComponentTest, ASavedGameStampsTheMarksAgainByTextureName) {
  ShipEntity* ship = MakeSloop("Target", 2);
  DamageTextureComponent* damage = ship->Components<DamageTextureComponent>();
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(-6, -4, 0), 90.0f);
  damage->AddMark("textures\\gone.dds", VisVector_cl(0.5f, 0.5f, 0, 0));
  const Bytes saved = SaveBytes([&](VArchive& ar) { damage->SerializeX(ar); });

  ShipEntity* again = MakeSloop("Again", 2, VisVector_cl(0, 200, 0));
  DamageTextureComponent* loaded = again->Components<DamageTextureComponent>();
  ASSERT_TRUE(LoadBytes(saved, [&](VArchive& ar) { EXPECT_TRUE(loaded->SerializeX(ar)); }));
  ASSERT_TRUE(loaded->IsInitialised());
  EXPECT_EQ(loaded->GetRecords().at(kHull).size(), 2u);
  EXPECT_EQ(loaded->GetDamageBitmap(kHull)->GetData(), damage->GetDamageBitmap(kHull)->GetData());
  EXPECT_TRUE(Uploaded(*loaded, kHull));
  // A texture the model lacks keeps its mark for the next save.
  EXPECT_EQ(loaded->GetRecords().at("textures\\gone.dds").size(), 1u);
}

// A saved surface without marks is not written back: a game loaded and saved again
// writes only the surfaces that carry marks.
TEST_F(DamageTextureComponentTest, ASurfaceWithoutMarksIsNotSavedAgain) {
  ByteWriter w;
  w.Str("ARCH").U8(2).I32(2);
  w.Str("textures\\bare.dds").I32(0);
  w.Str("textures\\marked.dds").I32(1).F32(0.5f).F32(0.25f).F32(0.0f).F32(0.0f);
  w.Str("EOA");
  DamageTextureComponent read;
  ASSERT_TRUE(LoadBytes(w.Get(), [&](VArchive& ar) { EXPECT_TRUE(read.SerializeX(ar)); }));
  const Bytes again = SaveBytes([&](VArchive& ar) { read.SerializeX(ar); });
  ByteWriter expected;
  expected.Str("ARCH").U8(2).I32(1);
  expected.Str("textures\\marked.dds").I32(1).F32(0.5f).F32(0.25f).F32(0.0f).F32(0.0f);
  expected.Str("EOA");
  EXPECT_EQ(again, expected.Get());
}

TEST_F(DamageTextureComponentTest, DamageLevelOfEachKindOfOwner) {
  ShipEntity* ship = MakeSloop("Target", 2);
  ship->GetStats()->GetHull().SetHitpoints(30, 120);
  ship->GetStats()->GetSails().SetHitpoints(50, 100);
  ClothEntity* sail = ship->GetSails()[0];

  auto* loose = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 50, 0)));
  auto* plain = new VisBaseEntity_cl();
  auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", VisVector_cl(0, 60, 0)));
  SoldierStats stats;
  stats.m_Hitpoints.SetMaximum(100);
  stats.m_Hitpoints.SetCurrent(25);
  soldier->SetStats(&stats);
  // A soldier's parent has no hit points of its own: his own record counts.
  soldier->AttachToParent(plain);
  auto* building = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 70, 0)));
  auto* walls = new DestructableBuildingComponent();
  walls->SetDropItems(0);
  ASSERT_TRUE(building->AddComponent(walls));
  walls->SetHitPoints(40);
  auto* plainBuilding = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 80, 0)));

  struct Case {
    const char* name;
    VisBaseEntity_cl* entity;
    float level;
  };
  const Case cases[] = {
      {"ship: hull 30 of 120", ship, 0.75f},
      {"sail of the ship: sails 50 of 100", sail, 0.5f},
      {"cloth without a ship", loose, 0.0f},
      {"soldier: 25 of 100", soldier, 0.75f},
      {"destructible building: 40 of 100", building, 0.6f},
      {"building without hit points", plainBuilding, 0.0f},
      {"plain entity", plain, 0.0f},
      {"none", nullptr, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DamageTextureComponent::GetDamageLevel(c.entity), c.level) << c.name;
  // No maximum has no share of it, and more than the maximum is no damage.
  const int hulls[][2] = {{0, 0}, {30, 0}, {150, 100}};
  for (const auto& h : hulls) {
    ship->GetStats()->GetHull().SetMaximum(h[1]);
    ship->GetStats()->GetHull().SetCurrent(h[0]);
    EXPECT_EQ(DamageTextureComponent::GetDamageLevel(ship), 0.0f) << h[0] << " of " << h[1];
  }
  ship->GetStats()->GetHull().SetHitpoints(30, 120);

  // The level (after the battle component took the hit) rides with the mark.
  Strike(ship, VIS_MSG_USR_SHIP_HIT_HULL, ship, VisVector_cl(0, 4, 3), -90.0f);
  EXPECT_FLOAT_EQ(ship->Components<DamageTextureComponent>()->GetRecords().at(kHull)[0].z,
                  DamageTextureComponent::GetDamageLevel(ship));
  soldier->DetachFromParent();
  soldier->SetStats(nullptr);
  soldier->Remove();
  plain->Remove();
}

// Damage data on a plain entity of a model made here, over a scratch data folder.
class DamageTechniqueTest : public ::testing::Test {
 protected:
  void SetUp() override { Vision::Shaders.UnloadAll(); }
  void TearDown() override {
    Vision::Shaders.UnloadAll();
    Vision::Renderer.SetDeferredRendering(true);
    Vision::Game.RemoveAllEntities();
  }
  // An entity of a model with the given <surface> elements, initialised.
  DamageTextureComponent* Damaged(const std::string& surfaces) {
    m_mesh = new VDynamicMesh("kinds.model");
    EXPECT_TRUE(m_mesh->LoadFromXml(("<model><bbox min=\"-1/-1/-1\" max=\"1/1/1\"/>" + surfaces + "</model>").c_str()));
    m_entity = new VisBaseEntity_cl();
    m_entity->SetMesh(m_mesh);
    auto* damage = new DamageTextureComponent();
    EXPECT_TRUE(m_entity->AddComponent(damage));
    damage->Init();
    return damage;
  }
  const char* TechniqueOf(int surface) const {
    VisShaderSet_cl* set = m_entity->GetShaderSet();
    VCompiledTechnique* t = set ? set->GetTechnique(surface) : nullptr;
    return t ? t->GetName() : "";
  }

  ScratchDataFolder m_data;
  VSmartPtr<VDynamicMesh> m_mesh;
  VisBaseEntity_cl* m_entity = nullptr;
};

TEST_F(DamageTechniqueTest, EachKindOfSurfaceGetsItsTechnique) {
  Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  struct Case {
    const char* attributes;
    const char* effect;     // "" for no damage map
    const char* technique;  // within the effect
  };
  const Case cases[] = {
      {R"(lighting="fullbright")", "InitialPassDamage_Fullbright", "InitialPassDamage_Fullbright"},
      {"", "InitialPassDamage_Diff", "InitialPassDamage_Diff"},
      {R"(specularmap="s.dds")", "InitialPassDamage_Diff", "InitialPassDamage_Diff"},
      {R"(normalmap="n.dds")", "InitialPassDamage_Diff_Nrm", "InitialPassDamage_Diff_Nrm"},
      {R"(normalmap="n.dds" normalalpha="true")", "InitialPassDamage_Diff_Nrm_Par", "InitialPassDamage_Diff_Nrm_Par"},
      {R"(normalmap="n.dds" specularmap="s.dds")", "InitialPassDamage_Diff_Nrm_Spec", "InitialPassDamage_Diff_Nrm_Spec"},
      {R"(normalmap="n.dds" normalalpha="true" specularmap="s.dds")", "InitialPassDamage_Diff_Nrm_Spec_Par",
       "InitialPassDamage_Diff_Nrm_Spec_Par"},
      {R"(lighting="lightmap")", "InitialPassDamage_Diff_StaticLight", "InitialPassDamage_Diff_StaticLight_Lightmap"},
      {R"(lighting="lightmap" normalmap="n.dds")", "InitialPassDamage_Diff_Nrm_StaticLight",
       "InitialPassDamage_Diff_Nrm_StaticLight_LightmapDot3"},
      {R"(lighting="lightgrid")", "InitialPassDamage_Diff_StaticLight", "InitialPassDamage_Diff_StaticLight_Lightgrid"},
      {R"(alphatest="0.5")", "InitialPassDamage_Diff", "InitialPassDamage_Diff_AlphaTest"},
      {R"(effect="Water")", "", ""},
  };
  std::string surfaces;
  for (size_t i = 0; i < std::size(cases); ++i)
    surfaces += "<surface name=\"s" + std::to_string(i) + "\" texture=\"t" + std::to_string(i) + ".dds\" " +
                cases[i].attributes + "/>";
  surfaces += R"(<surface name="bare"/>)";
  DamageTextureComponent* damage = Damaged(surfaces);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].attributes);
    const std::string texture = "t" + std::to_string(i) + ".dds";
    EXPECT_STREQ(damage->GetTechniqueName(texture.c_str()), cases[i].effect);
    EXPECT_STREQ(TechniqueOf((int)i), cases[i].technique);
    EXPECT_EQ(damage->GetDamageTexture(texture.c_str()) != nullptr, *cases[i].effect != 0);
    EXPECT_EQ(m_entity->GetCustomTextureSet()->GetAuxiliaryTexture((int)i), damage->GetDamageTexture(texture.c_str()));
  }
  EXPECT_STREQ(TechniqueOf((int)std::size(cases)), "");

  // Under a forward renderer static light asks for nothing more.
  Vision::Renderer.SetDeferredRendering(false);
  DamageTextureComponent* forward = Damaged(R"(<surface name="lit" texture="lit.dds" lighting="lightmap"/>)");
  EXPECT_STREQ(forward->GetTechniqueName("lit.dds"), "InitialPassDamage_Diff");
}

TEST_F(DamageTechniqueTest, TheEffectTakesTheSurfaceMaterial) {
  Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  Damaged(R"(<surface name="hull" texture="hull.dds" specular="2/0" parallax="0.04/-0.02" ambient="255/51/0"
                       alphatest="0.25" materialindex="3" depthbias="0.001"/>)");
  VCompiledTechnique* technique = m_entity->GetShaderSet()->GetTechnique(0);
  ASSERT_NE(technique, nullptr);
  EXPECT_STREQ(technique->GetParamString(),
               "MaterialParams=2.0000,0.0001,0.0400,-0.0200; MaterialAmbient=1.0000,0.2000,0.0000,1.0; "
               "fAlphaTestThreshold=0.250,0.0,0.0,0.0; gMaterialIndex=3; DepthBias=0.001000;");
  const VShaderConstantTable* pixel = technique->GetShader(0)->GetConstantTable(VSS_PixelShader);
  ASSERT_NE(pixel, nullptr);
  float params[4];
  ASSERT_TRUE(pixel->GetRegisters("MaterialParams", params));
  EXPECT_FLOAT_EQ(params[1], 0.0001f);  // a specular exponent of 0 would divide by nothing
  ASSERT_TRUE(pixel->GetRegisters("gMaterialIndex", params));
  EXPECT_FLOAT_EQ(params[0], 3.0f);

  // Leaving the entity gives it back its model's shaders.
  DamageTextureComponent* damage = m_entity->Components<DamageTextureComponent>();
  m_entity->RemoveComponent(damage);
  EXPECT_EQ(m_entity->GetShaderSet(), nullptr);
  EXPECT_EQ(m_entity->GetCustomTextureSet()->GetAuxiliaryTexture(0), nullptr);
  EXPECT_FALSE(damage->IsInitialised());
  delete damage;
}

TEST_F(DamageTechniqueTest, MissingShaderDataIsReportedAndTheSurfaceGetsNoDamageMap) {
  {
    LogCapture log;
    DamageTextureComponent* damage = Damaged(R"(<surface name="hull" texture="hull.dds"/>)");
    EXPECT_TRUE(log.Contains("Failed to load shader library DeferredShadingDamage.ShaderLib"));
    EXPECT_TRUE(damage->IsInitialised());
    EXPECT_EQ(damage->GetDamageTexture("hull.dds"), nullptr);
  }
  // A library with a plain technique only for plain surfaces, and one for light grids only.
  m_data.Write("shaders/DeferredShadingDamage.ShaderLib", R"(<shaderlib>
    <technique name="InitialPassDamage_Diff" inclusion="Lightgrid"><pass/></technique>
    <technique name="InitialPassDamage_Fullbright"><pass/></technique>
  </shaderlib>)");
  Vision::Shaders.UnloadAll();
  LogCapture log;
  DamageTextureComponent* damage = Damaged(R"(<surface name="a" texture="a.dds" normalmap="n.dds"/>
      <surface name="b" texture="b.dds"/><surface name="c" texture="c.dds" lighting="fullbright"/>)");
  EXPECT_TRUE(log.Contains("Failed to create effect 'InitialPassDamage_Diff_Nrm'"));
  EXPECT_TRUE(log.Contains("failed to assign surface effect or create default effect. Missing material shader libs?"));
  EXPECT_EQ(damage->GetDamageTexture("a.dds"), nullptr);
  EXPECT_EQ(damage->GetDamageTexture("b.dds"), nullptr);
  EXPECT_NE(damage->GetDamageTexture("c.dds"), nullptr);
}

TEST_F(DamageTextureComponentTest, OnlyEntitiesTakeTheComponent) {
  DamageTextureComponent damage;
  VString reason;
  VisObject3D_cl notAnEntity;
  EXPECT_FALSE(damage.CanAttachToObject(&notAnEntity, reason));
  EXPECT_EQ(reason, "Component can only be added to instances of VisBaseEntity_cl or derived classes.");
  // A sail or flag is a plain engine entity: it takes one too.
  VisBaseEntity_cl plain;
  EXPECT_TRUE(damage.CanAttachToObject(&plain, reason));
}

}  // namespace
