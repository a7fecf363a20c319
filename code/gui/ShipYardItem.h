// One entry of a ship yard catalogue: the toolbox, a special weapon or a ship
// upgrade, as the game script offers it for the town's faction.
#pragma once

#include "engine/base/VString.h"

struct ShipYardItem {
  enum Kind { TOOLBOX = 0, SPECIAL_WEAPON = 1, UPGRADE = 2 };

  int kind = TOOLBOX;
  // True while the item must first be unlocked with blueprints.
  bool locked = false;
  // Collectable id 1 for the toolbox, the projectile type of a weapon, the upgrade's number.
  int id = 0;
  int price = 0;
  // Blueprints it takes to unlock.
  int unlockCost = 0;
  // "set:<imageset> image:<image>".
  VString image;
  VString name;
  VString description;
};
