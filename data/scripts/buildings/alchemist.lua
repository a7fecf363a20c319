-- A town's alchemist: its name tag.
sName = "str_ALCHEMIST"
