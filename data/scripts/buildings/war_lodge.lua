-- The stronghold's war lodge, where heroes raise units with special weapons.
sName = "str_SPECIAL_UNIT_BUILDING"
iPrice = 1200
sProvides = "str_PROVIDES_UNITS"
