-- A ship upgrade: the ship turns faster.

function OnBuy(self)
  GameManager.UpgradeShipManeuverability(0.1)
  return 1
end
