// The sea battle's ship queries, the removal of ships and the messages the ships
// pass on to it.
#include "SeaBattleFixture.h"

#include "components/AIShipComponent.h"
#include "core/ComponentMessages.h"

namespace {

// Ships come from SeaBattleFixture's MakeShip(key, nation, position, ...), and BattleOf gives a
// ship's battle-side object, used here to start sinking.
class BattleManagerShipsTest : public SeaBattleFixture {
 protected:
  // Copies the valid part of a DynArray_cl into a vector, skipping null slots, so EXPECT_EQ
  // compares both membership and order.
  static std::vector<ShipEntity*> List(const DynArray_cl<ShipEntity*>& ships) {
    std::vector<ShipEntity*> out;
    for (unsigned i = 0; i < ships.GetValidSize(); ++i)
      if (ships.Get(i)) out.push_back(ships.Get(i));
    return out;
  }
};

// Nation 1 is the asking side, nation 2 is its enemy and nation 0 is neutral. Friends come out in
// nation order (neutral's 0 before own's 1), and enemies in creation order.
TEST_F(BattleManagerShipsTest, EnemiesAreTheShipsOfNationsAtWarWithinRangeAndSector) {
  BattleManager* battle = BattleManager::GetInstance();
  ShipEntity* own = MakeShip("Own", 1, VisVector_cl(0, 0, 0));
  ShipEntity* ahead = MakeShip("Ahead", 2, VisVector_cl(90, 10, 0));
  ShipEntity* aside = MakeShip("Aside", 2, VisVector_cl(0, 100, 0));
  ShipEntity* farAhead = MakeShip("FarAhead", 2, VisVector_cl(600, 0, 0));
  ShipEntity* neutral = MakeShip("Neutral", 0, VisVector_cl(50, 0, 0));

  DynArray_cl<ShipEntity*> enemies(0, nullptr), friends(0, nullptr);
  battle->GetEnemyShips(enemies, 1);
  battle->GetFriendlyShips(friends, 1);
  EXPECT_EQ(List(enemies), (std::vector<ShipEntity*>{ahead, aside, farAhead}));
  EXPECT_EQ(List(friends), (std::vector<ShipEntity*>{neutral, own}));

  // Within 100 of the origin, inclusive; ahead within 25 degrees of +x.
  DynArray_cl<ShipEntity*> near(0, nullptr), cone(0, nullptr);
  // Distances from the origin: ahead is about 90.55 away, aside exactly 100 (kept, so the bound
  // counts) and farAhead 600 (left out).
  battle->GetEnemyShipsWithinRange(VisVector_cl(0, 0, 0), 100.0f, &near, 1);
  EXPECT_EQ(List(near), (std::vector<ShipEntity*>{ahead, aside}));
  // Ahead lies about 6.3 degrees off +x, inside the 25-degree sector. Aside lies at 90 degrees and
  // falls outside.
  battle->GetEnemyShipsInsideSector(VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 500.0f, 25.0f, &cone, 1);
  EXPECT_EQ(List(cone), (std::vector<ShipEntity*>{ahead}));
  // A null output array must be accepted without a crash. The same check recurs for the other list
  // queries below.
  battle->GetEnemyShipsInsideSector(VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 500.0f, 25.0f, nullptr, 1);

  // The closest, never a sinking one; nation -1 means any.
  DynArray_cl<ShipEntity*> all(0, nullptr);
  battle->GetEnemyShips(all, 1);
  // Nearest to the origin among all enemies: ahead (about 90.55) beats aside (100) and farAhead
  // (600). Once ahead is sinking, aside wins.
  EXPECT_EQ(battle->GetClosestShipFromArray(VisVector_cl(0, 0, 0), &all, -1), ahead);
  BattleOf(ahead)->StartSinking(1.0f, false);
  EXPECT_EQ(battle->GetClosestShipFromArray(VisVector_cl(0, 0, 0), &all, -1), aside);
  // The array holds only nation-2 ships, so filtering it on nation 1 leaves nothing. A null array
  // also yields null.
  EXPECT_EQ(battle->GetClosestShipFromArray(VisVector_cl(0, 0, 0), &all, 1), nullptr);
  EXPECT_EQ(battle->GetClosestShipFromArray(VisVector_cl(0, 0, 0), nullptr, -1), nullptr);
  DynArray_cl<ShipEntity*> notSinking(0, nullptr);
  // Range 1000 reaches farAhead, but ahead is dropped because it is now sinking.
  battle->GetEnemyShipsWithinRange(VisVector_cl(0, 0, 0), 1000.0f, &notSinking, 1);
  EXPECT_EQ(List(notSinking), (std::vector<ShipEntity*>{aside, farAhead}));
  // Any ship strictly nearer: the neutral one lies 20 away, the others farther.
  EXPECT_EQ(battle->ShipsWithinRange(VisVector_cl(50, 20, 0), 20.0f), 0);
  // At 20.5 only the neutral ship at (50, 0) qualifies. The next nearest, own at the origin, is
  // about 53.9 away.
  EXPECT_EQ(battle->ShipsWithinRange(VisVector_cl(50, 20, 0), 20.5f), 1);
}

// The last argument true makes "Player" the player's ship. The attacker sails in attack mode and
// the other ship flees. StartBattle is called before any removal.
TEST_F(BattleManagerShipsTest, RemovingTheLastAttackerEndsTheBattleAndDeadShipsLeaveIt) {
  BattleManager* battle = BattleManager::GetInstance();
  MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  ShipEntity* attacker = MakeShip("Attacker", 2, VisVector_cl(0, 50, 0));
  ShipEntity* fleeing = MakeShip("Fleeing", 2, VisVector_cl(0, 90, 0));
  auto* attack = new AIShipComponent();
  attacker->AddComponent(attack);
  attack->SetAIMode(AIShipComponent::AIMODE_ATTACK);
  auto* flee = new AIShipComponent();
  fleeing->AddComponent(flee);
  flee->SetAIMode(AIShipComponent::AIMODE_FLEE);
  battle->StartBattle();

  // Removing the fleeing ship leaves the attacker, so the battle stays active. Nation 2's list
  // keeps the slot and sets it to null instead of shifting the attacker down.
  battle->RemoveShip(fleeing);
  EXPECT_TRUE(battle->IsBattleActive());
  EXPECT_EQ(GameManager::GetInstance()->GetNation(2)->GetShips().Get(1), nullptr);
  // The dead ship passes 17 on with itself as sender; the battle ends with it.
  attacker->SendMsg(VIS_MSG_USER_SHIP_DIES, reinterpret_cast<INT_PTR>(attacker), 0);
  EXPECT_FALSE(battle->IsBattleActive());
  // The attacker's slot 0 in nation 2's list is nulled as well, so neither ship remains listed.
  EXPECT_EQ(GameManager::GetInstance()->GetNation(2)->GetShips().Get(0), nullptr);
}

// An AI of the mode on the ship, attacking the nation when it attacks.
AIShipComponent* GiveAI(ShipEntity* ship, int mode, int targetNation = -1, ShipEntity* target = nullptr) {
  auto* ai = new AIShipComponent();
  ship->AddComponent(ai);
  ai->SetAIMode(mode);
  ai->SetAttackTargetNation(targetNation);
  ai->SetTargetShip(target);
  return ai;
}

// Hostile to nation 1 means a ship of another nation whose AI attacks nation 1 or chases the
// player's ship. The sailing ship, the AI-less drifting ship and nation 1's own attacker do not
// count.
TEST_F(BattleManagerShipsTest, HostileShipsAreOtherNationsAttackingThisOne) {
  BattleManager* battle = BattleManager::GetInstance();
  ShipEntity* player = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  ShipEntity* attacker = MakeShip("Attacker", 2, VisVector_cl(0, 50, 0));
  GiveAI(attacker, AIShipComponent::AIMODE_ATTACK, 1);
  ShipEntity* chaser = MakeShip("Chaser", 2, VisVector_cl(0, 80, 0));
  GiveAI(chaser, AIShipComponent::AIMODE_ATTACK, -1, player);
  ShipEntity* sailing = MakeShip("Sailing", 2, VisVector_cl(0, 30, 0));
  GiveAI(sailing, AIShipComponent::AIMODE_SAILING);
  MakeShip("Drifting", 2, VisVector_cl(0, 20, 0));
  // A ship of the nation itself never counts as hostile to it.
  GiveAI(MakeShip("Own", 1, VisVector_cl(0, 5, 0)), AIShipComponent::AIMODE_ATTACK, 1);

  DynArray_cl<ShipEntity*> hostile(0, nullptr);
  battle->GetHostileShips(hostile, 1);
  EXPECT_EQ(List(hostile), (std::vector<ShipEntity*>{attacker, chaser}));
  // The attacker is 50 from the origin and the chaser 80, so the attacker is closest.
  EXPECT_EQ(battle->GetClosestHostileShip(VisVector_cl(0, 0, 0), 1), attacker);
  DynArray_cl<ShipEntity*> none(0, nullptr);
  // No AI attacks nation 2, so its hostile list is empty, even though the player's ship counts for
  // it in AnyHostileEnemiesInRange further down.
  battle->GetHostileShips(none, 2);
  EXPECT_TRUE(List(none).empty());

  // An enemy counts when an AI sails it (any mode, or attacking for the hostile
  // variant) or the player does; a ship without either does not.
  EXPECT_FALSE(battle->AnyEnemiesInRange(VisVector_cl(0, 0, 0), 25.0f, 1));
  // Within 25 lies only the drifting ship at 20, which has no AI. Within 35 the sailing ship at 30
  // counts as an enemy but not as a hostile one. The attacker at exactly 50 makes 50 count.
  EXPECT_TRUE(battle->AnyEnemiesInRange(VisVector_cl(0, 0, 0), 35.0f, 1));
  EXPECT_FALSE(battle->AnyHostileEnemiesInRange(VisVector_cl(0, 0, 0), 35.0f, 1));
  EXPECT_TRUE(battle->AnyHostileEnemiesInRange(VisVector_cl(0, 0, 0), 50.0f, 1));
  // To nation 2 the player's own ship is the enemy that counts.
  EXPECT_TRUE(battle->AnyHostileEnemiesInRange(VisVector_cl(0, -2, 0), 3.0f, 2));
  EXPECT_FALSE(battle->AnyHostileEnemiesInRange(VisVector_cl(0, 8, 0), 2.0f, 2));
}

// All ships within range: nation 0's friends first, then its enemies, each list in
// nation order, never a sinking ship.
TEST_F(BattleManagerShipsTest, ShipsWithinRangeAreNationZerosFriendsThenItsEnemies) {
  BattleManager* battle = BattleManager::GetInstance();
  // Nation 1 adds nation 0 as an enemy, which puts Hostile on nation 0's enemy side of the result.
  GameManager::GetInstance()->GetNation(1)->AddEnemy(0);
  ShipEntity* neutral = MakeShip("Neutral", 0, VisVector_cl(10, 0, 0));
  ShipEntity* hostile = MakeShip("Hostile", 1, VisVector_cl(20, 0, 0));
  ShipEntity* friendly = MakeShip("Friendly", 2, VisVector_cl(0, 30, 0));
  ShipEntity* sinking = MakeShip("Sinking", 2, VisVector_cl(40, 0, 0));
  MakeShip("Far", 0, VisVector_cl(500, 0, 0));
  BattleOf(sinking)->StartSinking(1.0f, false);

  DynArray_cl<ShipEntity*> near(0, nullptr);
  battle->GetShipsWithinRange(VisVector_cl(0, 0, 0), 100.0f, &near);
  // Far lies 500 out and the sinking ship is skipped, which leaves neutral and friendly (friends)
  // ahead of hostile (enemy).
  EXPECT_EQ(List(near), (std::vector<ShipEntity*>{neutral, friendly, hostile}));
  battle->GetShipsWithinRange(VisVector_cl(0, 0, 0), 100.0f, nullptr);
}

TEST_F(BattleManagerShipsTest, ClosestShipsCentresAndIndicesSkipSinkingShips) {
  BattleManager* battle = BattleManager::GetInstance();
  ShipEntity* own = MakeShip("Own", 1, VisVector_cl(0, -50, 0));
  ShipEntity* neutral = MakeShip("Neutral", 0, VisVector_cl(10, 0, 0));
  ShipEntity* enemy = MakeShip("Enemy", 2, VisVector_cl(30, 0, 0));
  ShipEntity* far = MakeShip("Far", 2, VisVector_cl(60, 0, 0));

  // Friends of nation 1 seen from (25, 0): neutral is 15 away, own about 55.9. From (55, 0) with
  // any nation, far at 5 wins. Filtered to nation 0, only neutral at 45 remains.
  EXPECT_EQ(battle->GetClosestFriendlyShip(VisVector_cl(25, 0, 0), 1), neutral);
  EXPECT_EQ(battle->GetClosestEnemyShip(VisVector_cl(0, 0, 0), 1), enemy);
  EXPECT_EQ(battle->GetClosestShip(VisVector_cl(55, 0, 0), -1), far);
  EXPECT_EQ(battle->GetClosestShip(VisVector_cl(55, 0, 0), 0), neutral);
  EXPECT_EQ(battle->GetClosestShip(VisVector_cl(0, -40, 0), 1), own);

  // The index is the ship's position in its own nation's list: own is nation 1's first ship and
  // far nation 2's second. A null ship, or one not made through MakeShip, gives -1.
  EXPECT_EQ(battle->GetIndexInGroup(own), 0);
  EXPECT_EQ(battle->GetIndexInGroup(far), 1);
  EXPECT_EQ(battle->GetIndexInGroup(nullptr), -1);
  ShipEntity* loose = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  EXPECT_EQ(battle->GetIndexInGroup(loose), -1);

  // Nation 1's enemies, enemy at 30 and far at 60, average to x 45 with w 1. Its friends, own (0,
  // -50) and neutral (10, 0), average to y -25.
  const VisVector_cl enemyCentre = battle->CalculateEnemyCenter(1);
  EXPECT_FLOAT_EQ(enemyCentre.x, 45.0f);
  EXPECT_FLOAT_EQ(enemyCentre.w, 1.0f);
  EXPECT_FLOAT_EQ(battle->CalculateFriendlyCenter(1).y, -25.0f);
  DynArray_cl<ShipEntity*> empty(0, nullptr);
  // An empty or null array yields the origin with w 1 instead of a division by zero.
  for (const VisVector_cl& centre : {battle->CalculateCenter(&empty), battle->CalculateCenter(nullptr)}) {
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_EQ(centre.w, 1.0f);
  }

  // Every ship ahead within range, friends of nation 0 (all of them) first.
  DynArray_cl<ShipEntity*> ahead(0, nullptr);
  // All three ships sit on the +x axis, inside even a 10-degree sector.
  battle->GetShipsInsideSector(VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 100.0f, 10.0f, &ahead);
  EXPECT_EQ(List(ahead), (std::vector<ShipEntity*>{neutral, enemy, far}));
  battle->GetShipsInsideSector(VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 100.0f, 10.0f, nullptr);

  // With far sinking, the closest to (55, 0) becomes enemy at 25 away. Once enemy sinks too,
  // nation 1 has no enemy left to find.
  BattleOf(far)->StartSinking(1.0f, false);
  EXPECT_EQ(battle->GetClosestShip(VisVector_cl(55, 0, 0), -1), enemy);
  EXPECT_EQ(battle->GetClosestShip(VisVector_cl(55, 0, 0), 2), enemy);
  BattleOf(enemy)->StartSinking(1.0f, false);
  EXPECT_EQ(battle->GetClosestEnemyShip(VisVector_cl(0, 0, 0), 1), nullptr);
}

// The shortcut queries answer as the plain scans do: the two-sector walk gives
// each direction what the single sector queries give, in their order, and the
// early-ending range test what the closest ship's distance says. Ships on both
// sides, out of range, sinking, removed and of every nation.
TEST_F(BattleManagerShipsTest, ShortcutQueriesAnswerAsThePlainScans) {
  BattleManager* battle = BattleManager::GetInstance();
  std::vector<ShipEntity*> ships;
  // 36 ships are placed at 10-degree steps. The radius cycles 20, 35, 50, 65, 80 with i % 5, and
  // the nation cycles 0, 1, 2 with i % 3.
  for (int i = 0; i < 36; ++i) {
    const float a = (float)i * 10.0f * 3.14159265f / 180.0f;
    const float r = 20.0f + (float)(i % 5) * 15.0f;
    const std::string key = "Ring" + std::to_string(i);
    ships.push_back(MakeShip(key.c_str(), i % 3, VisVector_cl(r * std::cos(a), r * std::sin(a), 0)));
  }
  // Ship 0 at (20, 0) sinks. Ship 18, at 180 degrees and radius 65, is removed.
  BattleOf(ships[0])->StartSinking(1.0f, false);
  ships[18]->Remove();
  const VisVector_cl at(0, 0, 0);
  // The left direction (0.2, 1, 0) is not of unit length; right is simply its opposite.
  const VisVector_cl left(0.2f, 1.0f, 0), right = left * -1.0f;
  for (int nation : {0, 1, 2}) {
    // Sides is tested as a bitmask against SECTOR_FRIENDLY and SECTOR_ENEMY, and 3 covers both.
    for (int sides : {1, 2, 3}) {
      // The trace tag encodes both loop values, for example 23 for nation 2 with both sides.
      SCOPED_TRACE(nation * 10 + sides);
      DynArray_cl<ShipEntity*> twoA(0, nullptr), twoB(0, nullptr), oneA(0, nullptr), oneB(0, nullptr);
      battle->GetShipsInsideTwoSectors(at, left, right, 70.0f, 40.0f, &twoA, &twoB, nation, sides);
      // The single-sector queries append friends before enemies into the same array. The
      // two-sector walk must match that order in each direction.
      for (auto [dir, out] : {std::pair{left, &oneA}, std::pair{right, &oneB}}) {
        if (sides & BattleManager::SECTOR_FRIENDLY)
          battle->GetFriendlyShipsInsideSector(at, dir, 70.0f, 40.0f, out, nation);
        if (sides & BattleManager::SECTOR_ENEMY) battle->GetEnemyShipsInsideSector(at, dir, 70.0f, 40.0f, out, nation);
      }
      EXPECT_EQ(List(twoA), List(oneA));
      EXPECT_EQ(List(twoB), List(oneB));
      // Nation 0 is at war with nobody.
      EXPECT_EQ(List(oneA).empty(), nation == 0 && sides == BattleManager::SECTOR_ENEMY);
      // With nation 0 and both sides, the unfiltered GetShipsInsideSector must give the same left
      // list.
      if (sides == 3 && nation == 0) {
        DynArray_cl<ShipEntity*> all(0, nullptr);
        battle->GetShipsInsideSector(at, left, 70.0f, 40.0f, &all);
        EXPECT_EQ(List(twoA), List(all));
      }
    }
  }
  // The sinking ship lies nearest to (25, 0): the closest one is then another.
  for (const VisVector_cl& from : {VisVector_cl(25, 0, 0), VisVector_cl(0, 0, 0), VisVector_cl(-200, 30, 0)}) {
    for (int nation : {-1, 0, 1, 2}) {
      for (float range : {5.0f, 17.0f, 20.0f, 60.0f, 300.0f}) {
        SCOPED_TRACE(std::to_string(from.x) + " " + std::to_string(nation) + " " + std::to_string(range));
        const ShipEntity* closest = battle->GetClosestShip(from, nation);
        // HasClosestShipNearerThan must agree with a strict less-than on the 2D distance to
        // GetClosestShip's answer, and must be false when no ship is found.
        EXPECT_EQ(battle->HasClosestShipNearerThan(from, nation, range),
                  closest && closest->GetPosition().GetDistance2D(from) < range);
      }
    }
  }
}

TEST_F(BattleManagerShipsTest, MinesAreFoundByTheirKeyWithinRange) {
  // Builds a bare engine entity at (x, 0, 0) carrying the given key.
  auto make = [](const char* key, float x) {
    VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(x, 0, 0));
    entity->SetEntityKey(key);
    return entity;
  };
  VisBaseEntity_cl* near = make("Mine", 5.0f);
  VisBaseEntity_cl* edge = make("Mine", 10.0f);
  make("Mine", 50.0f);
  make("Debris", 1.0f);
  make("Mine", 2.0f)->Remove();
  DynArray_cl<VisBaseEntity_cl*> mines(0, nullptr);
  BattleManager::GetInstance()->GetMinesWithinRange(VisVector_cl(0, 0, 0), 10.0f, &mines);
  std::vector<VisBaseEntity_cl*> found;
  for (unsigned i = 0; i < mines.GetValidSize(); ++i) found.push_back(mines.Get(i));
  // Only key "Mine" counts. The mine at exactly 10 is kept, while the one at 50, the "Debris"
  // entity and the removed mine at 2 are not. Results follow creation order.
  EXPECT_EQ(found, (std::vector<VisBaseEntity_cl*>{near, edge}));
  BattleManager::GetInstance()->GetMinesWithinRange(VisVector_cl(0, 0, 0), 10.0f, nullptr);
}

