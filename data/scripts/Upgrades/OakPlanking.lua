-- Ship upgrade 4 from the ship yard: bought, it charges its price and gives the hull and sails more hit points.

local PRICE = 400

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipDurability(30, 15)
  return 1
end
