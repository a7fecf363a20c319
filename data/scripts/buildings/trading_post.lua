-- A town's trading post: its name tag.
sName = "str_TRADING_POST"
