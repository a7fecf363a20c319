-- A ship upgrade: the cannons hit harder.

function OnBuy(self)
  GameManager.UpgradeShipCannonDamage(0.1)
  return 1
end
