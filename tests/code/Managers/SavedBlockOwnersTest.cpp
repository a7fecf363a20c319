// Every saved-block owner through one table: a block newer than the owner knows, or
// with a wrong start or end tag, fails the archive and leaves a fresh object as it
// was; the block as written reads back whole.
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ShipTestWorld.h"

#include "components/AIShipComponent.h"
#include "components/AIUnitComponent.h"
#include "components/NPCUnitComponent.h"
#include "components/BuildableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "entities/BuildingBaseEntity.h"
#include "components/AttackComponent.h"
#include "components/BillboardLODComponent.h"
#include "components/BattleCameraComponent.h"
#include "components/FreeCameraComponent.h"
#include "components/ShipBattleCameraComponent.h"
#include "components/ShipCameraComponent.h"
#include "components/SpaceCameraComponent.h"
#include "components/CannonBallComponent.h"
#include "components/CannonComponent.h"
#include "components/SirenComponent.h"
#include "components/CarryComponent.h"
#include "components/DamageTextureComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/LandCannonComponent.h"
#include "components/MonkeyCannonComponent.h"
#include "components/NoiseListenerComponent.h"
#include "components/RotationComponent.h"
#include "components/SpeechComponent.h"
#include "components/PrisonComponent.h"
#include "components/SoldierSpawner.h"
#include "components/SpawnerBaseComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/ShipPathComponent.h"
#include "components/ShipSpeechComponent.h"
#include "components/StorageComponentProto.h"
#include "engine/core/VisPath.h"
#include "core/BaseEntity.h"
#include "core/SelectionBox.h"
#include "entities/AreaEffectProjectileEntity.h"
#include "entities/CannonEntity.h"
#include "entities/ClothEntity.h"
#include "entities/CombatSkills.h"
#include "entities/HeroSkills.h"
#include "entities/HeroStats.h"
#include "entities/Hitpoints.h"
#include "entities/NPCStats.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/StatsIncrease.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "entities/UpgradeEntityTemplate.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/FartBombEntity.h"
#include "entities/MineEntity.h"
#include "entities/UpgradeEntity.h"
#include "entities/WhaleEntity.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SerializableStream.h"
#include "util/ValueRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using archive_test::Bytes;
using archive_test::LoadBytes;
using archive_test::ReadArchive;
using archive_test::SaveBytes;

// One object of an owner: its reader and writer (Serialize or SerializeX, the
// archive's mode decides), and whatever keeps it alive for the test.
struct Subject {
  // Load and store share one routine for most owners: the test hands write a storing archive and
  // read a loading one, and the owner's Serialize or SerializeX picks its direction from the
  // archive's mode, so the two lambdas are often the same callable.
  std::function<void(VArchive&)> write;
  std::function<void(VArchive&)> read;
  // A type-erased owner. The deleter captured at construction knows the real type, so dropping the
  // Subject frees a heap object. Entities and singletons leave it null because the world or the
  // manager frees them.
  std::shared_ptr<void> keep;
};

// Wraps a heap object the Subject owns from now on. The caller must not delete the object, and
// must not hand the same pointer to two Subjects.
template <class T>
Subject Held(T* object, void (*io)(T&, VArchive&)) {
  // Both lambdas capture only the raw pointer and the routine. Their lifetime is tied to the third
  // member, whose deleter casts back to T* so T's own destructor runs even though the pointer is
  // stored as void.
  return {[object, io](VArchive& ar) { io(*object, ar); }, [object, io](VArchive& ar) { io(*object, ar); },
          std::shared_ptr<void>(object, [](void* p) { delete static_cast<T*>(p); })};
}

// Entities belong to the world, which the fixture empties.
template <class T>
Subject InWorld(const char* className, void (*fill)(T&)) {
  // The class name must name T or a subclass of it, or the static_cast gives a wrong pointer. A
  // null result from CreateEntity is not checked here.
  T* entity = static_cast<T*>(Vision::Game.CreateEntity(className, VisVector_cl(0, 0, 0)));
  // A null fill leaves the entity as the engine made it; Entity passes null for the fresh subject.
  if (fill) fill(*entity);
  auto io = [entity](VArchive& ar) { entity->Serialize(ar); };
  // Nothing to keep: the entity stays in the world until the fixture empties it.
  return {io, io, nullptr};
}

// One row of the table. make(true) gives the original whose bytes are saved; make(false) gives the
// fresh object that must refuse a damaged block.
struct Owner {
  // The label for SCOPED_TRACE. For rows built by Entity it is also the engine class name handed
  // to CreateEntity, so it must match the registered class.
  const char* name;
  // Which of the archive's outermost blocks is the owner's own: the others belong to
  // base classes, whose blocks are whole and may be read.
  int ownBlock;  // 0 the first, -1 the last
  // An object with values apart from the defaults (true) or a fresh one (false).
  std::function<Subject(bool)> make;
};

// Adapter for owners whose saved state goes through SerializeX. Record uses it as the default.
template <class T>
void Io(T& t, VArchive& ar) {
  t.SerializeX(ar);
}
// Adapter for owners entered through Serialize, mostly components and entities. Rows pass it
// explicitly where the owner's base data and block are written together.
template <class T>
void IoSerialize(T& t, VArchive& ar) {
  t.Serialize(ar);
}

// Builds a row for a default-constructible type whose own block is the archive's first outermost
// block. Each make call allocates a new T, so original and fresh never share state.
template <class T>
Owner Record(const char* name, void (*fill)(T&), void (*io)(T&, VArchive&) = &Io<T>) {
  // Only the filled subject runs fill. A fill that changed nothing would fail the test's check
  // that the original differs from a fresh object.
  return {name, 0, [fill, io](bool filled) {
            T* t = new T();
            if (filled) fill(*t);
            return Held(t, io);
          }};
}

