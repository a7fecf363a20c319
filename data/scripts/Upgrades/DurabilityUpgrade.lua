-- A ship upgrade: a stronger hull and sails.

function OnBuy(self)
  GameManager.UpgradeShipDurability(50, 25)
  return 1
end
