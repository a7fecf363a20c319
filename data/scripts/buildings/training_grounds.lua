-- The stronghold's training grounds, where heroes raise seasoned units.
sName = "str_ADVANCED_UNIT_BUILDING"
iPrice = 800
sProvides = "str_PROVIDES_UNITS"
