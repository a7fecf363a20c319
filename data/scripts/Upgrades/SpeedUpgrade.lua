-- A ship upgrade: the ship sails faster.

function OnBuy(self)
  GameManager.UpgradeShipSpeed(0.1)
  return 1
end
