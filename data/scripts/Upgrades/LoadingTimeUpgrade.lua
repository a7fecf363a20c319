-- A ship upgrade: the cannons load faster.

function OnBuy(self)
  GameManager.UpgradeShipCannonLoadingTime(0.1)
  return 1
end