// Row for an entity made through the engine by class name. ownBlock picks which outermost block is
// compared, because the entity's base classes may write blocks of their own.
template <class T>
Owner Entity(const char* name, int ownBlock, void (*fill)(T&)) {
  // name is captured by pointer. The string literals passed in live for the whole program, so the
  // lambda may outlive this call.
  return {name, ownBlock, [name, fill](bool filled) { return InWorld<T>(name, filled ? fill : nullptr); }};
}

// Rebuilt on each call. Every make lambda is self-contained, so the table can be walked in any
// order.
std::vector<Owner> Owners() {
  return {
      Record<Hitpoints>("Hitpoints", [](Hitpoints& h) {
        // Sets the maximum before the current value, leaving both apart from whatever a fresh
        // object holds.
        h.SetMaximum(80);
        h.SetCurrent(40);
      }),
      Record<HeroSkills>("HeroSkills", [](HeroSkills& s) { s.m_iExperience = 1234; }),
      Record<StatsIncrease>("StatsIncrease", [](StatsIncrease& s) { s.m_iHitPoints = 17; }),
      Record<CombatSkills>("CombatSkills", [](CombatSkills& c) { c.m_iSecondRangedMaxDamage = 33; }),
      Record<Skill>("Skill", [](Skill& s) { s.m_sImage = "SkillFire"; }),
      Record<NPCStats>("NPCStats", [](NPCStats& n) { n.m_Hitpoints.SetMaximum(70); }),
      Record<SoldierStats>("SoldierStats", [](SoldierStats& s) { s.GetTemplate()->m_sModelFile = "pirate.model"; }),
      Record<SoldierEntityTemplate>("SoldierEntityTemplate", [](SoldierEntityTemplate& t) { t.m_weaponIds = {3, 4}; }),
      Record<UnitEntityTemplate>("UnitEntityTemplate", [](UnitEntityTemplate& t) { t.m_iUnitWidth = 2; }),
      Record<UpgradeEntityTemplate>("UpgradeEntityTemplate", [](UpgradeEntityTemplate& t) { t.m_sIcon = "icon"; }),
      Record<HeroStats>("HeroStats", [](HeroStats& h) {
        // Changes both nested parts, the hero's skills and its soldier stats, so the compared
        // block differs from a fresh object's.
        h.GetHeroSkills().m_iLevel = 4;
        h.GetSoldierStats()->m_Hitpoints.SetMaximum(90);
      }),
      // The player's block follows the hero's: either may fail.
      {"PlayerStats (hero part)", 0,
       [](bool filled) {
         // ownBlock 0 picks the hero block that PlayerStats writes first. Only the hero's level is
         // changed, so that block alone differs.
         auto* p = new PlayerStats();
         if (filled) p->GetHeroSkills().m_iLevel = 6;
         return Held<PlayerStats>(p, &Io<PlayerStats>);
       }},
      {"PlayerStats", -1,
       [](bool filled) {
         // ownBlock -1 picks the last outermost block, the player's own. Money and an extra ship
         // change that block rather than the hero's.
         auto* p = new PlayerStats();
         if (filled) {
           p->AddMoney(500);
           // A default ShipStats is enough: adding any ship changes the player's saved block.
           p->AddPlayerShip(new ShipStats());
         }
         return Held<PlayerStats>(p, &Io<PlayerStats>);
       }},
      Record<ShipStats>("ShipStats", [](ShipStats& s) {
        s.SetShipName("Gull");
        s.GetHull().SetMaximum(300);
        s.AddSpecialWeapon(2);
      }),
      {"Nation", 0,
       [](bool filled) {
         // The constructor takes the id and name, so even the constructor's values differ between
         // the two subjects. The enemy and type are set only in the filled one.
         auto* n = new Nation(filled ? 3 : 1, filled ? "Pirate" : "Neutral");
         if (filled) {
           n->AddEnemy(1);
           n->SetType(2);
         }
         return Held<Nation>(n, &Io<Nation>);
       }},
      Record<SelectionBox>("SelectionBox", [](SelectionBox& b) { b.SetFlag(1); }),
      {"SerializableStream", 0,
       [](bool filled) {
         // The stream is reference counted. The lambda's copy and the heap copy in keep hold it
         // alive as long as the Subject lives.
         VSmartPtr<SerializableStream> stream = new SerializableStream(filled ? "<Saved>" : "<Fresh>");
         if (filled) {
           // Writes four bytes under the name the stream was made with, so the filled stream's
           // saved block carries data that the fresh one, named differently, lacks.
           IVFileOutStream* out = stream->Create("<Saved>");
           out->Write("data", 4);
           out->Close();
         }
         // The same lambda serves both directions; SerializeX takes its direction from the
         // archive.
         auto io = [stream](VArchive& ar) { stream->SerializeX(ar); };
         return Subject{io, io, std::make_shared<VSmartPtr<SerializableStream>>(stream)};
       }},
      Record<DamageTextureComponent>("DamageTextureComponent", [](DamageTextureComponent& d) {
        // One mark with a texture name and a position gives the component a non-empty saved list.
        d.AddMark("hull.dds", VisVector_cl(1, 2, 3));
      }),
      Record<ShipPathComponent>("ShipPathComponent",
                                [](ShipPathComponent& p) {
                                  // A read gives the component a path of its own, which
                                  // then reads back as it is written.
                                  const Bytes own = SaveBytes([&](VArchive& ar) { p.SerializeX(ar); });
                                  EXPECT_TRUE(LoadBytes(own, [&](VArchive& ar) { p.SerializeX(ar); }));
                                  // Set after the round trip, so the value the block carries is
                                  // the one set here and not one from the read.
                                  p.SetLooping(false);
                                }),
      Record<NoiseListenerComponent>("NoiseListenerComponent", [](NoiseListenerComponent& n) { n.SetEnabled(0); }),
      Record<SpeechComponent>("SpeechComponent", [](SpeechComponent& s) {
        // Five setters at once, so a reader that dropped any one of them would fail the
        // whole-block check.
        s.SetReactRange(4.5f);
        s.SetSpeechDelay(2.5f);
        s.SetActivationOnly(true);
        s.SetLooped(true);
        s.SetScriptFile("scripts/NPC/Greeting.lua");
      }),
      Record<RotationComponent>("RotationComponent", [](RotationComponent& r) {
        // Negative speed and direction make sure the saved bytes are not those of a fresh
        // component.
        r.SetRotationSpeed(-7.5f);
        r.SetRotationDirection(-1);
        r.SetRotationAxis(3);
      }),
      Record<ShipMovementComponent>("ShipMovementComponent", [](ShipMovementComponent& m) {
        m.SetSpeedFullSails(12.0f);
        m.SetTurnFactor(0.5f);
      }),
      Record<AIShipComponent>("AIShipComponent", [](AIShipComponent& a) {
        a.SetCoward(false);
        a.SetAttackTargetNation(2);
      }),
      Record<ShipBattleComponent>("ShipBattleComponent", [](ShipBattleComponent& b) { b.SetArmor(7); }),
      // Base data first, then the block.
      {"CannonComponent", -1,
       [](bool filled) {
         auto* c = new CannonComponent();
         if (filled) c->SetAutoFire(true);
         // Serialize and not SerializeX: the component's base data is written before its block,
         // which ownBlock -1 picks out.
         return Held<CannonComponent>(c, &IoSerialize<CannonComponent>);
       }},
      {"AttackComponent", -1,
       [](bool filled) {
         auto* a = new AttackComponent();
         if (filled) {
           a->SetRange(3.5f);
           a->SetNewTargetTimer(0.75f);
         }
         return Held<AttackComponent>(a, &IoSerialize<AttackComponent>);
       }},
      {"InfantryMovementComponent", -1,
       [](bool filled) {
         auto* m = new InfantryMovementComponent();
         // Set by property name and a text value, through the engine's variable table rather than
         // a typed setter.
         if (filled) m->SetVariable("m_fFrontHitTurnSpeed", "2.5");
         return Held<InfantryMovementComponent>(m, &IoSerialize<InfantryMovementComponent>);
       }},
      // The block first, then the base data (read only after a whole block).
      {"CannonBallComponent", 0,
       [](bool filled) {
         auto* c = new CannonBallComponent();
         if (filled) c->SetVelocity(VisVector_cl(1, 2, 3));
         // ownBlock 0, because this component writes its block before its base data.
         return Held<CannonBallComponent>(c, &IoSerialize<CannonBallComponent>);
       }},
      // Cameras: the component's base data, then the block.
      {"ShipBattleCameraComponent", -1,
       [](bool filled) {
         auto* c = new ShipBattleCameraComponent();
         if (filled) c->SetForceCameraPosition(VisVector_cl(1, 2, 3));
         return Held<ShipBattleCameraComponent>(c, &IoSerialize<ShipBattleCameraComponent>);
       }},
      {"ShipCameraComponent", -1,
       [](bool filled) {
         auto* c = new ShipCameraComponent();
         if (filled) c->SetOffset(VisVector_cl(0, -20, 30));
         return Held<ShipCameraComponent>(c, &IoSerialize<ShipCameraComponent>);
       }},
      {"BattleCameraComponent", -1,
       [](bool filled) {
         auto* c = new BattleCameraComponent();
         // Init stands in for a setter here. The fresh camera is never initialised, which leaves
         // its saved block different.
         if (filled) c->Init();
         return Held<BattleCameraComponent>(c, &IoSerialize<BattleCameraComponent>);
       }},
      {"FreeCameraComponent", -1,
       [](bool filled) {
         auto* c = new FreeCameraComponent();
         if (filled) c->SetSteps(2.0f, 3.0f);
         return Held<FreeCameraComponent>(c, &IoSerialize<FreeCameraComponent>);
       }},
      {"SpaceCameraComponent", -1,
       [](bool filled) {
         auto* c = new SpaceCameraComponent();
         if (filled) c->Init();
         return Held<SpaceCameraComponent>(c, &IoSerialize<SpaceCameraComponent>);
       }},
      {"BillboardLODComponent", -1,
       [](bool filled) {
         auto* b = new BillboardLODComponent();
         // Two texture coordinates give the saved vector a length a fresh component lacks.
         if (filled) b->m_vTexCoordinateY = {0.25f, 0.5f};
         return Held<BillboardLODComponent>(b, &IoSerialize<BillboardLODComponent>);
       }},
      Entity<BaseEntity>("BaseEntity", -1, [](BaseEntity& e) { e.SetNation(2); }),
      Entity<SoldierEntity>("SoldierEntity", -1, [](SoldierEntity& s) { s.SetTargetPosition(VisVector_cl(4, 5, 6)); }),
      Entity<ProjectileEntity>("ProjectileEntity", -1,
                               [](ProjectileEntity& p) { p.SetParentOffset(VisVector_cl(1, -2, 3)); }),
      Entity<ClothEntity>("ClothEntity", -1, [](ClothEntity& c) { c.SetConfigFile("cloths\\sail.xml"); }),
      Entity<CannonEntity>("CannonEntity", -1, [](CannonEntity& c) { c.SetSpecialCannon(true); }),
      Entity<ShipEntity>("ShipEntity", 0, [](ShipEntity& s) { s.SetConfigFile("Ships\\TestSloop.bin"); }),
      Record<CollectableEntityTemplate>("CollectableEntityTemplate",
                                        [](CollectableEntityTemplate& t) { t.m_sLargeImage = "GemLarge"; }),
      Entity<CollectableEntity>("CollectableEntity", -1, [](CollectableEntity& c) {
        c.m_iPrice = 25;
        c.m_sLargeImage = "GemLarge";
      }),
      Entity<UpgradeEntity>("UpgradeEntity", -1, [](UpgradeEntity& u) { u.m_sIcon = "icon_hull"; }),
      {"CarryComponent", -1,
       [](bool filled) {
         auto* c = new CarryComponent();
         if (filled) {
           // The carried item is a world entity, so the fixture's emptying of the world removes it
           // with the rest.
           auto* loot = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl()));
           loot->m_sType = "Loot";
           c->SetCarryItem(loot);
         }
         return Held<CarryComponent>(c, &IoSerialize<CarryComponent>);
       }},
      // Managers: one instance, made afresh for each subject.
      {"ArtifactManager", 0,
       [](bool filled) {
         // Cleaning first makes every make call start from a new singleton. The original's bytes
         // are saved before the fresh subject is made, so losing the original here does no harm.
         ArtifactManager::CleanInstance();
         ArtifactManager* artifacts = ArtifactManager::GetInstance();
         if (filled) {
           artifacts->ActivateArtifact(14, 0.0f, 0.25f, "", 0.0f);
           artifacts->ActivateArtifact(11, 10.0f, 0.5f, "Powder", 30.0f);
           artifacts->ActivatePotion(33, 20.0f, 1.0f);
         }
         // Looks up the instance on every call instead of capturing one, because a later make call
         // replaces it.
         auto io = [](VArchive& ar) { ArtifactManager::GetInstance()->SerializeX(ar); };
         return Subject{io, io, nullptr};
       }},
      {"GameContentManager", 0,
       [](bool filled) {
         // Same pattern as the artifact row: one instance, rebuilt for each subject.
         GameContentManager::CleanInstance();
         GameContentManager* content = GameContentManager::GetInstance();
         if (filled) {
           content->SetMaxShipCount(4);
           auto* stored = new CollectableEntityTemplate();
           stored->m_vPosition = VisVector_cl(30, 40, 0);
           // The stored template carries a position, so the saved list of collectables is not
           // empty.
           content->LoadRandomCollectable(stored);
         }
         auto io = [](VArchive& ar) { GameContentManager::GetInstance()->SerializeX(ar); };
         return Subject{io, io, nullptr};
       }},
      {"UnitEntity", -1,
       [](bool filled) {
         // Made with new rather than through the world, and keep is null, so the Subject does not
         // free it.
         auto* unit = new UnitEntity();
         if (filled) {
           unit->SetUnitWidth(2);
           unit->SetUnitType(12);
         }
         // Two lambdas with the same body; Serialize takes its direction from the archive's mode.
         return Subject{[unit](VArchive& ar) { unit->Serialize(ar); }, [unit](VArchive& ar) { unit->Serialize(ar); },
                        nullptr};
       }},
      Entity<AreaEffectProjectileEntity>("AreaEffectProjectileEntity", -1, [](AreaEffectProjectileEntity& p) {
        // Saved in the projectile's own block, the last outermost one.
        p.SetSpareVector(VisVector_cl(4, -5, 6));
      }),
      {"LandCannonComponent", -1,
       [](bool filled) {
         auto* c = new LandCannonComponent();
         if (filled) {
           c->m_fShootingRange = 22.0f;
           c->m_fAreaDamage = 35;
         }
         return Held<LandCannonComponent>(c, &IoSerialize<LandCannonComponent>);
       }},
      {"MonkeyCannonComponent", -1,
       [](bool filled) {
         auto* c = new MonkeyCannonComponent();
         // Assigned straight to the member, which the time test below also reads back through a
         // cast to float.
         if (filled) c->m_iLoadingTime_Max = 9.5f;
         return Held<MonkeyCannonComponent>(c, &IoSerialize<MonkeyCannonComponent>);
       }},
      {"AIUnitComponent", -1,
       [](bool filled) {
         auto* a = new AIUnitComponent();
         if (filled) {
           a->SetAttackRange(7.5f);
           // A state and a range both changed, so the compared block holds two values apart from
           // the defaults.
           a->SetState(3);
         }
         return Held<AIUnitComponent>(a, &IoSerialize<AIUnitComponent>);
       }},
      Record<NPCUnitComponent>("NPCUnitComponent", [](NPCUnitComponent& n) { n.SetReactRange(4.5f); },
                               &IoSerialize<NPCUnitComponent>),
      Entity<BuildingBaseEntity>("BuildingBaseEntity", -1,
                                 [](BuildingBaseEntity& b) { b.SetBuildingScript("scripts\\buildings\\tavern.lua"); }),
      {"SpecialBuildingComponent", -1,
       [](bool filled) {
         auto* special = new SpecialBuildingComponent();
         if (filled) {
           // A window type and an entering distance both differ from a fresh building component.
           special->SetWindowType(WT_TAVERN);
           special->SetEnteringDistance(3.5f);
         }
         return Held<SpecialBuildingComponent>(special, &IoSerialize<SpecialBuildingComponent>);
       }},
      // The block first, then the base data.
      {"BuildableBuildingComponent", 0,
       [](bool filled) {
         // ownBlock 0: this component writes its block before its base data.
         auto* buildable = new BuildableBuildingComponent();
         if (filled) {
           buildable->SetBuildTime(45.0f);
           buildable->SetConstructionMeshFile("models\\buildings\\construction_site.model");
         }
         return Held<BuildableBuildingComponent>(buildable, &IoSerialize<BuildableBuildingComponent>);
       }},
      Record<StorageComponentProto>("StorageComponentProto", [](StorageComponentProto& s) {
        // The template is handed to the storage component, which keeps it in its saved list.
        auto* barrel = new CollectableEntityTemplate();
        barrel->m_sCollectableScriptFile = "/Scripts/Collectables/BarrelScript.lua";
        s.AddCollectable(barrel);
        s.SetCollectableSource("scripts/Loot.lua");
      }),
      {"DestructableBuildingComponent", -1,
       [](bool filled) {
         auto* d = new DestructableBuildingComponent();
         if (filled) {
           // The damage level count is set before the hit points, and the current hit points stay
           // below the maximum.
           d->SetDamageLevelCount(4);
           d->SetHitPointsMax(250);
           d->SetHitPoints(90);
           d->SetArmorValue(3);
         }
         return Held<DestructableBuildingComponent>(d, &IoSerialize<DestructableBuildingComponent>);
       }},
      Record<SpawnerBaseComponent>("SpawnerBaseComponent", [](SpawnerBaseComponent& s) {
        s.SetSoldierCount(-1);
        s.SetSpawnerName("str_GUARDS");
        // The template is built with the entity class name it will spawn, then given its own
        // nation.
        auto* t = new UnitEntityTemplate("UnitEntity");
        t->m_iNation = 2;
        s.AddUnit(t);
      }),
      {"SoldierSpawner", -1,
       [](bool filled) {
         auto* s = new SoldierSpawner();
         if (filled) s->GetPositions().push_back(VisVector_cl(1, 2, 3));
         return Held<SoldierSpawner>(s, &IoSerialize<SoldierSpawner>);
       }},
      {"PrisonComponent", -1,
       [](bool filled) {
         auto* p = new PrisonComponent();
         // Set through the property table by name rather than a typed setter.
         if (filled) p->SetPropertyNumber("m_iInitialHitPoints", 350);
         return Held<PrisonComponent>(p, &IoSerialize<PrisonComponent>);
       }},
      Entity<MineEntity>("MineEntity", -1, [](MineEntity& m) {
        // Both the exploded flag and the timer change, so the mine's block differs from a fresh
        // one.
        m.SetExploded(true);
        m.DecExplosionTimer(1.5f);
      }),
      Entity<FartBombEntity>("FartBombEntity", -1, [](FartBombEntity& b) {
        b.SetExploded(true);
        b.DecExplosionTimer(-2.5f);
      }),
      Record<ShipSpeechComponent>("ShipSpeechComponent", [](ShipSpeechComponent& s) {
        s.SetReactRange(45.0f);
        s.SetSpeechDelay(2.5f);
      }),
      Entity<WhaleEntity>("WhaleEntity", -1, [](WhaleEntity& w) { w.SetNation(3); }),
      {"SirenComponent", -1,
       [](bool filled) {
         auto* s = new SirenComponent();
         if (filled) {
           s->SetReloadDelay(3.5f);
           // Assigned to the member directly, next to the reload set through its setter.
           s->m_fDamageMax = 9.0f;
         }
         return Held<SirenComponent>(s, &IoSerialize<SirenComponent>);
       }},
  };
}