// Hunter chases the player's ship and is reset to idle, with nation -1 and no target. Busy chases
// another ship and keeps its mode, nation and target.
TEST_F(BattleManagerShipsTest, StopAttackingPlayerCallsOffOnlyTheShipsAfterThePlayer) {
  ShipEntity* player = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  ShipEntity* other = MakeShip("Other", 0, VisVector_cl(0, 200, 0));
  AIShipComponent* hunter = GiveAI(MakeShip("Hunter", 2, VisVector_cl(0, 50, 0)), AIShipComponent::AIMODE_ATTACK, 1, player);
  AIShipComponent* busy = GiveAI(MakeShip("Busy", 2, VisVector_cl(0, 150, 0)), AIShipComponent::AIMODE_ATTACK, 0, other);
  BattleManager::GetInstance()->StopAttackingPlayer();
  EXPECT_EQ(hunter->GetTargetShip(), nullptr);
  EXPECT_EQ(hunter->GetAIMode(), AIShipComponent::AIMODE_IDLE);
  EXPECT_EQ(hunter->GetAttackTargetNation(), -1);
  EXPECT_EQ(busy->GetTargetShip(), other);
  EXPECT_EQ(busy->GetAIMode(), AIShipComponent::AIMODE_ATTACK);
  EXPECT_EQ(busy->GetAttackTargetNation(), 0);
}

