-- The fisherman on Saltmarsh's quay: as the captain's hero comes near (his
-- SpeechComponent starts a speech then), a word over his head on what lies about in
-- the town. A speech is over once the word has had its time on the screen.

local FISHERMAN = "SaltmarshFisherman"
local LINE = "str_SALTMARSH_FISHERMAN_TALK"
local LINE_SECONDS = 6.0

spoken = 0
local elapsed = 0

function Init()
  spoken = spoken + 1
  elapsed = 0
  local fisherman = Game.GetEntity(FISHERMAN)
  if fisherman ~= nil and SpeechManager ~= nil then
    SpeechManager.Say(fisherman, LINE, LINE_SECONDS)
  end
end

function Update(dt)
  elapsed = elapsed + dt
  if elapsed >= LINE_SECONDS then
    return 1
  end
  return 0
end