// The outermost blocks of an archive, as [start, end) byte ranges, found by their tags.
struct Range {
  // Half-open: end is one past the last byte of the end tag, so end - 1 is that tag's last byte.
  size_t start, end;
};

// Checks the bounds before comparing, so a tag near the buffer's end is never read past the data.
bool At(const Bytes& b, size_t at, const char* tagged, size_t length) {
  return at + length <= b.size() && std::memcmp(b.data() + at, tagged, length) == 0;
}

// Walks the bytes once and keeps a nesting depth. Only blocks at depth zero are recorded, so a
// nested block is part of its parent's range.
std::vector<Range> OuterBlocks(const Bytes& b) {
  // Matched byte for byte, and followed by one version byte. For a block starting at s, s + 7 is
  // the tag's last byte and s + 8 the version, which the damage table in the test changes.
  static const char kStart[] = {4, 0, 0, 0, 'A', 'R', 'C', 'H'};
  static const char kEnd[] = {3, 0, 0, 0, 'E', 'O', 'A'};
  std::vector<Range> blocks;
  int depth = 0;
  size_t start = 0;
  for (size_t at = 0; at < b.size();) {
    if (At(b, at, kStart, sizeof(kStart))) {
      // The start is recorded only when entering from depth zero; inner start tags just raise the
      // depth.
      if (depth++ == 0) start = at;
      // Skips the version byte, so a version value equal to a tag byte is never taken for the
      // start of a tag.
      at += sizeof(kStart) + 1;  // and the version
    } else if (depth > 0 && At(b, at, kEnd, sizeof(kEnd))) {
      at += sizeof(kEnd);
      // The range closes when depth returns to zero. For outer{ inner{ }inner }outer there is a
      // single range, from the outer start tag to just past its end tag.
      if (--depth == 0) blocks.push_back({start, at});
    } else {
      // Any other byte advances by one. A start tag that is never closed leaves no range.
      ++at;
    }
  }
  return blocks;
}