// Lists handed in from outside may hold ships the engine removes: never found again.
TEST_F(BattleManagerShipsTest, ShipsTheEngineRemovesAreFoundByNoQuery) {
  BattleManager* battle = BattleManager::GetInstance();
  ShipEntity* gone = MakeShip("Gone", 2, VisVector_cl(20, 0, 0));
  ShipEntity* kept = MakeShip("Kept", 2, VisVector_cl(40, 0, 0));
  DynArray_cl<ShipEntity*> held(0, nullptr);
  // Held is filled by hand, so it still contains gone after its Remove. Every query below must
  // skip it.
  held.Insert(gone);
  held.Insert(kept);
  gone->Remove();
  DynArray_cl<ShipEntity*> ahead(0, nullptr), near(0, nullptr);
  battle->GetShipsInsideSectorFromArray(VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 10.0f, &ahead, held);
  battle->GetShipsWithinRangeFromArray(VisVector_cl(0, 0, 0), 100.0f, &near, held);
  EXPECT_EQ(List(ahead), (std::vector<ShipEntity*>{kept}));
  EXPECT_EQ(List(near), (std::vector<ShipEntity*>{kept}));
  EXPECT_EQ(battle->GetClosestShipFromArray(VisVector_cl(0, 0, 0), &held, -1), kept);
  EXPECT_EQ(battle->GetClosestEnemyShip(VisVector_cl(0, 0, 0), 1), kept);
  EXPECT_FLOAT_EQ(battle->CalculateEnemyCenter(1).x, 40.0f);
  // Only the removed gone sat at (20, 0). Kept is 20 away from there, so nothing lies within 5.
  EXPECT_EQ(battle->ShipsWithinRange(VisVector_cl(20, 0, 0), 5.0f), 0);
}

}  // namespace
