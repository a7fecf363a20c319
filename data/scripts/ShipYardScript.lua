-- The ship yards' catalogues, loaded by the game script: the repair price, the
-- toolbox's price, the special weapons and ship upgrades each pirate faction sells
-- (faction 2 pirates, 3 corsairs, 4 buccaneers), the upgrades' scripts and the
-- colour schemes (0 the plain colours, 1 buccaneer, 2 corsair, 3 pirate).
-- Upgrade ids follow the console's list: 0 damage, 1 range, 2 speed, 3 turning,
-- 4 hull, 5 loading time.
-- A catalogue row is { name key, description key, image, id, unlock cost in
-- blueprints, price in gold }; weapons go by their projectile type.

-- The toolbox script charges this much itself.
SHIPYARD_TOOLBOX_PRICE = 50

local SHIPYARD_WEAPONS = {
  [2] = {
    {"str_SW_HARPOON_TOPIC", "str_SW_HARPOON_DESCRIPTION", "set:ShipIcons_01 image:Weapon3Normal", 3, 0, 350},
    {"str_SW_MIRV_TOPIC", "str_SW_MIRV_DESCRIPTION", "set:ShipIcons_01 image:Weapon6Normal", 6, 2, 700},
    {"str_SW_SLOWINGBARREL_TOPIC", "str_SW_SLOWINGBARREL_DESCRIPTION", "set:ShipIcons_01 image:Weapon9Normal", 9, 1, 450},
  },
  [3] = {
    {"str_SW_MINE_TOPIC", "str_SW_MINE_DESCRIPTION", "set:ShipIcons_01 image:Weapon4Normal", 4, 0, 400},
    {"str_SW_MORTAR_TOPIC", "str_SW_MORTAR_DESCRIPTION", "set:ShipIcons_01 image:Weapon5Normal", 5, 3, 600},
    {"str_SW_ROCKET_TOPIC", "str_SW_ROCKET_DESCRIPTION", "set:ShipIcons_01 image:Weapon7Normal", 7, 1, 500},
    -- The stink bomb (a floating cask dropped astern) needs no drawings.
    {"str_SW_STINKBOMB_TOPIC", "str_SW_STINKBOMB_DESCRIPTION", "set:ShipIcons_01 image:Weapon10Normal", 10, 0, 450},
  },
  -- The buccaneers' yards sell no weapons.
  [4] = {},
}

local SHIPYARD_UPGRADES = {
  [2] = {
    {"str_UPGRADE_COPPER_HULL", "str_UPGRADE_COPPER_HULL_DESCRIPTION", "set:ShipImages_01 image:UpgradeCopperHull", 2, 0, 200},
    {"str_UPGRADE_LONG_BARRELS", "str_UPGRADE_LONG_BARRELS_DESCRIPTION", "set:ShipImages_01 image:UpgradeLongBarrels", 1, 2, 300},
    {"str_UPGRADE_QUICK_LOADERS", "str_UPGRADE_QUICK_LOADERS_DESCRIPTION", "set:ShipImages_01 image:UpgradeQuickLoaders", 5, 1, 350},
  },
  [3] = {
    {"str_UPGRADE_COPPER_HULL", "str_UPGRADE_COPPER_HULL_DESCRIPTION", "set:ShipImages_01 image:UpgradeCopperHull", 2, 0, 200},
    {"str_UPGRADE_HEAVY_SHOT", "str_UPGRADE_HEAVY_SHOT_DESCRIPTION", "set:ShipImages_01 image:UpgradeHeavyShot", 0, 2, 300},
    {"str_UPGRADE_SWIFT_RUDDER", "str_UPGRADE_SWIFT_RUDDER_DESCRIPTION", "set:ShipImages_01 image:UpgradeSwiftRudder", 3, 0, 250},
  },
  [4] = {
    {"str_UPGRADE_OAK_PLANKING", "str_UPGRADE_OAK_PLANKING_DESCRIPTION", "set:ShipImages_01 image:UpgradeOakPlanking", 4, 0, 400},
    {"str_UPGRADE_SWIFT_RUDDER", "str_UPGRADE_SWIFT_RUDDER_DESCRIPTION", "set:ShipImages_01 image:UpgradeSwiftRudder", 3, 0, 250},
  },
}

local UPGRADE_SCRIPTS = {
  [0] = "scripts\\Upgrades\\HeavyShot.lua",
  [1] = "scripts\\Upgrades\\LongBarrels.lua",
  [2] = "scripts\\Upgrades\\CopperHull.lua",
  [3] = "scripts\\Upgrades\\SwiftRudder.lua",
  [4] = "scripts\\Upgrades\\OakPlanking.lua",
  [5] = "scripts\\Upgrades\\QuickLoaders.lua",
}

-- name key, description key, price, sails, decoration, hull and whole-ship pictures
local SCHEMES = {
  [0] = {"str_SCHEME_PLAIN", "str_SCHEME_PLAIN_DESCRIPTION", 100},
  [1] = {"str_SCHEME_BUCCANEER", "str_SCHEME_BUCCANEER_DESCRIPTION", 150},
  [2] = {"str_SCHEME_CORSAIR", "str_SCHEME_CORSAIR_DESCRIPTION", 150},
  [3] = {"str_SCHEME_PIRATE", "str_SCHEME_PIRATE_DESCRIPTION", 150},
}

function GetShipRepairPrize()
  return SHIPYARD_TOOLBOX_PRICE
end

-- Only the toolbox (1) is sold for a fixed price.
function GetCollectablePrice(id)
  if id == 1 then
    return SHIPYARD_TOOLBOX_PRICE
  end
  return 0
end

local function Row(list, faction, i)
  local row = (list[faction] or {})[i]
  if row == nil then
    return "", "", "", 0, 0, 0
  end
  return row[1], row[2], row[3], row[4], row[5], row[6]
end

function GetWeaponAmountForFaction(faction)
  return #(SHIPYARD_WEAPONS[faction] or {})
end

function GetWeaponForFactionAt(faction, i)
  return Row(SHIPYARD_WEAPONS, faction, i)
end

function GetUpgradeAmountForFaction(faction)
  return #(SHIPYARD_UPGRADES[faction] or {})
end

function GetUpgradeForFactionAt(faction, i)
  return Row(SHIPYARD_UPGRADES, faction, i)
end

function GetUpgradeScript(id)
  return UPGRADE_SCRIPTS[id] or ""
end

local function Scheme(s)
  return SCHEMES[s] or SCHEMES[0]
end

local function SchemePicture(s, part)
  return "set:ShipImages_01 image:Scheme" .. (SCHEMES[s] and s or 0) .. part
end

function GetSchemeName(s) return Scheme(s)[1] end
function GetSchemeDesc(s) return Scheme(s)[2] end
function GetSchemePrice(s) return Scheme(s)[3] end
function GetSchemeSailsImage(s) return SchemePicture(s, "Sails") end
function GetSchemeDecorationImage(s) return SchemePicture(s, "Decoration") end
function GetSchemeHullImage(s) return SchemePicture(s, "Hull") end
function GetSchemeImage(s) return SchemePicture(s, "Ship") end