Range OwnBlock(const Bytes& b, int which) {
  std::vector<Range> blocks = OuterBlocks(b);
  // No blocks gives an empty range, which the test's ASSERT_GT reports as "no block found".
  if (blocks.empty()) return {0, 0};
  // -1 picks the last block, any other value counts from the first.
  return which < 0 ? blocks.back() : blocks[(size_t)which];
}

// Copies the bytes of the range into a new buffer, which makes blocks from two archives comparable
// with ==.
Bytes Slice(const Bytes& b, Range r) { return Bytes(b.begin() + (long)r.start, b.begin() + (long)r.end); }

// The owner's own block as the subject writes it now.
Bytes OwnState(Subject& s, int which) {
  // Saves the subject's current state into a new buffer and cuts out the block at the same
  // position, so it can be compared with the original's block.
  Bytes b = SaveBytes(s.write);
  return Slice(b, OwnBlock(b, which));
}

// ShipTestWorld supplies the world the entity rows create their objects in.
class SavedBlockOwnersTest : public ShipTestWorld {};

TEST_F(SavedBlockOwnersTest, EveryOwnerRefusesABadBlockAndKeepsItsValues) {
  struct Damage {
    const char* what;
    // Each damage changes one byte at a fixed place in the owner's block, relative to the range
    // OuterBlocks found.
    void (*apply)(Bytes&, Range);
  } damages[] = {
      {"newer version", [](Bytes& b, Range r) { ++b[r.start + 8]; }},
      {"wrong start tag", [](Bytes& b, Range r) { b[r.start + 7] = 'X'; }},
      {"wrong end tag", [](Bytes& b, Range r) { b[r.end - 1] = 'X'; }},
  };
  // SCOPED_TRACE on the next line names the owner in any failure message.
  for (const Owner& owner : Owners()) {
    SCOPED_TRACE(owner.name);
    Subject original = owner.make(true);
    const Bytes bytes = SaveBytes(original.write);
    // Found once from the original's bytes. Every damage below is applied at this range of a copy.
    const Range own = OwnBlock(bytes, owner.ownBlock);
    ASSERT_GT(own.end, own.start) << "no block found";

    // The block as written reads back whole and gives the same block again.
    {
      Subject fresh = owner.make(false);
      // Guards the test itself: if fill left the block as a fresh object writes it, a refused read
      // could not be told from a whole one.
      EXPECT_NE(OwnState(fresh, owner.ownBlock), Slice(bytes, own)) << "the original must differ from a fresh one";
      // Reads the whole archive, base blocks included. The next line checks that the block written
      // again matches the saved one exactly.
      EXPECT_TRUE(LoadBytes(bytes, fresh.read));
      EXPECT_EQ(OwnState(fresh, owner.ownBlock), Slice(bytes, own));
    }
    for (const Damage& damage : damages) {
      SCOPED_TRACE(damage.what);
      // A fresh copy for each damage, so exactly one byte differs from what was written.
      Bytes bad = bytes;
      damage.apply(bad, own);
      Subject fresh = owner.make(false);
      // Taken before the read, so the check after it proves the failed block left the object as it
      // was.
      const Bytes before = OwnState(fresh, owner.ownBlock);
      // Collects log lines only while this scope lives; the check at the end needs the refusal to
      // have logged a line.
      LogCapture log;
      {
        // The archive lives in this inner scope, so it is closed before the object's state is
        // saved again.
        ReadArchive ar(bad);
        fresh.read(*ar);
        // The failure is reported through the archive's state, not through a return value of the
        // read.
        EXPECT_FALSE(ar->IsOK());
        // The loader frees what a failed block left to the archive.
        VisPath_cl::DeleteUnreferenced(*ar);
      }
      // Compared with the state from before the read, not with the default, so partial reads that
      // set some fields and then fail are caught.
      EXPECT_EQ(OwnState(fresh, owner.ownBlock), before);
      EXPECT_FALSE(log.Matching("the saved block").empty());
    }
  }
}


