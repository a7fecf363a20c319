-- Collectable 37 (pickup): a message in a bottle, with a joke inside.
-- Kept in the inventory under the key "MessageBottle".
-- Used, its joke is read: fished out of the sea at once (it is used as it is
-- collected), and one lying in a town once a soldier has carried it to the landing.

function OnCreate(self)
  self:SetKey("MessageBottle")
  -- A bottle of no nation that glows, so that a passing ship sees it and does not
  -- take it for the mark a move order leaves on the water.
  self:SetMeshFile("models\\props\\message_bottle\\message_bottle.model")
  self:SetProperty("m_iNation", 0)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

function UseCollectable(self)
  GameContentManager.AddMessageInABottle()
  return 1
end
