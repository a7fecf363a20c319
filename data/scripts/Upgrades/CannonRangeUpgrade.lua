-- A ship upgrade: the cannon balls fly farther.

function OnBuy(self)
  GameManager.UpgradeShipCannonRange(0.1)
  return 1
end