// A saved time of an owner: an object holding the value, and how to read it back.
struct Timed {
  // The object that holds the time, with its read and write routines.
  Subject subject;
  // Reads the value back from that object, after whatever clamping the read applied.
  std::function<float()> get;
};

template <class T>
Timed TimedRecord(T* object, void (*io)(T&, VArchive&), float (*get)(const T&)) {
  // The getter lambda captures the same raw pointer that Held owns, so it is valid only while
  // subject lives.
  return {Held(object, io), [object, get] { return get(*object); }};
}

template <class T>
Timed TimedEntity(const char* className, void (*set)(T&, float), float (*get)(const T&), float value) {
  // The value is set after creation through the given setter; the entity stays in the world.
  T* entity = static_cast<T*>(Vision::Game.CreateEntity(className, VisVector_cl(0, 0, 0)));
  set(*entity, value);
  auto io = [entity](VArchive& ar) { entity->Serialize(ar); };
  return {{io, io, nullptr}, [entity, get] { return get(*entity); }};
}

// A row of the time test: a label, the range the value must be clamped to, and a builder that
// makes an object holding a given value.
struct SavedTime {
  const char* what;
  ValueRanges::Range range;
  std::function<Timed(float)> make;
  // The setter make uses takes a value within the range as well.
  bool setterToo = false;
};

