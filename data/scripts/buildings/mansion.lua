-- The mansion of the town's faction: its name tag.
sName = "str_MANSION"
