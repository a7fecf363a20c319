// The kinds of land units: heroes, soldiers by nation, civilians and bosses. The
// scripts use the same numbers (GameManager.GetUnitTypes). It holds any int: a
// number outside the list, from a script or a record, is a type nothing knows.
#pragma once

enum UnitType : int {
  UNIT_NONE = 0,
  PLAYER_HERO = 1,
  PLAYER_HERO_CORSAIR = 2,
  PLAYER_HERO_BUCCANEER = 3,
  CORSAIR_HERO = 4,
  BUCCANEER_HERO = 5,
  PIRATE_HERO = 6,
  CORSAIR_BOMBER = 7,
  BUCCANEER_ROCKETEER = 8,
  PIRATE_CANNONEER = 9,
  CORSAIR_SWINGER = 10,
  BUCCANEER_MARKSMEN = 11,
  PIRATE_SCOUNDREL = 12,
  CORSAIR_CLUBBER = 13,
  BUCCANEER_PISTOLIER = 14,
  PIRATE_SCALLYWAG = 15,
  BRINEMARK_BASIC = 16,
  BRINEMARK_RANGED = 17,
  BRINEMARK_SPECIAL = 18,
  BRINEMARK_COMMAND = 19,
  BRINEMARK_LIUTENANT = 20,
  CIVILIAN_MAN = 21,
  CIVILIAN_WOMAN = 22,
  COLONIAL_RIFLEMAN = 23,
  COLONIAL_MELEE = 24,
  COLONIAL_COMMANDER = 25,
  GHOST_SOLDIER = 26,
  WEAPON = 27,
  MAIN_BOSS = 28,
  SIMBI = 29,
  QUICKDRAW = 30,
  GHOST_CAPTAIN = 31,
  UNIT_TYPE_COUNT = 32
};