std::vector<SavedTime> SavedTimes() {
  using namespace ValueRanges;
  return {
      {"soldier's speed", kSpeed,
       [](float v) {
         auto* m = new InfantryMovementComponent();
         m->SetBaseSpeed(v);
         return TimedRecord<InfantryMovementComponent>(m, &IoSerialize<InfantryMovementComponent>,
                                                       [](const InfantryMovementComponent& k) { return k.GetBaseSpeed(); });
       },
       true},
      {"soldier's speed factor", kFactor,
       [](float v) {
         auto* m = new InfantryMovementComponent();
         m->SetSpeedFactor(v);
         return TimedRecord<InfantryMovementComponent>(m, &IoSerialize<InfantryMovementComponent>,
                                                       [](const InfantryMovementComponent& k) { return k.GetSpeedFactor(); });
       },
       true},
      {"ship's life time", kSecondsLeft,
       [](float v) {
         auto* a = new AIShipComponent();
         a->SetLifeTime(v);
         // Io and not IoSerialize: this component's saved state goes through SerializeX.
         return TimedRecord<AIShipComponent>(a, &Io<AIShipComponent>, [](const AIShipComponent& c) { return c.GetLifeTime(); });
       },
       true},
      {"spawn wait", kSeconds,
       [](float v) {
         auto* s = new SpawnerBaseComponent();
         s->SetSpawnWaitTime(v);
         return TimedRecord<SpawnerBaseComponent>(s, &Io<SpawnerBaseComponent>,
                                                  [](const SpawnerBaseComponent& c) { return c.GetSpawnWaitTime(); });
       },
       true},
      {"next target", kSecondsLeft,
       [](float v) {
         auto* a = new AttackComponent();
         a->SetNewTargetTimer(v);
         return TimedRecord<AttackComponent>(a, &IoSerialize<AttackComponent>,
                                             [](const AttackComponent& c) { return c.GetNewTargetTimer(); });
       }},
      {"speech delay", kSeconds,
       [](float v) {
         auto* s = new SpeechComponent();
         s->SetSpeechDelay(v);
         return TimedRecord<SpeechComponent>(s, &Io<SpeechComponent>, [](const SpeechComponent& c) { return c.GetSpeechDelay(); });
       }},
      {"ship's speech delay", kSeconds,
       [](float v) {
         auto* s = new ShipSpeechComponent();
         s->SetSpeechDelay(v);
         return TimedRecord<ShipSpeechComponent>(s, &Io<ShipSpeechComponent>,
                                                 [](const ShipSpeechComponent& c) { return c.GetSpeechDelay(); });
       }},
      {"siren's reload", kSeconds,
       [](float v) {
         auto* s = new SirenComponent();
         s->SetReloadDelay(v);
         return TimedRecord<SirenComponent>(s, &IoSerialize<SirenComponent>,
                                            [](const SirenComponent& c) { return c.GetReloadDelay(); });
       }},
      {"monkey cannon's loading time", kSeconds,
       [](float v) {
         auto* c = new MonkeyCannonComponent();
         c->m_iLoadingTime_Max = v;
         // The getter casts to float, so the row compares the member in the same type as the other
         // rows.
         return TimedRecord<MonkeyCannonComponent>(c, &IoSerialize<MonkeyCannonComponent>,
                                                   [](const MonkeyCannonComponent& m) { return (float)m.m_iLoadingTime_Max; });
       }},
      {"build time", kSeconds,
       [](float v) {
         auto* b = new BuildableBuildingComponent();
         b->SetBuildTime(v);
         return TimedRecord<BuildableBuildingComponent>(b, &IoSerialize<BuildableBuildingComponent>,
                                                        [](const BuildableBuildingComponent& c) { return c.GetBuildTime(); });
       }},
      {"item's cool-down", kSeconds,
       [](float v) {
         auto* t = new CollectableEntityTemplate();
         t->m_fCooldownTimer = v;
         return TimedRecord<CollectableEntityTemplate>(t, &Io<CollectableEntityTemplate>,
                                                       [](const CollectableEntityTemplate& c) { return c.m_fCooldownTimer; });
       }},
      {"collectable's cool-down", kSeconds,
       [](float v) {
         return TimedEntity<CollectableEntity>(
             "CollectableEntity", [](CollectableEntity& c, float t) { c.m_fCooldownTimer = t; },
             [](const CollectableEntity& c) { return c.GetCooldownTime(); }, v);
       }},
      {"active skill's cool-down", kSeconds,
       [](float v) {
         auto* s = new Skill();
         // Stored under one key of the skill's value table and read back under the same key.
         s->SetValue(Skill::ACTIVE_SKILL_COOLDOWN, v);
         return TimedRecord<Skill>(s, &Io<Skill>, [](const Skill& k) { return k.GetValue(Skill::ACTIVE_SKILL_COOLDOWN); });
       }},
      {"attack interval", kSeconds,
       [](float v) {
         auto* c = new CombatSkills();
         c->m_fAttackIntervalMax = v;
         return TimedRecord<CombatSkills>(c, &Io<CombatSkills>, [](const CombatSkills& k) { return k.m_fAttackIntervalMax; });
       }},
      {"boarding time", kSecondsLeft,
       [](float v) {
         auto* s = new ShipStats();
         s->SetBoardingTime(v);
         return TimedRecord<ShipStats>(s, &Io<ShipStats>, [](const ShipStats& k) { return k.GetBoardingTime(); });
       },
       true},
      {"boost time", kSecondsLeft,
       [](float v) {
         auto* m = new ShipMovementComponent();
         m->SetBoostTime(v);
         return TimedRecord<ShipMovementComponent>(m, &Io<ShipMovementComponent>,
                                                   [](const ShipMovementComponent& k) { return k.GetBoostTime(); });
       },
       true},
      {"mine's fuse", kTimer,
       [](float v) {
         return TimedEntity<MineEntity>(
             "MineEntity", [](MineEntity& m, float t) { m.DecExplosionTimer(m.GetExplosionTimer() - t); },
             [](const MineEntity& m) { return m.GetExplosionTimer(); }, v);
       }},
      {"ships' interval", kSeconds,
       [](float v) {
         // Each make call starts from a new singleton, and both the routine and the getter look it
         // up at call time.
         GameContentManager::CleanInstance();
         GameContentManager::GetInstance()->SetShipUpdateInterval(v);
         auto io = [](VArchive& ar) { GameContentManager::GetInstance()->SerializeX(ar); };
         return Timed{{io, io, nullptr}, [] { return GameContentManager::GetInstance()->GetShipUpdateInterval(); }};
       }},
  };
}

// Every saved time (and a soldier's speed) is read within its range: a file's 1e30
// seconds would never run out (a cool-down kept for good), -1e30 would never reach a
// timer's length; the setters scripts reach take the same range.
TEST_F(SavedBlockOwnersTest, EverySavedTimeIsReadWithinItsRange) {
  // 3.375 is 3 + 3/8, exactly representable as a float, so its four bytes appear in the archive as
  // written and can be found by a byte search.
  const float kMarker = 3.375f;
  for (const SavedTime& row : SavedTimes()) {
    SCOPED_TRACE(row.what);
    Timed saved = row.make(kMarker);
    // Saved with the marker, the only value this row sets, which is why its bytes can be located.
    const Bytes bytes = SaveBytes(saved.subject.write);
    // The float's bytes in the machine's order, the same order in which the archive holds them
    // here.
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(&kMarker);
    const auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
    ASSERT_NE(at, bytes.end());
    // The value must appear only once; otherwise patching could hit another field that happens to
    // hold the same bytes.
    ASSERT_EQ(std::search(at + 1, bytes.end(), marker, marker + 4), bytes.end()) << "the value stands once";
    // Two extremes beyond any time's range and one large finite value. Each must come back
    // clamped, or unchanged if it lies within the range.
    for (float value : {1.0e30f, -1.0e30f, 5.0e5f}) {
      SCOPED_TRACE(value);
      Bytes patched = bytes;
      // The offset is found in the original buffer and applied to the copy, which has the same
      // layout.
      std::memcpy(patched.data() + (at - bytes.begin()), &value, 4);
      // Made with 1.0 and not the marker, so a read that ignored the patched bytes would be seen.
      Timed read = row.make(1.0f);
      LogCapture log;
      EXPECT_TRUE(LoadBytes(patched, read.subject.read));
      // For a range [0, 600], 1e30 gives 600, -1e30 gives 0 and 5e5 gives 600. A value within the
      // range stays as it is.
      const float expected = std::clamp(value, row.range.lo, row.range.hi);
      EXPECT_FLOAT_EQ(read.get(), expected);
      // A warning is expected exactly when clamping changed the value; an in-range value must read
      // back without one.
      EXPECT_EQ(log.Contains("the saved"), expected != value);
      if (row.setterToo) {
        // Also checks the setter used by make: built with the raw value, the object must already
        // hold the clamped one.
        EXPECT_FLOAT_EQ(row.make(value).get(), expected) << "set";
      }
    }
  }
  // The last row leaves a GameContentManager behind; cleaning it keeps later tests from seeing its
  // interval.
  GameContentManager::CleanInstance();
}

// A storing archive that reports whether it wrote everything.
bool WritesWhole(const std::function<void(VArchive&)>& write) {
  // Set only inside the callback, where the archive is still open and its state can be read.
  bool ok = false;
  SaveBytes([&](VArchive& ar) {
    write(ar);
    // Checked after the whole write, so any refusal along the way leaves the archive marked as
    // failed.
    ok = ar.IsOK();
  });
  return ok;
}

// Every text a reader refuses for its length is refused by its writer as well: the
// archive fails with one warning (and a save holding it is not written), while the
// longest text the reader takes is written.
TEST_F(SavedBlockOwnersTest, ATextLongerThanItsReaderTakesIsNotWritten) {
  // For each text owner: the longest length its reader takes, a builder from a text, and the start
  // of the warning its writer logs.
  const struct {
    const char* what;
    int longest;
    std::function<Subject(const std::string&)> make;
    const char* warning;
  } texts[] = {
      {"storage's source", 1024,
       [](const std::string& t) {
         auto* s = new StorageComponentProto();
         s->SetCollectableSource(t.c_str());
         return Held<StorageComponentProto>(s, &Io<StorageComponentProto>);
       },
       "StorageComponentProto: the collectable source has"},
      {"spawner's name", SpawnerBaseComponent::MAX_NAME_LENGTH,
       [](const std::string& t) {
         auto* s = new SpawnerBaseComponent();
         s->SetSpawnerName(t.c_str());
         return Held<SpawnerBaseComponent>(s, &Io<SpawnerBaseComponent>);
       },
       "SpawnerBaseComponent: the name has"},
      {"damage texture", DamageTextureComponent::MaxTextureName - 1,
       [](const std::string& t) {
         auto* d = new DamageTextureComponent();
         d->AddMark(t.c_str(), VisVector_cl(1, 2, 3));
         return Held<DamageTextureComponent>(d, &Io<DamageTextureComponent>);
       },
       "DamageTextureComponent: the texture has"},
      {"construction model", 1024,
       [](const std::string& t) {
         auto* b = new BuildableBuildingComponent();
         b->SetConstructionMeshFile(t.c_str());
         return Held<BuildableBuildingComponent>(b, &IoSerialize<BuildableBuildingComponent>);
       },
       "BuildableBuildingComponent: the construction model has"},
      {"unit's soldier script", UnitEntity::MAX_SCRIPT_NAME_LENGTH,
       [](const std::string& t) {
         auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
         unit->SetSoldierScriptFile(t.c_str());
         auto io = [unit](VArchive& ar) { unit->Serialize(ar); };
         return Subject{io, io, nullptr};
       },
       "UnitEntity: the soldier script has"},
      {"upgrade's icon", 4096,
       [](const std::string& t) {
         auto* u = static_cast<UpgradeEntity*>(Vision::Game.CreateEntity("UpgradeEntity", VisVector_cl(0, 0, 0)));
         u->m_sIcon = t.c_str();
         auto io = [u](VArchive& ar) { u->Serialize(ar); };
         return Subject{io, io, nullptr};
       },
       "UpgradeEntity: the text has"},
      {"collectable's image", 4096,
       [](const std::string& t) {
         auto* c = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(0, 0, 0)));
         c->m_sLargeImage = t.c_str();
         auto io = [c](VArchive& ar) { c->Serialize(ar); };
         return Subject{io, io, nullptr};
       },
       "CollectableEntity: the text has"},
      {"stored item's image", 4096,
       [](const std::string& t) {
         auto* c = new CollectableEntityTemplate();
         c->m_sLargeImage = t.c_str();
         return Held<CollectableEntityTemplate>(c, &Io<CollectableEntityTemplate>);
       },
       "CollectableEntityTemplate: the text has"},
      {"soldier template's key", SoldierEntityTemplate::MAX_NAME_LENGTH,
       [](const std::string& t) {
         auto* s = new SoldierEntityTemplate();
         s->m_sKey = t.c_str();
         return Held<SoldierEntityTemplate>(s, &Io<SoldierEntityTemplate>);
       },
       "SoldierEntityTemplate: the key has"},
      {"unit template's key", 259,
       [](const std::string& t) {
         auto* u = new UnitEntityTemplate();
         u->m_sKey = t.c_str();
         return Held<UnitEntityTemplate>(u, &Io<UnitEntityTemplate>);
       },
       "UnitEntityTemplate: the key has"},
      {"building's script", 1024,
       [](const std::string& t) {
         auto* b = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
         b->SetBuildingScript(t.c_str());
         auto io = [b](VArchive& ar) { b->Serialize(ar); };
         return Subject{io, io, nullptr};
       },
       "BuildingBaseEntity: the script has"},
  };
  // A new LogCapture for each row, so the warning count covers only this row's two writes.
  for (const auto& t : texts) {
    SCOPED_TRACE(t.what);
    LogCapture log;
    // Exactly at the limit, which the writer must accept.
    Subject longest = t.make(std::string((size_t)t.longest, 'a'));
    EXPECT_TRUE(WritesWhole(longest.write));
    // One character longer, which the writer must refuse and warn about.
    Subject over = t.make(std::string((size_t)t.longest + 1, 'a'));
    EXPECT_FALSE(WritesWhole(over.write));
    // Both writes fall within this capture, so exactly one match also proves the text at the limit
    // logged no such warning.
    EXPECT_EQ(log.Matching(t.warning).size(), 1u);
    // The message names the limit. For the storage's source the text reads "more than the 1024 a
    // save keeps; it is not written".
    EXPECT_TRUE(log.Contains("more than the " + std::to_string(t.longest) + " a save keeps; it is not written"));
  }
}

}  // namespace
